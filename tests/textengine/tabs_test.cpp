// Tab stops and underline styles, in the monospaced test face (6 pixels a
// character, tab width 36 unless a case says otherwise).
#include "wefixture.h"

#include "state/mainglobals.h"
#include "tests/support/golden.h"
#include "textengine/wehooks.h"

namespace {

using wetest::Record;

class Tabs : public Record {
protected:
    // The tab globals are shared by the whole program, so they are saved before being fixed.
    // Pasting has to be 0, since a tab width cannot be changed while it is set.
    void SetUp() override {
        Record::SetUp();
        savedtabsize = mainglobals.tabsize;
        savedpasting = mainglobals.pasting;
        mainglobals.tabsize = 36;
        mainglobals.pasting = 0;
    }
    // Runs after a failed assertion too, so a test that stops halfway does not leave its tab size
    // or pasting flag to the next one.
    void TearDown() override {
        mainglobals.tabsize = savedtabsize;
        mainglobals.pasting = savedpasting;
        Record::TearDown();
    }
    // A record width pixels wide with the tab hooks and the text.
    void tabbed(const std::string& s, SInt32 width = 300, SInt16 tab = 36) {
        make(width);
        // The hooks go in before the text so that its layout already counts the tabs. Changing
        // hooks under existing text needs a WECalText before positions are right.
        ASSERT_EQ(WEInstallTabHooks(we, tab), noErr);
        settext(s);
    }
    SInt32 hpos(SInt32 offset) {
        LongPoint p{};
        SInt16 height = 0;
        WEGetPoint(offset, 0, &p, &height, we);
        return p.h;
    }
    // The point is 5 pixels down, inside the first line, so this serves only for text whose target
    // is on that line.
    SInt32 hit(SInt32 h, SInt8* edge) {
        LongPoint p{5, h};
        return WEGetOffset(&p, edge, we);
    }
    // Answers -1 when there is no stored width, because 0 is a width that can really be stored.
    SInt32 tbsz() {
        SInt32 v = -1;
        return WEGetUserInfo(FOUR_CHAR_CODE("tbsz"), &v, we) == noErr ? v : -1;
    }
    // True only if the property exists and holds 1; a missing one makes the call fail and counts
    // as unmarked.
    bool marked() {
        SInt32 v = 0;
        return WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("tabs"), sizeof v, nullptr, &v, we) == noErr &&
               v == 1;
    }
    // Captures read the whole drawing world, so what was drawn before has to be wiped first.
    void erase() {
        const Rect all{0, 0, 240, 320};
        EraseRect(&all);
    }
    SInt16 savedtabsize = 0, savedpasting = 0;
};

struct advancecase {
    const char* name;
    const char* text;
    SInt32 offset;  // the character whose left edge is asked
    SInt32 h;
};

// A tab goes to the first stop strictly beyond the end of the text before it. "abcdefg" ends at
// 42, so its tab reaches 72. "abcdef" ends at 36, exactly on a stop, and its tab still moves on to
// 72 rather than having no width.
TEST_F(Tabs, CharactersAfterTabsStandAtTheNextStop) {
    const advancecase cases[] = {
        {"a tab after one character reaches the first stop", "a\tb", 2, 36},
        {"text ending past a stop goes on to the next", "abcdefg\tb", 8, 72},
        {"a tab exactly on a stop advances a whole width", "abcdef\tb", 7, 72},
        {"a tab at the line's start", "\tb", 1, 36},
        {"two tabs", "a\t\tb", 3, 72},
        {"text after a tab measures from the stop", "a\tbcd", 4, 48},
        {"the offset of the tab itself is where the text before it ends", "abc\td", 3, 18},
    };
    for (const advancecase& c : cases) {
        SCOPED_TRACE(c.name);
        tabbed(c.text);
        EXPECT_EQ(hpos(c.offset), c.h);
    }
}

TEST_F(Tabs, TheDestinationsLeftEdgeIsWhereStopsAreCounted) {
    make(300);
    // The left edge is 20 and the width stays 300. "a" ends at 26 and the stop is at 20 + 36 = 56;
    // stops counted from 0 would have put "b" at 36.
    LongRect dest{0, 20, 0, 320};
    WESetDestRect(&dest, we);
    ASSERT_EQ(WEInstallTabHooks(we, 36), noErr);
    settext("a\tb");
    EXPECT_EQ(hpos(2), 20 + 36);
}

