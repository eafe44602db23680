// Flag properties over the object world: card 1 of window 1 holds button ID
// 5 "OK", field ID 6 "Log", button ID 7 and graphic ID 8; its background A
// holds field ID 1 and button ID 2 "Go"; menu "File" has four items.
#include "foundation/convert.h"
#include "properties/properties.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "storage/partlists.h"
#include "properties/windowprops.h"
#include "tests/objects/world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// The tests set a flag by running a statement and then look at it twice where they can: as a
// script reads it, and as bits in the stored part, card or background record.
class Flags : public ObjectWorld {
protected:
    std::string get(const std::string& expression) {
        // A failure comes back as text, such as "error 205", so one expected string can stand for
        // a value or for an error.
        return evaluate(props::propflags, expression);
    }
    static spot cardpart(int i) { return loadentry<spot>(mainglobals.curwind.cardspots, i); }
    static spot backpart(int i) { return loadentry<spot>(mainglobals.curwind.backspots, i); }
    // Replaces the whole flags word: a bit that the caller does not name is cleared, spotvisible
    // included.
    static void restyle(Handle list, int i, UInt16 style, UInt32 flags) {
        spot s = loadentry<spot>(list, i);
        s.style = style;
        s.flags = flags;
        storeentry(list, i, s);
    }
};

TEST_F(Flags, PartBitsFollowTheirWords) {
    struct row {
        const char* word;
        const char* object;
        // Must be the index of the part that object names, since the statement goes by the name
        // and the bit is read by the index.
        int index;  // in the card's list
        UInt32 bit;
        // Tells which word holds the bit, the spot's flags or its options. The same number can
        // mean different things in the two: 0x4 is autoHilite in the flags and cantModify in the
        // options.
        bool options;
    } rows[] = {
        {"locked", "card btn 1", 0, 0x1000, false},
        {"autoHilite", "card btn 1", 0, 0x4, false},
        {"showName", "card btn 1", 0, 0x2, false},
        {"hilite", "card btn 1", 0, 0x40, false},
        {"visible", "card btn 1", 0, 0x1, false},
        {"dontWrap", "card fld 1", 1, 0x800, false},
        {"allowTabs", "card fld 1", 1, 0x400000, false},
        {"wideMargins", "card fld 1", 1, 0x20, false},
        {"lockText", "card fld 1", 1, 0x8, false},
        {"cantModify", "card fld 1", 1, 0x4, true},
        {"showRuler", "card fld 1", 1, 0x2, true},
        {"allowObjects", "card fld 1", 1, 0x4000000, false},
    };
    for (const row& r : rows) {
        // Going through both values means that at least one of the two statements has to change
        // the bit, whatever it was at the start.
        for (bool on : {true, false}) {
            const std::string statement = std::string("set the ") + r.word + " of " + r.object + " to " + (on ? "true" : "false");
            ASSERT_EQ(run(statement), 0) << statement;
            const spot s = cardpart(r.index);
            const UInt32 word = r.options ? spotoptions(s) : s.flags;
            // The stored bit is checked as well as the script's answer; a setter and a getter that
            // agreed on a wrong bit would pass the second check alone.
            EXPECT_EQ((word & r.bit) != 0, on) << statement;
            EXPECT_EQ(get(std::string("the ") + r.word + " of " + r.object), on ? "true" : "false") << statement;
        }
    }
}

TEST_F(Flags, CheckBoxesAndRadiosTakeTheirValueWithTheHilite) {
    Handle list = mainglobals.curwind.cardspots;
    // A style 204 button with spotmixed takes the control value 2 when hilited; the style 203
    // button below, without spotmixed, takes 1.
    restyle(list, 0, 204, UInt32(spotvisible) | UInt32(spotmixed) | UInt32(spotversion4));
    ASSERT_EQ(run("set the hilite of card btn 1 to true"), 0);
    EXPECT_EQ(spotctlvalue(cardpart(0)), 2);
    EXPECT_TRUE(cardpart(0).flags & spothilite);
    // The flags given have no spothilite, so the button starts unhilited again and the next
    // statement has something to change.
    restyle(list, 0, 203, UInt32(spotvisible) | UInt32(spotversion4));
    ASSERT_EQ(run("set the hilite of card btn 1 to true"), 0);
    EXPECT_EQ(spotctlvalue(cardpart(0)), 1);
    // Turning the hilite off must take back both the control value and the flag, or the two would
    // disagree.
    ASSERT_EQ(run("set the hilite of card btn 1 to false"), 0);
    EXPECT_EQ(spotctlvalue(cardpart(0)), 0);
    EXPECT_FALSE(cardpart(0).flags & spothilite);
}

