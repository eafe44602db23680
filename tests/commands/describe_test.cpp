// The describe function over live records: the text a list field's list
// keeps, and the field objects of a field, whether its text record is live
// or only stored.
#include "foundation/convert.h"
#include "platform/lists.h"
#include "render/spot.h"
#include "script/eval.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "tests/objects/world.h"
#include "tests/support/fieldobjectdata.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <cstring>

namespace {

// Works on card field 1 by changing its entry in the current window's cardspots, so that its
// textrec names a list, a text record or nothing. The records made along the way belong to the
// fixture, which disposes of them after the entry has its first values back.
class Describe : public ObjectWorld {
  protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        saved = field();
    }
    // The field is restored before the records are disposed of, so its entry names none of them
    // when the base class takes the world down. Each record is tested first, as no single test
    // makes all three.
    void TearDown() override {
        spot s = field();
        s.style = saved.style;
        s.textrec = saved.textrec;
        s.contents = saved.contents;
        s.flags = saved.flags;
        storeentry(mainglobals.curwind.cardspots, 1, s);
        if (list) LDispose(list);
        if (we) WEDispose(we);
        if (stored) DisposeHandle(stored);
        ObjectWorld::TearDown();
    }
    // Gives a copy of the entry; a change to it counts only once storeentry writes it back.
    static spot field() { return loadentry<spot>(mainglobals.curwind.cardspots, 1); }
    // Changes just the style and the text record, keeping the entry's other members. textrec takes
    // the ID of a list or of a text record's handle, and the style tells which of them it is.
    static void setfield(UInt16 style, UInt32 textrec) {
        spot s = field();
        s.style = style;
        s.textrec = textrec;
        storeentry(mainglobals.curwind.cardspots, 1, s);
    }

    // Card field 1 made a list field whose list keeps the text (none: no
    // text kept).
    void makelist(const char* kept) {
        // Top, left, bottom, right: 100 pixels high and 80 wide, and below it two rows of one
        // column.
        const Rect view{0, 0, 100, 80};
        const ListBounds rows{0, 0, 2, 1};
        list = LNew(&view, &rows, Point{0, 0}, nullptr, mainglobals.curwind.window, false, false,
                    false, true);
        ASSERT_TRUE(list);
        // Without a kept text the user handle is not set at all, which is the case the null row
        // tests.
        if (kept) SetListUserHandle(list, text(kept));
        setfield(stylelistfield, list.id);
    }

    std::string eval(const std::string& source) {
        return evaluate(expression, source);
    }

    static Handle text(const std::string& s) { return testsupport::handleof(s); }
    // A 20-byte link record of the kind.
    static Handle link(const char* kind, Handle data, Handle target, Handle name = Handle()) {
        return testsupport::linkrecord(kind, data, target, Handle(), name);
    }
    static PicHandle picture() { return testsupport::filledpicture(10, 10); }

