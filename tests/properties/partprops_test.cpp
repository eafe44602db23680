// Part properties over card 1 of window 1 of the object world (button ID 5
// "OK", field ID 6 "Log", button ID 7, graphic ID 8 "Line"): each case gives
// a part a style, sets a word and reads what was stored.
#include "foundation/convert.h"
#include "properties/partprops.h"
#include "properties/properties.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "tests/objects/world.h"

#include <cstring>

namespace {

// Sets and reads single part words over a stored part. shape gives a part a known state in the
// card's list, a statement changes it there, and then either get reads the word back through
// props::propspot or part loads the raw entry, so a test can check the stored bytes apart from
// their text.
class PartProps : public ObjectWorld {
protected:
    // Gives part i of the card's list the style and flags, the rectangle
    // 0,0,80,20, cleared settings and whatever edit adds.
    static void shape(int i, UInt16 style, UInt32 flags = spotvisible, void (*edit)(spot&) = nullptr) {
        Handle list = mainglobals.curwind.cardspots;
        spot s = loadentry<spot>(list, i);
        s.style = style;
        // The class has to agree with the style: styles below 200 are graphics, those from 200 to
        // 299 buttons and the rest fields.
        s.cls = style < 200 ? 0 : style < 300 ? 1 : 2;
        s.flags = flags;
        s.rect = Rect{0, 0, 20, 80};
        std::memset(s.draw, 0, sizeof s.draw);
        std::memset(s.pen, 0, sizeof s.pen);
        // The patterns are cleared too, since native controls keep their value, range and tick
        // marks in these bytes and would otherwise start from old pattern data.
        std::memset(s.fillpat, 0, sizeof s.fillpat);
        std::memset(s.penpat, 0, sizeof s.penpat);
        std::memset(s.classwords, 0, sizeof s.classwords);
        if (edit) edit(s);
        storeentry(list, i, s);
    }
    static spot part(int i) { return loadentry<spot>(mainglobals.curwind.cardspots, i); }
    // Reads a part word; the text of its value, or "error N".
    std::string get(const std::string& expression) {
        return evaluate(props::propspot, expression);
    }
};

// Styles: 101 round rectangle, 103 line, 107 arc, 205 bevel, 209 slider,
// 214 progress bar.
TEST_F(PartProps, SettingClampsAndReadsBack) {
    // The part is shaped anew for each row, so rows do not depend on each other. Most numbers are
    // held to a range, as 400 becomes 359 for an arc, but tick marks keep only their low byte: 260
    // - 256 = 4.
    struct row {
        UInt16 style;
        UInt32 flags;
        const char* statement;
        // The word read may differ from the word set: lineSize is checked through both penWidth
        // and penHeight, and filled through showFill.
        const char* read;
        // Words come back in their standard form, Rounded as rounded and typeIcns as
        // typeIconFamily. Four letters given as an icon are packed into one number, "ABCD" being
        // 0x41424344 or 1094861636.
        const char* expect;
    } rows[] = {
        {101, 1, "set the roundHeight of grc 1 to 0", "the roundHeight of grc 1", "0"},
        {101, 1, "set the roundWidth of grc 1 to 0", "the roundWidth of grc 1", "1"},
        {101, 1, "set the roundWidth of grc 1 to 5000", "the roundWidth of grc 1", "1000"},
        {107, 1, "set the arcAngle of grc 1 to 400", "the arcAngle of grc 1", "359"},
        {107, 1, "set the startAngle of grc 1 to -3", "the startAngle of grc 1", "0"},
        {100, 1, "set the lineSize of grc 1 to 0", "the penWidth of grc 1", "1"},
        {100, 1, "set the lineSize of grc 1 to 0", "the penHeight of grc 1", "1"},
        {100, 1, "set the penWidth of grc 1 to 2000", "the penWidth of grc 1", "1000"},
        {209, 1 | spotversion4, "set the currentValue of btn 2 to 70000", "the currentValue of btn 2", "32767"},
        {209, 1 | spotversion4, "set the minimumValue of btn 2 to -70000", "the minimumValue of btn 2", "-32768"},
        {209, 1 | spotversion4, "set the tickMarks of btn 2 to 260", "the tickMarks of btn 2", "4"},
        {200, 1, "set the shadow of btn 2 to NONE", "the shadow of btn 2", "0"},
        {200, 1, "set the shadow of btn 2 to 5000", "the shadow of btn 2", "1000"},
        {200, 1, "set the icon of btn 2 to \"ABCD\"", "the icon of btn 2", "1094861636"},
        {200, 1, "set the icon of btn 2 to 128", "the icon of btn 2", "128"},
        {200, 1, "set the fillFore of btn 2 to 5", "the fillFore of btn 2", "5"},
        {200, 1, "set the themePen of btn 2 to 258", "the themePen of btn 2", "2"},
        {200, 1, "set the filled of btn 2 to true", "the showFill of btn 2", "true"},
        {200, 1, "set the ink of btn 2 to shad3", "the ink of btn 2", "shad3"},
        {100, 1, "set the ink of grc 1 to srcOr", "the ink of grc 1", "srcOr"},
        {103, 1, "set the selected of grc 1 to true", "the selected of grc 1", "true"},
        {205, 1 | spotversion4, "set the behavior of btn 2 to stickyButton", "the behavior of btn 2", "stickyButton"},
        {205, 1 | spotversion4, "set the bevelStyle of btn 2 to Rounded", "the bevelStyle of btn 2", "rounded"},
        {205, 1 | spotversion4, "set the contentType of btn 2 to typeIcns", "the contentType of btn 2",
         "typeIconFamily"},
        {205, 1 | spotversion4, "set the offsetContents of btn 2 to true", "the offsetContents of btn 2", "true"},
        {209, 1 | spotversion4, "set the orientation of btn 2 to upLeft", "the orientation of btn 2", "upLeft"},
        {209, 1 | spotversion4, "set the buttonSize of btn 2 to small", "the buttonSize of btn 2", "small"},
        {214, 1 | spotversion4, "set the buttonSize of btn 2 to small", "the buttonSize of btn 2", "small"},
        {214, 1 | spotversion4, "set the buttonSize of btn 2 to large", "the buttonSize of btn 2", "large"},
        {301, 1, "set the scrollBarSize of card fld 1 to none", "the scrollBarSize of card fld 1", "none"},
        {300, 1, "set the tabSize of card fld 1 to 300", "the tabSize of card fld 1", "255"},
        {200, 1, "set the cursor of btn 2 to hand", "the cursor of btn 2", ""},
    };
    for (const row& r : rows) {
        // Picks the part that the row's statement names: graphic 1 is entry 3, button 2 is entry 2
        // and card field 1 is entry 1.
        const int index = r.style < 200 ? 3 : r.style < 300 ? 2 : 1;
        shape(index, r.style, r.flags);
        EXPECT_EQ(run(r.statement), 0) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
}

// The settings a part only stores land in the bytes that drawing and the
// stored project read, each in its own, and read back through the word:
// colours one less and modulo 256, theme numbers their low eight bits.
TEST_F(PartProps, StoredSettingsKeepTheirOwnBytes) {
    // One shape serves all the rows, so that a setting written over another one's byte is noticed.
    shape(2, 200, 1);
    const struct {
        const char* statement;
        int byte;
        // For 300 the byte is 299 - 256 = 43, which reads back as 44; for 0 it wraps to 255, which
        // reads back as 256. The theme number 300 has no one taken off and is stored as 44.
        UInt8 stored;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the fillFore of btn 2 to 4", spotfield::fillfore, 3, "the fillFore of btn 2", "4"},
        {"set the fillBack of btn 2 to 0", spotfield::fillback, 255, "the fillBack of btn 2", "256"},
        {"set the penFore of btn 2 to 300", spotfield::penfore, 43, "the penFore of btn 2", "44"},
        {"set the penBack of btn 2 to -1", spotfield::penback, 254, "the penBack of btn 2", "255"},
        {"set the themeFill of btn 2 to 300", spotfield::themefill, 44, "the themeFill of btn 2", "44"},
        {"set the themePen of btn 2 to 7", spotfield::themepen, 7, "the themePen of btn 2", "7"},
        {"set the filled of btn 2 to true", spotfield::showfill, 1, "the filled of btn 2", "true"},
    };
    // All the statements run before a byte is checked; checking after each one would miss a later
    // statement that spoils an earlier setting.
    for (const auto& r : rows) EXPECT_EQ(run(r.statement), 0) << r.statement;
    const spot s = part(2);
    for (const auto& r : rows) {
        EXPECT_EQ(spotbyte(s, r.byte), r.stored) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    // No statement set these bytes, so they have to keep the zeros from shape; showpen in
    // particular must not follow filled.
    for (int b : {int(spotfield::showpen), int(spotfield::options), int(spotfield::tabsize), int(spotfield::rulerunit),
                  int(spotfield::barsize)})
        EXPECT_EQ(spotbyte(s, b), 0) << "byte " << b;

    // Two different numbers are used so that a swap of width and height would show.
    shape(3, 101, 1);
    ASSERT_EQ(run("set the roundWidth of grc 1 to 12"), 0);
    ASSERT_EQ(run("set the roundHeight of grc 1 to 34"), 0);
    EXPECT_EQ(spotovalwidth(part(3)), 12);
    EXPECT_EQ(spotovalheight(part(3)), 34);
    EXPECT_EQ(get("the roundHeight of grc 1"), "34");
    // The plain button from the start of the test has no rounded corners, so the word gives an
    // error and not a zero.
    EXPECT_EQ(get("the roundWidth of btn 2"), "error 94");
}

TEST_F(PartProps, AnArcTakesTheBoundsOfItsWedge) {
    // The full circle is kept apart from the part's rectangle, which covers only the wedge: 90
    // degrees from the top is the upper right quarter, from 50 to 100 across and 0 to 50 down.
    shape(3, 107, 1, [](spot& s) {
        setspotoval(s, Rect{0, 0, 100, 100});
        setspotarea(s, 0, SInt16(0));
        setspotarea(s, 2, SInt16(90));
        s.rect = Rect{0, 50, 50, 100};
    });
    ASSERT_EQ(run("set the arcAngle of grc 1 to 180"), 0);
    // With 180 degrees the wedge is the right half of the circle, so the bottom moves from 50 to
    // 100 while the other edges stay.
    const Rect r = part(3).rect;
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.right, 100);
}

TEST_F(PartProps, RefusalsLeaveThePartAsItWas) {
    // The status tells why a word was refused: the part's style lacks it (93, 94, 95, 208), the
    // value is not a number (13) or a truth value (15), or words are left over (19). In the
    // penWidth row even the valid 3 must not be stored.
    struct row {
        UInt16 style;
        UInt32 flags;
        const char* statement;
        SInt16 status;
    } rows[] = {
        {100, 1, "set the shadow of grc 1 to 2", 95},
        {200, 1, "set the arcAngle of btn 2 to 10", 93},
        {200, 1, "set the roundWidth of btn 2 to 10", 94},
        {200, 1, "set the currentValue of btn 2 to 1", 208},
        {200, 1, "set the icon of btn 2 to \"ABC\"", 213},
        {200, 1, "set the behavior of btn 2 to pushButton", 210},
        {209, 1 | spotversion4, "set the orientation of btn 2 to sideways", 209},
        {209, 1 | spotversion4, "set the fillPat of btn 2 to 3", 43},
        {209, 1 | spotversion4, "set the tickMarks of btn 2 to many", 13},
        {200, 1, "set the filled of btn 2 to maybe", 15},
        {300, 1, "set the scrollBarSize of card fld 1 to small", 210},
        {300, 1, "set the rulerUnits of card fld 1 to inches", 210},
        {200, 1, "set the penWidth of btn 2 to 3 4", 19},
        {200, 1, "set the fillFore of card 1 to 3", 11},
    };
    for (const row& r : rows) {
        const int index = r.style < 200 ? 3 : r.style < 300 ? 2 : 1;
        shape(index, r.style, r.flags);
        // Taken after shape, so the comparison covers the statement's effect alone.
        const spot before = part(index);
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        const spot after = part(index);
        // Comparing the raw entry catches a change to any setting, not just to the one the
        // statement names.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << r.statement;
    }
}

TEST_F(PartProps, ReadingErrorsAndFacts) {
    shape(2, 200, 1, [](spot& s) {
        s.pen[0] = 2;
        s.pen[1] = 5;
        // A pattern without a number still reads without an error, as the word Unknown.
        std::memset(s.fillpat, 0x5A, 8);  // in no pattern list
    });
    // A plain rectangle, so that both shadow and roundHeight are refused for graphic 1.
    shape(3, 100);
    struct row {
        const char* expression;
        const char* expect;
    } rows[] = {
        {"the lineSize of btn 2", "3"},
        {"the part of btn 2", "3"},
        {"the fillPat of btn 2", "Unknown"},
        {"the shadow of grc 1", "error 95"},
        {"the arcAngle of btn 2", "error 93"},
        {"the roundHeight of grc 1", "error 94"},
        {"the points of btn 2", "error 80"},
        {"the textData of btn 2", "error 81"},
        {"the currentValue of btn 2", "error 208"},
        {"the listStyle of card fld 1", "error 43"},
        {"the fillFore of card 1", "error 2"},
        {"the hasParentObject of btn 2", "false"},
    };
    // Reading refuses with the same numbers as setting does for a word the style lacks, but a card
    // as the target gives 2 here and 11 when set.
    for (const row& r : rows) EXPECT_EQ(get(r.expression), r.expect) << r.expression;
}

TEST_F(PartProps, ProgressBarsReadAnyOtherSizeAsSmall) {
    // The size is put in directly, past the words that a statement would accept, and still has to
    // read as small and not as an error.
    shape(2, 214, 1 | spotversion4, [](spot& s) { setTabOrArrowOrBtnSize(&s, 1); });
    EXPECT_EQ(get("the buttonSize of btn 2"), "small");
}

TEST_F(PartProps, WithoutAnObjectTheWordsAreTheDefaultsOfNewParts) {
    // With no part named, the value goes to the default and no part has to exist for it. ink has
    // no such default and is refused with 43 both ways.
    EXPECT_EQ(run("set the lineSize to 3"), 0);
    EXPECT_EQ(get("the lineSize"), "3");
    EXPECT_EQ(get("the ink"), "error 43");
    EXPECT_EQ(run("set the ink to srcCopy"), 43);
    // The default is reached only with "the" in front; the bare word gives 55.
    EXPECT_EQ(get("lineSize"), "error 55");
}

TEST_F(PartProps, ATabSizeIsKeptByAFieldOfTheCardShownWithoutARecordYet) {
    shape(1, 300);
    ASSERT_EQ(run("set the tabSize of card fld 1 to 12"), 0);
    // Checked in the stored entry itself, so a value held only in some live text record would not
    // pass.
    EXPECT_EQ(spotbyte(part(1), spotfield::tabsize), 12);
}

TEST_F(PartProps, PatternsComeFromTheProjectsList) {
    shape(2, 200);
    ASSERT_EQ(run("set the fillPat of btn 2 to 0"), 0);
    // Pattern numbers start at 1, and the 0 set above is raised to the first pattern instead of
    // being refused.
    EXPECT_EQ(get("the fillPat of btn 2"), "1");
    ASSERT_EQ(run("set the penPat of btn 2 to 2"), 0);
    EXPECT_EQ(get("the penPat of btn 2"), "2");
}

TEST_F(PartProps, ValueRangesByStyle) {
    // A range needs spotversion4 and a style that has one. Style 220 gains it only through a user
    // property named checkbox, which the last two rows tell apart.
    struct row {
        UInt16 style;
        UInt32 flags;
        bool checkbox;
        bool expect;
    } rows[] = {
        {209, spotversion4, false, true}, {209, 0, false, false}, {200, spotversion4, false, false},
        {230, spotversion4, false, true}, {220, spotversion4, false, false}, {220, spotversion4, true, true},
    };
    for (const row& r : rows) {
        // This spot is built on its own and not stored in the card's list, so the test itself has
        // to free what gets attached to it.
        spot s{};
        s.cls = 1;
        s.style = r.style;
        s.flags = r.flags;
        // The name is a Pascal string, its length 8 in the first byte. The literal is split
        // because the c of checkbox is a hex digit and would otherwise be read as part of the
        // escape.
        if (r.checkbox) spotdefineprop(&s, reinterpret_cast<const UInt8*>("\x08" "checkbox"));
        EXPECT_EQ(hasMinMaxValues(&s), r.expect) << r.style;
        // Rows without the property have no list to free. Where there is one it holds a single
        // entry, whose name and value handles go before the list, since they are found only
        // through it.
        if (s.uprops) {
            const upropentry e = loadentry<upropentry>(s.uprops, 0);
            DisposeHandle(e.name);
            DisposeHandle(e.value);
            DisposeHandle(s.uprops);
        }
    }
}

} // namespace
