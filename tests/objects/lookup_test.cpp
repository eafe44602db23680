// Part lookup in a part list, background numbering, and the window and
// project lookups that references rely on.
#include "tests/objects/world.h"

#include "platform/menus.h"
#include "platform/process.h"
#include "script/partlookup.h"
#include "storage/directory.h"
#include "storage/vir.h"

#include <vector>

namespace {

// Builds a list by appending one spot record per pair, with ids 1, 2, 3 in list order. A non-empty
// name goes into a handle of its own that the record only refers to, so the list must be released
// with disposelist, not with DisposeHandle alone.
Handle partlist(const std::vector<std::pair<UInt16, const char*>>& parts) {
    Handle list = NewHandle(0);
    UInt32 id = 1;
    for (auto [cls, name] : parts) {
        spot s{};
        s.cls = cls;
        s.id = id++;
        Handle h;
        if (*name) {
            EXPECT_EQ(ptrtonewh(name, SInt32(std::strlen(name)), &h), 0);
        }
        s.name = h;
        EXPECT_EQ(PtrAndHand(&s, list, sizeof s), noErr);
    }
    return list;
}

void disposelist(Handle list) {
    // The list stores no count; its length is the handle's size divided by the size of one spot.
    // The names go first, because the records are the only place their handles are kept.
    for (SInt32 i = 0; i < SInt32(GetHandleSize(list) / Size(sizeof(spot))); ++i) {
        spot s = loadentry<spot>(list, i);
        if (s.name) DisposeHandle(s.name);
    }
    DisposeHandle(list);
}

TEST(PartLookup, SelectorsCountWithinTheClass) {
    // Layer order: button, field, button, graphic.
    Handle list = partlist({{partbutton, "OK"}, {partfield, ""}, {partbutton, ""}, {partgraphic, ""}});
    // Number selectors count from 1 within the class, while the resulting index counts from 0 over
    // the whole list: button number 2 is the third entry, index 2. With an even count the middle
    // is the later of the two: of four parts, index 2. An id must also fit the class, so id 2, a
    // field, is not found as a button.
    const struct {
        UInt16 cls;
        SInt16 kind;
        SInt32 value;
        SInt16 err;
        SInt16 index;
    } cases[] = {
        {partfield, selnumber, 1, 0, 1},   {partbutton, selnumber, 2, 0, 2}, {partany, selnumber, 4, 0, 3},
        {partbutton, sellast, 0, 0, 2},    {partany, selmiddle, 0, 0, 2},    {partbutton, selmiddle, 0, 0, 2},
        {partgraphic, selnumber, 2, 11, -1}, {partany, selnumber, 5, 11, -1}, {partany, selnumber, 0, 11, -1},
        {partany, selid, 3, 0, 2},         {partbutton, selid, 2, 11, -1},   {partgraphic, sellast, 0, 0, 3},
        {partbutton, selnext, 0, 0, 9},    // selects nothing: the index stays
    };
    for (const auto& c : cases) {
        formpart selector{c.kind, c.value, Handle(), 0};
        // 9 lies outside the four entries, so a selector that succeeds without choosing anything
        // shows up as an unchanged index.
        SInt16 index = 9;
        EXPECT_EQ(getspotoff(list, c.cls, &selector, &index), c.err) << c.cls << " " << c.kind << " " << c.value;
        // The -1 in the failing rows is only a filler; the index is not compared after an error.
        if (!c.err) {
            EXPECT_EQ(index, c.index) << c.cls << " " << c.kind << " " << c.value;
        }
    }
    SInt16 index = -1;
    // The names are Pascal strings with a length byte first. "ok" finds "OK", so case does not
    // matter.
    EXPECT_EQ(getspotbyname(list, partbutton, reinterpret_cast<const unsigned char*>("\002ok"), &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(getspotbyname(list, partfield, reinterpret_cast<const unsigned char*>("\000"), &index), 11)
        << "unnamed parts are never matched by name";
    EXPECT_EQ(countspots(list, partbutton), 2);
    EXPECT_EQ(countspots(list, partany), 4);
    disposelist(list);

    // With no parts at all, even the last and any selectors must give error 11 rather than an
    // index.
    Handle empty = NewHandle(0);
    formpart last{sellast, 0, Handle(), 0};
    EXPECT_EQ(getspotoff(empty, partany, &last, &index), 11);
    formpart any{selany, 0, Handle(), 0};
    EXPECT_EQ(getspotoff(empty, partbutton, &any, &index), 11);
    DisposeHandle(empty);
}

class Numbering : public ObjectWorld {};

TEST_F(Numbering, BackgroundsByFirstUse) {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{5, "", "", {}}, {7, "", "", {}}, {9, "", "", {}}};
    // The fourth value picks the card's background by its place in backs: 0, 0, 1, 0, 2. First
    // uses therefore come in the order 5, 7, 9, which get the numbers 1, 2, 3; id 11 is absent and
    // gives error 60.
    w.cards = {{300, "", "", 0, {}, {}}, {301, "", "", 0, {}, {}}, {302, "", "", 1, {}, {}},
               {303, "", "", 0, {}, {}}, {304, "", "", 2, {}, {}}};
    p.windows = {w};
    ASSERT_EQ(pb::write(dir / "Backs.vl45", p), noErr);
    starfile* sf = pb::openproject(dir / "Backs.vl45");
    ASSERT_TRUE(sf);
    Handle index, window;
    ASSERT_EQ(getvir(sf, 1, &index), noErr);
    book b;
    ASSERT_EQ(getbook(sf, index, 1, &b), 0);
    ASSERT_EQ(getvir(sf, SInt32(b.record), &window), noErr);
    const struct {
        UInt32 backid;
        SInt16 err;
        SInt32 number;
    } cases[] = {{5, 0, 1}, {7, 0, 2}, {9, 0, 3}, {11, 60, 0}};
    for (const auto& c : cases) {
        SInt32 number = 0;
        EXPECT_EQ(backidtobacknum(sf, window, c.backid, &number), c.err) << c.backid;
        if (!c.err) {
            EXPECT_EQ(number, c.number) << c.backid;
        }
    }
    // Each getvir is paired with a putvir before the file is closed.
    EXPECT_EQ(putvir(sf, SInt32(b.record)), noErr);
    EXPECT_EQ(putvir(sf, 1), noErr);
    EXPECT_EQ(closevir(sf), noErr);
}

TEST_F(Numbering, WindowLookups) {
    windloc w;
    EXPECT_EQ(totwind(main), 1);
    EXPECT_TRUE(haswind(main, 1, &w));
    EXPECT_FALSE(haswind(main, 2, &w));
    // An entry whose system window is gone no longer counts as open.
    DisposeWindow(derefas<windloc>(mainglobals.windlist)[0].window);
    EXPECT_FALSE(haswind(main, 1, &w));
    // Both references still name the disposed window, so they are cleared once the stale entry has
    // been checked.
    derefas<windloc>(mainglobals.windlist)[0].window = WindowRef();
    mainglobals.curwind.window = WindowRef();
}

TEST_F(Numbering, AProjectInUseStaysOpen) {
    starfile* other = pb::openproject(otherpath);
    ASSERT_TRUE(other);
    Handle head;
    // Holding record 0 marks the project as in use: the first dumpfile leaves it open, and the one
    // after putvir closes it.
    ASSERT_EQ(getvir(other, 0, &head), noErr);
    dumpfile(other);
    EXPECT_EQ(openprojects(), 2);
    EXPECT_EQ(putvir(other, 0), noErr);
    dumpfile(other);
    EXPECT_EQ(openprojects(), 1);
}

} // namespace

namespace {

// While another program is in front the menu bar is only marked wanted.
TEST(MenuBar, ShownOnlyWhileInFront) {
    // The front state outlives this test, so it is saved here and put back at the end.
    const bool front = velprocess::front();
    velprocess::setfront(false);
    mainglobals.menubar = 0;
    HideMenuBar();
    // The call succeeds in the background but only sets the flag; the bar appears when showmenu is
    // called again in front.
    EXPECT_EQ(showmenu(), 0);
    EXPECT_EQ(mainglobals.menubar, 1);
    EXPECT_FALSE(IsMenuBarVisible());
    velprocess::setfront(true);
    EXPECT_EQ(showmenu(), 0);
    EXPECT_TRUE(IsMenuBarVisible());
    hidemenu();
    EXPECT_EQ(mainglobals.menubar, 0);
    EXPECT_FALSE(IsMenuBarVisible());
    velprocess::setfront(front);
}

} // namespace