    // A record holding, in text order, a picture, a text link, an image
    // link and an anchor.
    void makeobjects() {
        LongRect dest{0, 0, 0, 200}, view{0, 0, 100, 200};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        // The parameter proc is auto because handlers for different selectors may have different
        // signatures; weprocref makes of each what the installer takes.
        auto reg = [&](FlavorType kind, OSType selector, auto proc) {
            ASSERT_EQ(WEInstallObjectHandler(kind, selector, weprocref(proc), we), noErr);
        };
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("new "), &HandleNewPicture);
        // The three link kinds and Iota itself share one set of handlers, whereas pictures need
        // only a handler for new objects here. They have to be installed before the objects are
        // inserted below.
        for (FlavorType kind : {FOUR_CHAR_CODE("TLnk"), FOUR_CHAR_CODE("ILnk"),
                                FOUR_CHAR_CODE("ALnk"), FOUR_CHAR_CODE("Iota")}) {
            reg(kind, FOUR_CHAR_CODE("new "), &HandleNewIota);
            reg(kind, FOUR_CHAR_CODE("free"), &HandleDisposeIota);
            reg(kind, FOUR_CHAR_CODE("draw"), &HandleDrawIota);
        }
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("strm"), &HandleStreamIota);
        WESetReference(1 << 18, we);
        // The text goes in first, then each object at the offset after the previous one: 0, 1, 2,
        // 3. All four thus stand before "abc", in the order the listings number them.
        ASSERT_EQ(WEUseText(text("abc"), we), noErr);
        const Point none{0, 0};
        ASSERT_EQ(_WEInsertObjectAtOffset(0, FOUR_CHAR_CODE("PICT"), Handle(picture()), none, we),
                  noErr);
        // The name's trailing return and NUL are not part of it.
        ASSERT_EQ(_WEInsertObjectAtOffset(1, FOUR_CHAR_CODE("TLnk"),
                                          link("TLnk", text("go there"), text("card 2"),
                                               text(std::string("Named\r\0", 7))),
                                          none, we),
                  noErr);
        // No name is given, so the listings show <Untitled> for this link, with its target but an
        // empty last column.
        ASSERT_EQ(_WEInsertObjectAtOffset(2, FOUR_CHAR_CODE("ILnk"),
                                          link("ILnk", Handle(picture()), text("pic.png")), none,
                                          we),
                  noErr);
        // An anchor has a name only, and its line in the listings ends without target or text
        // columns.
        ASSERT_EQ(_WEInsertObjectAtOffset(3, FOUR_CHAR_CODE("ALnk"),
                                          link("ALnk", Handle(), Handle(), text("top")), none, we),
                  noErr);
        ASSERT_EQ(WECalText(we), noErr);
    }

    // Null while there is no list, which tells TearDown that nothing is left to dispose of.
    ListHandle list{};
    WEReference we{};
    // The packed text of the stored case, remembered here because TearDown gives the field its old
    // contents back before disposing of this.
    Handle stored{};
    spot saved{};
};

TEST_F(Describe, GetReadsTheTextAListFieldKeeps) {
    struct row {
        const char* kept; // null: no text kept
        const char* expected;
    } rows[] = {
        {"Intro\rThird", "Intro\rThird"},
        {nullptr, ""},
    };
    for (const row& r : rows) {
        makelist(r.kept);
        EXPECT_EQ(eval("describe(card field 1, get)"), r.expected) << (r.kept ? r.kept : "none");
        EXPECT_EQ(eval("describe(card field 1, \"get it\")"), r.expected);
        // The field lets go of the list before it is disposed of, and the member is cleared so
        // that TearDown does not dispose of it a second time.
        setfield(saved.style, saved.textrec);
        LDispose(list);
        list = ListHandle();
    }
}

TEST_F(Describe, BrowseTakesAListField) {
    // The list needs no text of its own, because the expected lines tell of the window's cards:
    // number, card ID, background ID and name, padded to fixed widths.
    makelist(nullptr);
    const std::string lines = "1       300   200  Intro                   \r"
                              "2       301   201  <Untitled>              \r"
                              "3       302   200  Third                   \r"
                              "4       303   201  <Untitled>              \r";
    // The good form comes first, then one departure per row: a word after the field, a button in
    // place of the field, backgrounds in place of cards, and a missing comma. Each has its own
    // error number.
    struct row {
        const char* source;
        const char* expected;
    } rows[] = {
        {"describe(window 1, cards, browse, card field 1)", lines.c_str()},
        {"describe(window 1, cards, browse, card field 1 x)", "error 88"},
        {"describe(window 1, cards, browse, card button 1)", "error 131"},
        {"describe(window 1, backgrounds, browse, card field 1)", "error 2"},
        {"describe(window 1, cards, browse card field 1)", "error 39"},
    };
    for (const row& r : rows) EXPECT_EQ(eval(r.source), r.expected) << r.source;
}