struct hitcase {
    const char* name;
    SInt32 h;
    SInt32 offset;
    SInt8 edge;
};

// The middle of the tab is 21, so a click at 20 gives offset 1, the tab itself, and one at 30
// gives 2, the place after it.
TEST_F(Tabs, ClicksInATabsSpaceTakeItsNearerHalf) {
    // "a\tb": the tab spans 6..36 (30 pixels).
    const hitcase cases[] = {
        {"first half: the tab, leading edge", 10, 1, 1},
        {"just before the middle", 20, 1, 1},
        {"second half: after the tab", 30, 2, 0},
        {"past the tab on the b", 38, 2, 1},
        {"past the b", 60, 3, 0},
    };
    tabbed("a\tb");
    for (const hitcase& c : cases) {
        SCOPED_TRACE(c.name);
        SInt8 edge = -3;
        EXPECT_EQ(hit(c.h, &edge), c.offset);
    }
}

// The starts list ends with the text's length, so a single line of five characters is {0, 5}.
struct wrapcase {
    const char* name;
    const char* text;
    SInt32 width;
    std::vector<SInt32> starts;
};

// A line of 60 pixels holds ten plain characters. In "abcdefgh\tx" the text ends at 48 and the tab
// would reach 72, but the tab stays on the first line and the break falls after it, at 9. In
// "a\tbcdefgh" the tab ends at 36 and the seven-letter word needs 42 more, 78 in all, so the word
// moves down and the second line starts at 2.
TEST_F(Tabs, LineBreaksCountTheTabAdvance) {
    const wrapcase cases[] = {
        {"a tab that does not fit ends the line just after it", "abcdefgh\tx", 60, {0, 9, 10}},
        {"a tab that fits stays with what follows", "ab\tcd", 60, {0, 5}},
        {"a word after a tab that does not fit wraps", "a\tbcdefgh", 60, {0, 2, 9}},
        {"returns still end lines", "a\tb\rc", 60, {0, 4, 5}},
        {"a tab at the text's end", "abc\t", 60, {0, 4}},
    };
    for (const wrapcase& c : cases) {
        SCOPED_TRACE(c.name);
        tabbed(c.text, c.width);
        EXPECT_EQ(starts(), c.starts);
        check();
    }
}

TEST_F(Tabs, InstallingAndRemovingTheHooks) {
    make(300);
    EXPECT_FALSE(WEIsTabHooks(we));
    EXPECT_EQ(WEGetTabSize(we), 36);  // no 'tbsz': the default
    ASSERT_EQ(WEInstallTabHooks(we, 50), noErr);
    EXPECT_TRUE(WEIsTabHooks(we));
    EXPECT_TRUE(marked());
    EXPECT_EQ(tbsz(), 50);
    // Tab hooks alone leave word wrapping on; the record must not be taken for one that breaks
    // only at returns.
    EXPECT_FALSE(WEIsCrOnly(we));
    settext("a\tb");
    EXPECT_EQ(hpos(2), 50);
    ASSERT_EQ(WERemoveTabHooks(we), noErr);
    EXPECT_FALSE(WEIsTabHooks(we));
    EXPECT_FALSE(marked());
    EXPECT_EQ(tbsz(), -1);
    // Removing the hooks does not by itself give new positions, so the layout is recalculated
    // before the next check.
    ASSERT_EQ(WECalText(we), noErr);
    EXPECT_EQ(hpos(2), 12);  // the tab is a plain character again
    // A null record is refused with an error code.
    EXPECT_EQ(WEInstallTabHooks(Handle(), 36), paramErr);
}