TEST_F(Flags, AnUnsharedBackgroundHiliteIsKeptPerCard) {
    EXPECT_EQ(get("the sharedHilite of bg btn 1"), "true");
    // Has to come before the hilite is set: only with spotownhilite on does the card keep a hilite
    // of its own for this background button.
    ASSERT_EQ(run("set the sharedHilite of bg btn 1 to false"), 0);
    EXPECT_TRUE(backpart(1).flags & spotownhilite);
    ASSERT_EQ(run("set the hilite of bg btn 1 to true"), 0);
    // Loaded after the statements, since it is a copy of the card's record and would not show a
    // change to alts made later.
    const cardrec c = loadrec<cardrec>(derefread(mainglobals.curwind.card));
    Handle data = getaltdata(c.alts, 201);
    ASSERT_TRUE(data);
    ASSERT_EQ(GetHandleSize(data), 16);
    // The entry expected is the part's ID 2 in four bytes, 8 in four bytes, the hilite bit 0x40 in
    // two, then six zero bytes: 4 + 4 + 2 + 6 = 16. The numbers are copied in the byte order of
    // the machine.
    UInt8 expect[16] = {};
    const UInt32 id = 2, eight = 8;
    const UInt16 hilite = 0x40;
    std::memcpy(expect, &id, 4);
    std::memcpy(expect + 4, &eight, 4);
    std::memcpy(expect + 8, &hilite, 2);
    EXPECT_EQ(std::memcmp(derefread(data), expect, 16), 0);
    // Only background buttons have a sharedHilite; a card button answers 205 both when read and
    // when set.
    EXPECT_EQ(get("the sharedHilite of card btn 1"), "error 205");
    EXPECT_EQ(run("set the sharedHilite of card btn 1 to true"), 205);
}

TEST_F(Flags, OtherKinds) {
    // A row runs a statement, then reads an expression that may name another object or property.
    // The rows share one world, so what one row sets stays set for those after it. A status of 0
    // does not promise a change: useTextEngine accepts false and still reads true.
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the cantDelete of card 1 to true", 0, "the cantDelete of card 1", "true"},
        {"set the cantDelete of bg 1 to true", 0, "the cantDelete of bg 1", "true"},
        {"set the autoBackgroundSize of bg 1 to true", 0, "the autoBkgndSize of bg 1", "true"},
        {"set the checkmark of item 2 of menu \"File\" to true", 0, "the checkmark of item 2 of menu \"File\"",
         "true"},
        {"set the disabled of menu \"File\" to true", 0, "the disabled of menu \"File\"", "true"},
        {"set the cantRemove of menu \"File\" to true", 0, "the cantRemove of menu \"File\"", "true"},
        {"set the dontIndexFields of this project to true", 0, "the dontIndexFields of this project", "true"},
        {"set the useTextEngine of card fld 1 to false", 0, "the useTextEngine of card fld 1", "true"},
        {"set the draggable of window 1 to false", 0, "the draggable of window 1", "false"},
        {"set the collapsible of window 1 to false", 0, "the collapsible of window 1", "false"},
        {"set the modified of window 1 to true", 0, "the modified of window 1", "true"},
        {"set the visible of window 2 to true", 61, "the visible of window 2", "false"},
        {"set the visible of menu \"File\" to true", 65, "the cantDelete of card 2", "false"},
        {"set the checkmark of card 1 to true", 43, "the checkmark of card 1", "error 2"},
        {"set the autoCenter of card btn 1 to true", 43, "the autoCenter of card btn 1", "error 43"},
        {"set the allowObjects of card btn 1 to true", 210, "the locked of card btn 1", "false"},
        {"set the locked of card btn 1 to maybe", 15, "the locked of card btn 1", "false"},
        {"set the visible of balloon to true", 2, "the visible of the menuBar", "true"},
        {"set the visible of msg to false", 0, "the visible of the message window", "false"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
}

TEST_F(Flags, AutoResizeKeepsTheReferenceSize) {
    ASSERT_EQ(run("set the autoResize of bg 1 to true"), 0);
    // The background record is loaded after autoResize is set, so that the copy has the new bit
    // and the property list with the reference size.
    const backrec b = loadrec<backrec>(derefread(mainglobals.curwind.back));
    EXPECT_TRUE(b.long2 & 0x2);
    fred value{};
    // \x0d is the length byte of a Pascal string: "referenceSize" has 13 characters.
    ASSERT_EQ(proputil(b.uprops, reinterpret_cast<const UInt8*>("\x0dreferenceSize"), &value), 0);
    Handle h{};
    ASSERT_EQ(fredtonewh(&value, &h), 0);
    disposfred(&value);
    const windrec w = loadrec<windrec>(derefread(mainglobals.curwind.wind));
    // The size is kept as text, width first: a window 400 wide and 300 high would give "400,300".
    EXPECT_EQ(textof(h), std::to_string(w.rect.right - w.rect.left) + "," + std::to_string(w.rect.bottom - w.rect.top));
    DisposeHandle(h);
}

TEST_F(Flags, ALockedProjectFileCannotBeModifiedWhateverIsSet) {
    // Permission bits do not stop the superuser from writing, so the file would not count as
    // locked and the test would fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes to locked files";
    ASSERT_EQ(::chmod(mainpath.c_str(), 0444), 0);
    // The statement succeeds although it can't make the file writable; the reading after it still
    // answers true.
    ASSERT_EQ(run("set the cantModify of this project to false"), 0);
    EXPECT_EQ(get("the cantModify of this project"), "true");
    // With the file writable again the answer is false with no new statement, so it follows the
    // file's state at the time of asking.
    ASSERT_EQ(::chmod(mainpath.c_str(), 0644), 0);
    EXPECT_EQ(get("the cantModify of this project"), "false");
}

} // namespace