TEST_F(Describe, FieldObjectsOfALiveAndOfAStoredText) {
    // The same rows are checked twice below, so the listing of the stored text must match that of
    // the live record down to the object IDs.
    makeobjects();
    struct row {
        const char* source;
        const char* expected;
    } rows[] = {
        {"describe(card field 1, objects)", "PICT\t1\t<Untitled>\t100\r"
                                            "HLnk\t2\tNamed\t101\tcard 2\tgo there\r"
                                            "HLnk\t3\t<Untitled>\t102\tpic.png\t\r"
                                            "HLnk\t4\ttop\t103\r"},
        // The objects option puts the ID before the name.
        {"describe(card field 1, all, objects)", "PICT\t1\t100\t<Untitled>\r"
                                                 "HLnk\t2\t101\tNamed\tcard 2\tgo there\r"
                                                 "HLnk\t3\t102\t<Untitled>\tpic.png\t\r"
                                                 "HLnk\t4\t103\ttop\r"},
        {"describe(card field 1, all, list)",
         "PICT id 100\rHLnk id 101\tcard 2\tgo there\rHLnk id 102\tpic.png\t\rHLnk id 103\r"},
    };
    // The field's live record.
    setfield(stylerectfield, UInt32(Handle(we).id));
    for (const row& r : rows) EXPECT_EQ(eval(r.source), r.expected) << r.source;
    // The same text stored in the part, without a live record: a record
    // made for the listing.
    spot s = field();
    // Cleared in the copy so that the packed text does not go into the handle the field began
    // with, which saved still holds and TearDown puts back.
    s.contents = Handle();
    s.flags |= spotobjects;
    wenewpacktext(&s, we);
    stored = s.contents;
    // The objects' own stream, kept beside the text's.
    Handle soup = NewHandle(0);
    // The range runs over the whole text, so the stream carries all four objects; soup starts
    // empty and is filled by the call.
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
    setaltdata(s.alts, soup, 101);
    // The copy still held the live record's ID from setfield. With 0 the listing has to work from
    // the stored contents alone, and it is the storeentry below that makes all these changes
    // count.
    s.textrec = 0;
    storeentry(mainglobals.curwind.cardspots, 1, s);
    for (const row& r : rows) EXPECT_EQ(eval(r.source), r.expected) << "stored: " << r.source;
    // Only rectangle and scrolling fields have objects.
    setfield(stylelistfield, 0);
    EXPECT_EQ(eval("describe(card field 1, objects)"), "");
}

TEST_F(Describe, ProjectsListWindowsMenusAndResources) {
    // Only the menus and resources are replaced; the one window, ID 100, in the "all" listings
    // comes with otherproject.
    pb::project p = otherproject();
    p.menus = {{7, "Go", "", {}}};
    p.resources = {{128, "Arrow", FOUR_CHAR_CODE("CURS"), "bits"},
                   {200, "Beep", FOUR_CHAR_CODE("snd "), "noise"}};
    ASSERT_EQ(pb::write(dir / "Res.vl45", p), noErr);
    // The list option shortens windows and menus to "Wind id 100" and "Menu id 7" but leaves
    // resource lines as they are. The numbering starts again at 1 for each kind, and "menus and
    // more" is taken as menus.
    struct row {
        const char* source;
        const char* expected;
    } rows[] = {
        {"describe(project \"Res.vl45\", resources)",
         "Res\t1\tArrow\t128\tCURS\rRes\t2\tBeep\t200\tsnd \r"},
        {"describe(project \"Res.vl45\", resources, list)",
         "Res\t1\tArrow\t128\tCURS\rRes\t2\tBeep\t200\tsnd \r"},
        {"describe(project \"Res.vl45\", all)",
         "Wind\t1\t\t100\rMenu\t1\tGo\t7\rRes\t1\tArrow\t128\tCURS\rRes\t2\tBeep\t200\tsnd \r"},
        {"describe(project \"Res.vl45\", all, list)",
         "Wind id 100\rMenu id 7\rRes\t1\tArrow\t128\tCURS\rRes\t2\tBeep\t200\tsnd \r"},
        {"describe(project \"Res.vl45\", \"menus and more\")", "Menu\t1\tGo\t7\r"},
    };
    for (const row& r : rows) EXPECT_EQ(eval(r.source), r.expected) << r.source;
}

} // namespace
