// The engine's branches for more than one script, through a test layer of
// script facts: Geneva (3) is a two-byte script (bytes from 0x81 begin a
// two-byte character), Times (20) reads right to left, every other font is
// Roman, and a line's runs are displayed in reverse order.
#include "wefixture.h"

namespace {

constexpr SInt16 geneva = 3, times = 20;

// Any font other than the two named falls to script 0, so text keeps Roman behaviour until a test
// changes its font.
ScriptCode fonttoscript(SInt16 font) { return font == geneva ? 1 : font == times ? 2 : 0; }
bool rtl(ScriptCode s) { return s == 2; }
bool doublebyte(ScriptCode s) { return s == 1; }
// The walk starts at the text's first byte because a trailing byte can have any value, even one
// below 0x81, and cannot be told from its own value. In "\x82\x40", offset 1 holds 0x40: i goes
// from 0 to 2, passes 1, and the answer is smLastByte. The text pointer must therefore stand at
// the start of a character.
SInt16 bytetype(const UInt8* text, SInt32 offset, ScriptCode script) {
    if (script != 1) return smSingleByte;
    SInt32 i = 0;
    while (i < offset) i += text[i] >= 0x81 ? 2 : 1;
    if (i > offset) return smLastByte;
    return text[offset] >= 0x81 ? smFirstByte : smSingleByte;
}
// Fills order with run indexes by display place: three runs give 2, 1, 0. Direction is ignored, so
// even an all-Roman line is reversed.
void reverse(SInt32 n, bool, const UInt8*, SInt32* order) {
    for (SInt32 i = 0; i < n; ++i) order[i] = n - 1 - i;
}

// Has static storage because the engine is given its address and tests use it through that
// pointer. The members are positional, so the function pointers must stay in this order.
wescriptlayer layer{3, &fonttoscript, &rtl, &doublebyte, &bytetype, &reverse, 2};

class Scripts : public wetest::Record {
protected:
    // The layer goes in before the record is made, since a record takes its script capability
    // flags from the layer installed at that time.
    void SetUp() override {
        wesetscriptlayer(&layer);
        Record::SetUp();
    }
    // The reverse of SetUp: the record is torn down while its layer is still installed, then the
    // global pointer is cleared so that later tests run without it.
    void TearDown() override {
        Record::TearDown();
        wesetscriptlayer(nullptr);
    }
    // Starts from a copy of the first style in the table, but weDoFont limits the change to the
    // font, so the other fields of that copy don't reach the range. A failed ASSERT here leaves
    // only this helper, not the calling test.
    void font(SInt32 s, SInt32 e, SInt16 f) {
        WEStyle st = westyles(werec(we))[0].style;
        st.tsFont = f;
        ASSERT_EQ(_WESetStyleRange(s, e, weDoFont, &st, we), noErr);
        check();
    }
};

// A global because the draw hook is a plain function with no argument for test data. While null,
// nothing is recorded.
std::vector<SInt32>* order = nullptr;
// Turns the text pointer into an offset by subtracting the start of the record's text, which holds
// only for pointers into that same block. It then hands on to the standard drawing.
void recordingdraw(const void* text, SInt32 length, Fixed slop, JustStyleCode position, WEReference we) {
    if (order) order->push_back(SInt32(static_cast<const UInt8*>(text) - derefread(WEGetText(we))));
    _WEStdDrawText(text, length, slop, position, we);
}

TEST_F(Scripts, CapabilitiesComeFromTheLayer) {
    const UInt32 flags = werec(we)->flags;
    EXPECT_TRUE(flags & weFMultiScript);
    EXPECT_TRUE(flags & weFDoubleByteScript);
    EXPECT_TRUE(flags & weFBidiScript);
}

TEST_F(Scripts, RightToLeftFontsMarkTheirRuns) {
    make(300);
    settext("abc def ghi");
    font(4, 7, times);
    EXPECT_TRUE(WEGetRunDirection(5, we));
    EXPECT_FALSE(WEGetRunDirection(1, we));
}

TEST_F(Scripts, RunsAreVisitedInDisplayOrder) {
    make(300);
    settext("abc def ghi");
    font(4, 7, times);
    std::vector<SInt32> calls;
    order = &calls;
    const UInt32 hook = weprocref(&recordingdraw);
    WESetInfo(FOUR_CHAR_CODE("draw"), &hook, we);
    WEUpdate(RgnHandle(), we);
    // Cleared before calls goes out of scope, or a later draw would push into a dead vector.
    order = nullptr;
    // The runs start at 0, 4 and 7, and the layer's reversed order draws the last one first.
    EXPECT_EQ(calls, (std::vector<SInt32>{7, 4, 0}));
}

TEST_F(Scripts, InteriorOffsetsRoundTripInReversedRuns) {
    make(300);
    settext("abcd efgh ijkl");
    font(5, 10, times);
    // Leaves out 0, 5, 10 and 14, where runs begin or end, and 4 and 9 just before a boundary. At
    // a boundary the edges of two runs can stand at different places, so a point there need not
    // lead back to the same offset.
    for (SInt32 o : {1, 2, 3, 6, 7, 8, 11, 12, 13}) {
        LongPoint p;
        SInt16 h;
        WEGetPoint(o, 0, &p, &h, we);
        SInt8 edge;
        // Moves down half the line height so that the point lies inside the line and not on its
        // top edge.
        LongPoint inside{p.v + h / 2, p.h};
        EXPECT_EQ(WEGetOffset(&inside, &edge, we), o) << o;
    }
}

TEST_F(Scripts, ContextIsTheRunsOfOneScript) {
    settext("abc\x82\x40\x82\x41ghi");
    font(3, 7, geneva);
    SInt32 s, e;
    // Offset 4 is the second byte of a two-byte character, yet the context is the whole Geneva
    // run, 3 to 7.
    EXPECT_EQ(_WEGetContext(4, kLeadingEdge, &s, &e, we), 1);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(WECharByte(3, we), smFirstByte);
    EXPECT_EQ(WECharByte(4, we), smLastByte);
    EXPECT_EQ(WECharByte(1, we), smSingleByte);
    EXPECT_TRUE(WECharType(5, we) & smcDoubleMask);
}

TEST_F(Scripts, LinesBreakPerScriptAndKeepInvariants) {
    make(60);
    settext("aaaa bbbb cccc dddd eeee ffff");
    font(5, 20, times);
    font(20, 24, geneva);
    ASSERT_EQ(WECalText(we), noErr);
    check();
    // Taken before the insertion, so it serves only to show that the text wraps: starts() ends
    // with the text's length, and more than two entries mean at least two lines.
    const std::vector<SInt32> full = starts();
    ASSERT_EQ(_WEInsertText(7, "zz ", 3, we), noErr);
    ASSERT_EQ(_WERedraw(7, 10, we), noErr);
    const std::vector<SInt32> incremental = starts();
    ASSERT_EQ(WECalText(we), noErr);
    // Line starts repaired around the edit must equal those of a complete recalculation of the
    // same text.
    EXPECT_EQ(incremental, starts());
    EXPECT_GT(full.size(), 2u);
}

TEST_F(Scripts, TheCaretFollowsTheKeyboardsDirection) {
    settext("abc");
    WEActivate(we);
    WESetSelection(1, 1, we);
    EXPECT_TRUE(werec(we)->flags & weFCaretVisible);
    // No font is set here, so the right-to-left caret comes from the layer and not from the text
    // around it.
    EXPECT_TRUE(werec(we)->flags & weFCaretRightToLeft);
}

TEST_F(Scripts, TypingStyleFollowsTheKeyboard) {
    make(300);
    settext("abc def");
    font(0, 3, times);
    WESetSelection(7, 7, we);
    TextStyle typing;
    UInt16 mode = weDoFont;
    WEContinuousStyle(&mode, &typing, we);
    // The caret is after Roman "def", so a style read from the neighbouring text would not give
    // Times.
    EXPECT_EQ(typing.tsFont, times);
}

TEST_F(Scripts, CrossingADirectionBoundary) {
    make(300);
    settext("abc def ghi");
    font(4, 7, times);
    const SInt32 other = _WECrossDirectionBoundary(7, 0, we);
    EXPECT_GE(other, 0);
    EXPECT_LE(other, 11);
}

} // namespace