TEST_F(Tabs, AFieldThatDoesNotWrapKeepsReturnOnlyBreaks) {
    make(60);
    // The return-only hook is installed first, so the tab hooks have to keep that behaviour when
    // they go in, and leave it in place when they are removed.
    ASSERT_EQ(WEInstallCrOnlyHook(we), noErr);
    ASSERT_EQ(WEInstallTabHooks(we, 36), noErr);
    EXPECT_TRUE(WEIsCrOnly(we));
    settext("abcdefgh\tx abcdef\ry");
    // The text before the return is far wider than 60 pixels, yet the only break is after the
    // return at 17, so "y" starts at 18 and the text ends at 19.
    EXPECT_EQ(starts(), (std::vector<SInt32>{0, 18, 19}));
    ASSERT_EQ(WERemoveTabHooks(we), noErr);
    EXPECT_TRUE(WEIsCrOnly(we));
}

TEST_F(Tabs, WidthZeroTakesTheGlobalThenTheDefault) {
    mainglobals.tabsize = 24;
    make(300);
    ASSERT_EQ(WEInstallTabHooks(we, 0), noErr);
    EXPECT_EQ(tbsz(), 24);
    mainglobals.tabsize = 0;
    // Installing again over a stored 24 replaces it. With the argument and the global both 0, the
    // width falls back to 36.
    ASSERT_EQ(WEInstallTabHooks(we, 0), noErr);
    EXPECT_EQ(tbsz(), 36);
    // Unlike installation, this call stores the 0 as given, so layout, hit-testing and drawing
    // each have to cope with it.
    ASSERT_EQ(WESetTabSize(0, we), noErr);
    EXPECT_EQ(tbsz(), 0);
    // A stored width of 0 lays out, hit-tests and draws as 36 rather than
    // dividing by it.
    settext("a\tb\tc");
    EXPECT_EQ(hpos(2), 36);
    EXPECT_EQ(hpos(4), 72);
    SInt8 edge;
    EXPECT_EQ(hit(38, &edge), 2);
    // Nothing is compared here; drawing only has to get through with the stored width of 0.
    WEUpdate(RgnHandle(), we);
}

TEST_F(Tabs, NothingChangesAWidthWhilePasting) {
    make(300);
    ASSERT_EQ(WEInstallTabHooks(we, 50), noErr);
    mainglobals.pasting = 1;
    mainglobals.tabsize = 20;
    // Reports success although the width stays 50, so a caller cannot learn from the result that
    // the change was ignored.
    EXPECT_EQ(WESetTabSize(70, we), noErr);
    EXPECT_EQ(tbsz(), 50);
    ASSERT_EQ(WEInstallTabHooks(we, 80), noErr);
    EXPECT_EQ(tbsz(), 50);
    // The global is 20 by now, so a reset that took effect would show as a width other than 50.
    resetglobaltabs();
    EXPECT_EQ(tbsz(), 50);
    mainglobals.pasting = 0;
    // The same call as before now takes effect, which shows that the pasting flag was what held
    // the width.
    EXPECT_EQ(WESetTabSize(70, we), noErr);
    EXPECT_EQ(tbsz(), 70);
}

TEST_F(Tabs, DrawnTextMatchesPiecesDrawnAtTheStops) {
    tabbed("ab\tc\td");
    erase();
    WEUpdate(RgnHandle(), we);
    const auto drawn = testsupport::capture(world);
    erase();
    const FontInfo m = metrics();
    // The first line's top is at 0, so its baseline lies at the font's ascent. The pieces must be
    // drawn there to match the engine's pixels.
    auto at = [&](SInt16 h, const char* s) {
        MoveTo(h, m.ascent);
        DrawText(s, 0, SInt16(std::strlen(s)));
    };
    at(0, "ab");
    // "ab" ends at 12 and its tab at 36; "c" ends at 42 and its tab at 72.
    at(36, "c");
    at(72, "d");
    const auto expected = testsupport::capture(world);
    // "d" ends at 78, so 120 columns take in all the text and some white after it, where stray ink
    // would show.
    for (SInt32 v = 0; v < 20; ++v)
        for (SInt32 h = 0; h < 120; ++h) ASSERT_EQ(drawn.at(h, v), expected.at(h, v)) << h << "," << v;
}