namespace {

// The hilite of a range inside one line of mixed directions covers exactly
// the characters of the range, wherever the runs are shown.
TEST_F(Scripts, HiliteOfMixedRunsCoversTheirCharacters) {
    make(300);
    settext("abcd efgh ijkl");
    font(5, 10, times);
    // The range takes in Roman 2 to 5 and right-to-left 5 to 7, which may lie apart on the line.
    // The caller owns the region and disposes of it below.
    RgnHandle rgn = WEGetHiliteRgn(2, 7, we);
    ASSERT_TRUE(rgn);
    for (SInt32 o = 0; o < 14; ++o) {
        LongPoint a, b;
        SInt16 h;
        WEGetPoint(o, 0, &a, &h, we);
        WEGetPoint(o + 1, 0, &b, &h, we);
        // The midpoint is the same whichever edge is on the left, so one formula serves both
        // directions.
        const SInt32 mid = (a.h + b.h) / 2;
        // For 4 and 9 the next offset starts another run, shown elsewhere, so the midpoint would
        // not lie on the character.
        if (std::abs(b.h - a.h) < 2 || o == 4 || o == 9) continue;  // boundaries move between runs
        EXPECT_EQ(bool(PtInRgn(Point{SInt16(a.v + h / 2), SInt16(mid)}, rgn)), o >= 2 && o < 7) << o;
    }
    DisposeRgn(rgn);
}

} // namespace