TEST_F(Tabs, TabbedTextImage) {
    make(300);
    LongRect dest{4, 4, 4, 236};
    WESetDestRect(&dest, we);
    ASSERT_EQ(WEInstallTabHooks(we, 36), noErr);
    // The rows differ in how they meet the stops: "Ann" ends at 18 and its tab at 36, while
    // "Bartholomew" ends at 66, beyond the first stop, and its tab goes on to 72. The last two
    // lines begin with one tab and with two. All positions count from the left edge at 4.
    settext("name\tage\tcity\rAnn\t31\tParis\rBartholomew\t7\tOslo\r\tindented\r\t\ttwice");
    erase();
    WEUpdate(RgnHandle(), we);
    EXPECT_TRUE(testsupport::matchesgolden("textengine/tabs-text", testsupport::capture(world)));
}

// --- underlines ---------------------------------------------------------------------------------

// The rows v0 + 0 .. v0 + 3 below a baseline at v0 - 1 as text: '#' ink, '.' white.
std::vector<std::string> rows(GWorldPtr world, SInt16 v0, SInt16 width) {
    const auto image = testsupport::capture(world);
    std::vector<std::string> out;
    for (SInt16 v = v0; v < v0 + 4; ++v) {
        std::string row;
        // The mask drops the top byte, so only the colour is compared, and a pixel of any colour
        // but white counts as ink.
        for (SInt16 h = 0; h < width; ++h) row += (image.at(h, v) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
        out.push_back(row);
    }
    return out;
}

struct paintcase {
    const char* name;
    FourCharCode tag;
    SInt16 length;  // P1.h - P0.h
    std::vector<std::string> rows;  // baseline + 1 .. baseline + 4 (the wave from the baseline)
};

// Both ends of a line are inked, so a length of 12 gives 13 pixels. The same holds for dashes: a
// dash of 2 covers 3 pixels, and with a period of 5 they stand at 0 to 2, 5 to 7 and 10 to 12. A
// length of 4 is shorter than one period and becomes a single line of 5 pixels.
TEST_F(Tabs, UnderlinePainters) {
    const paintcase cases[] = {
        {"single", FOUR_CHAR_CODE("sngl"), 12, {"#############...", "................", "................", "................"}},
        {"thick", FOUR_CHAR_CODE("thck"), 12, {"#############...", "#############...", "................", "................"}},
        {"double: lines 2 apart", FOUR_CHAR_CODE("dubl"), 12, {"#############...", "................", "#############...", "................"}},
        {"dotted: every other pixel", FOUR_CHAR_CODE(".   "), 12, {"#.#.#.#.#.......", "................", "................", "................"}},
        {"dashed: period 5, dash 2", FOUR_CHAR_CODE("-   "), 15, {"###..###..###...", "................", "................", "................"}},
        {"dashed: dash 3", FOUR_CHAR_CODE("hdsh"), 15, {"####.####.####..", "................", "................", "................"}},
        {"dashed, shorter than a period: one line", FOUR_CHAR_CODE("-   "), 4, {"#####...........", "................", "................", "................"}},
        {"dot-dash", FOUR_CHAR_CODE(".-  "), 14, {"####.#.####.###.", "................", "................", "................"}},
    };
    const SInt16 base = 10;
    for (const paintcase& c : cases) {
        SCOPED_TRACE(c.name);
        erase();
        // Pen size and mode affect every line drawn, so each case starts from the normal pen.
        PenNormal();
        wedrawunderline(c.tag, Point{base, 0}, Point{base, c.length}, "", 0, onlyStyleRun);
        EXPECT_EQ(rows(world, SInt16(base + 1), 16), c.rows);
    }
    // The wave runs from the baseline: a straight one stays on it, 2 high.
    erase();
    // Too short for any bend to show. The rows are read from the baseline itself and not from the
    // one below, since the wave's ink begins there.
    wedrawunderline(FOUR_CHAR_CODE("wave"), Point{base, 0}, Point{base, 4}, "", 0, onlyStyleRun);
    EXPECT_EQ(rows(world, base, 8), (std::vector<std::string>{"#####...", "#####...", "........", "........"}));
}

struct colourcase {
    FourCharCode tag;
    UInt32 rgb;
};

TEST_F(Tabs, UnderlineColoursAndTheSavedPen) {
    const colourcase cases[] = {
        {FOUR_CHAR_CODE("rsng"), 0xDD0000}, {FOUR_CHAR_CODE("rthk"), 0xDD0000}, {FOUR_CHAR_CODE("rdsh"), 0xDD0000},
        {FOUR_CHAR_CODE("grnw"), 0x00AA00}, {FOUR_CHAR_CODE("gryw"), 0xA0A0A0}, {FOUR_CHAR_CODE("blkw"), 0x000000},
        {FOUR_CHAR_CODE(".   "), 0x000000}, {FOUR_CHAR_CODE("sngl"), 0x0000FF},
    };
    const RGBColor blue{0, 0, 0xFFFF};
    for (const colourcase& c : cases) {
        SCOPED_TRACE(c.tag);
        erase();
        // A blue 3 by 3 pen is set for each case as the state that a painter has to put back. It
        // also tells the styles apart: "sngl" draws in the current colour and comes out blue,
        // while the dotted style brings its own black.
        RGBForeColor(&blue);
        PenSize(3, 3);
        wedrawunderline(c.tag, Point{10, 0}, Point{10, 20}, "", 0, onlyStyleRun);
        // Row 11 is the first below the baseline. The wave styles have ink there too, since they
        // start on the baseline and are 2 high.
        EXPECT_EQ(testsupport::capture(world).at(0, 11) & 0xFFFFFF, c.rgb);
        RGBColor after;
        GetForeColor(&after);
        EXPECT_EQ(after.blue, 0xFFFF);
        Point size;
        GetPortPenSize(GetQDPort(), &size);
        EXPECT_EQ(size.h, 3);
    }
    // The 3 by 3 size is still in force after the loop, so the pen is set back to normal.
    PenNormal();
}

TEST_F(Tabs, WordUnderlineSkipsSpaces) {
    erase();
    const char* text = "ab  cd";
    MoveTo(0, 10);
    // Six characters of 6 pixels end at 36, the right-hand point. The two spaces cover 12 to 24
    // and must stay white.
    DrawWordUnderline(Point{10, 0}, Point{10, 36}, nullptr, 1, text, 6, 0, onlyStyleRun);
    // Words at 0..12 and 24..36: "ab" underlined to 11, "cd" from 24 to the end.
    EXPECT_EQ(rows(world, 11, 40)[0], "############............#############...");
}

TEST_F(Tabs, UnderlineStylesImage) {
    // Each tag is exactly four characters, padded with spaces where needed, and the fifth place
    // holds the terminating zero. A tag of another length would shift the offsets computed below.
    const char tags[][5] = {"sngl", "thck", "rsng", "rthk", "dubl", "word", ".   ", "-   ", "hdsh", "rdsh",
                          "hdrd", "rthd", "thdr", ".-  ", "..- ", "wave", "blkw", "redw", "grnw", "gryw"};
    for (int half = 0; half < 2; ++half) {
        std::string s;
        // A line is 4 characters of tag, 6 of " under", a tab, 4 of "line" and a return, 16 in
        // all. The text before the tab is 60 pixels wide, exactly one tab width, so the tab moves
        // on to 120 and the underline has a wide gap to cross.
        for (int i = 0; i < 10; ++i) s += std::string(tags[half * 10 + i]) + " under\tline\r";
        make(300);
        LongRect dest{2, 2, 2, 318};
        WESetDestRect(&dest, we);
        ASSERT_EQ(WEInstallTabHooks(we, 60), noErr);
        settext(s);
        for (int i = 0; i < 10; ++i) {
            // Line i starts at i * 16, and start + 15 stops just before its return, which keeps
            // the underline off the line's end.
            const SInt32 start = i * 16;
            const FourCharCode tag = FOUR_CHAR_CODE(tags[half * 10 + i]);
            ASSERT_EQ(WESetOneAttribute(start, start + 15, FOUR_CHAR_CODE("unds"), &tag, sizeof tag, we), noErr);
        }
        // Attributes are set on text that is already laid out, so the layout is recalculated
        // before drawing.
        ASSERT_EQ(WECalText(we), noErr);
        erase();
        WEUpdate(RgnHandle(), we);
        EXPECT_TRUE(testsupport::matchesgolden(half ? "textengine/underline-styles-2" : "textengine/underline-styles-1",
                                               testsupport::capture(world)));
    }
}

} // namespace
