// Keyboard editing and navigation, replayed from tables of keys with the
// text, selection and modification count expected after each.
#include "wefixture.h"

namespace {

using wetest::Record;

constexpr UInt16 cmd = 0x100, shift = 0x200, opt = 0x800;
constexpr SInt16 left = 28, right = 29, up = 30, down = 31, bs = 8, del = 127;

class Keys : public Record {
protected:
    // A line of 600 holds a hundred characters, so none of the short texts wraps. Multiple undo is
    // needed because some tables undo several actions in a row.
    void SetUp() override {
        Record::SetUp();
        make(600);
        WEFeatureFlag(weFUndo, weBitSet, we);
        WEFeatureFlag(weFMultipleUndo, weBitSet, we);
    }
    // The text, selection and modification count are those expected after the step. An undo step
    // ignores its modifiers.
    struct key {
        SInt16 code;  // 0: undo
        UInt16 modifiers;
        const char* text;
        SInt32 selStart, selEnd, mod;
    };
    // The record is not reset, so a second call in the same test goes on from the text and
    // modification count the first one left. The step numbers in the messages start from 0 in each
    // call.
    void replay(const std::vector<key>& keys) {
        int step = 0;
        for (const key& k : keys) {
            if (k.code == 0)
                EXPECT_EQ(WEUndo(we), noErr);
            else
                EXPECT_EQ(WEKey(k.code, k.modifiers, we), noErr);
            SInt32 s, e;
            WEGetSelection(&s, &e, we);
            EXPECT_EQ(text(), k.text) << "step " << step;
            EXPECT_EQ(s, k.selStart) << "step " << step;
            EXPECT_EQ(e, k.selEnd) << "step " << step;
            EXPECT_EQ(WEGetModCount(we), k.mod) << "step " << step;
            check();
            ++step;
        }
    }
    SInt16 face(SInt32 offset) {
        WERunAttributes a;
        _WEGetExtRunInfo(offset, &a, we);
        return a.runAttrs.tsFace;
    }
};

// Characters typed in a row share one action: the count stays at 1 through x, y and z, and a
// single undo removes all three. Moving the caret leaves the count alone but ends the action.
TEST_F(Keys, TypingGrowsOneAction) {
    settext("ab");
    WESetSelection(1, 1, we);
    replay({{'x', 0, "axb", 2, 2, 1},
            {'y', 0, "axyb", 3, 3, 1},
            {'z', 0, "axyzb", 4, 4, 1},
            {0, 0, "ab", 1, 1, 0},
            {right, 0, "ab", 2, 2, 0},
            {'1', 0, "ab1", 3, 3, 1},
            {left, 0, "ab1", 2, 2, 1},
            {'2', 0, "ab21", 3, 3, 2},  // the caret moved: a new action
            {0, 0, "ab1", 2, 2, 1}});
}

TEST_F(Keys, BackspaceAndForwardDeleteKeepWhatTheyTake) {
    settext("abcdef");
    WEStyle s{};
    s.tsFace = bold;
    // This makes "bc" bold and leaves "d" plain. The three backspaces take all of "bcd", so the
    // undo has to bring back two styles, not just the letters.
    ASSERT_EQ(_WESetStyleRange(1, 3, weDoFace, &s, we), noErr);
    WESetSelection(4, 4, we);
    // The three backspaces form one action, and the forward delete starts a second one. The first
    // undo therefore returns only "e" and the second returns "bcd".
    replay({{bs, 0, "abcef", 3, 3, 1},
            {bs, 0, "abef", 2, 2, 1},
            {bs, 0, "aef", 1, 1, 1},
            {del, 0, "af", 1, 1, 2},
            {0, 0, "aef", 1, 1, 1},
            {0, 0, "abcdef", 4, 4, 0}});
    EXPECT_EQ(face(1), bold);
    EXPECT_EQ(face(2), bold);
    EXPECT_EQ(face(3), 0);
    // Typing then backspacing: the backspace is an action of its own.
    WESetSelection(6, 6, we);
    replay({{'g', 0, "abcdefg", 7, 7, 1}, {bs, 0, "abcdef", 6, 6, 2}, {0, 0, "abcdefg", 7, 7, 1}});
}

// Option-backspace removes from the caret back to the start of the word, here "tw". Command-delete
// removes up to the return but leaves the return itself. Backspace at 0 and delete at the end, 11,
// do nothing, so the count stays at 2.
TEST_F(Keys, WordAndLineDeletion) {
    settext("one two three\rnext");
    WESetSelection(6, 6, we);  // inside "two"
    replay({{bs, opt, "one o three\rnext", 4, 4, 1}});
    WESetSelection(6, 6, we);
    replay({{del, cmd, "one o \rnext", 6, 6, 2}});
    WESetSelection(0, 0, we);
    replay({{bs, 0, "one o \rnext", 0, 0, 2}});
    WESetSelection(11, 11, we);
    replay({{del, 0, "one o \rnext", 11, 11, 2}});
}

TEST_F(Keys, ForwardDeleteOfAReturnKeepsBothRulers) {
    settext("ab\rcd");
    WERuler r = blankruler();
    r.direction = weDirDefault;
    r.alignment = weCenter;
    // Only the second paragraph, which starts at 3, is centred. Deleting the return joins it to
    // the first, so undo must restore a ruler along with the character.
    ASSERT_EQ(_WESetRulerRange(3, 3, weDoAllRuler, &r, we), noErr);
    WESetSelection(2, 2, we);
    replay({{del, 0, "abcd", 2, 2, 1}, {0, 0, "ab\rcd", 2, 2, 0}});
    WEParaInfo p;
    _WEGetExtParaInfo(4, &p, we);
    EXPECT_EQ(p.paraRuler.alignment, weCenter);
    _WEGetExtParaInfo(0, &p, we);
    EXPECT_EQ(p.paraRuler.alignment, 0);
}

TEST_F(Keys, ReadOnlyMovesOnly) {
    settext("abc");
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    WESetSelection(1, 1, we);
    // A key that would change a read-only text is ignored and still returns noErr.
    EXPECT_EQ(WEKey('x', 0, we), noErr);
    replay({{'x', 0, "abc", 1, 1, 0}, {right, 0, "abc", 2, 2, 0}, {bs, 0, "abc", 2, 2, 0}});
}

TEST_F(Keys, Arrows) {
    struct row {
        const char* text;
        SInt32 selStart, selEnd;
        SInt16 key;
        UInt16 modifiers;
        SInt32 expStart, expEnd;
    };
    // A plain arrow on a range collapses it to the edge on its side, so 5 to 9 with left gives 5.
    // With shift the free end moves instead, giving 5 to 8. Up and down keep the column: 5 in
    // "abc\rdef" is column 1, so up leads to 1.
    const row rows[] = {
        {"one  two", 0, 0, left, 0, 0, 0},
        {"one  two", 8, 8, right, 0, 8, 8},
        {"one  two", 5, 5, left, opt, 0, 0},  // the blanks are a word of their own
        {"one  two", 6, 6, left, opt, 5, 5},
        {"one  two", 0, 0, right, opt, 3, 3},
        {"one  two", 3, 3, right, opt, 8, 8},
        {"one  two", 8, 8, right, opt, 8, 8},  // a word move that does not move stops
        {"   ", 3, 3, left, opt, 0, 0},
        {"   ", 0, 0, right, opt, 3, 3},
        {"abcdefghij", 5, 9, left, 0, 5, 5},
        {"abcdefghij", 5, 9, down, opt, 9, 9},
        {"abcdefghij", 5, 9, left, opt | cmd, 5, 5},
        {"abcdefghij", 5, 9, left, shift, 5, 8},
        {"abcdefghij", 5, 5, left, shift, 4, 5},
        {"abcdefghij", 4, 4, right, cmd, 10, 10},
        {"abcdefghij", 4, 4, left, cmd, 0, 0},
        {"abc\rdef", 5, 5, up, cmd, 0, 0},
        {"abc\rdef", 1, 1, down, cmd, 7, 7},
        {"abc\rdef", 1, 1, up, 0, 0, 0},
        {"abc\rdef", 5, 5, down, 0, 7, 7},
        {"abc\rdef", 5, 5, up, 0, 1, 1},
        {"abc\rdef", 1, 1, down, 0, 5, 5},
        {"abc\rdef", 1, 1, right, cmd, 3, 3},
    };
    for (const row& r : rows) {
        settext(r.text);
        WESetSelection(r.selStart, r.selEnd, we);
        EXPECT_EQ(WEKey(r.key, r.modifiers, we), noErr);
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        EXPECT_EQ(s, r.expStart) << r.text << " " << r.selStart << " key " << r.key << " mods " << r.modifiers;
        EXPECT_EQ(e, r.expEnd) << r.text << " " << r.selStart << " key " << r.key << " mods " << r.modifiers;
    }
    // Shift-left at a caret sets the anchor at the end; shift-right comes back.
    settext("abcdefghij");
    WESetSelection(5, 5, we);
    EXPECT_EQ(WEKey(left, shift, we), noErr);
    // The selection is now 4 to 5 with its fixed end at 5, so shift-right moves the start back to
    // 5. With the anchor at the start it would grow to 4 to 6.
    EXPECT_TRUE(werec(we)->flags & weFAnchorAtEnd);
    EXPECT_EQ(WEKey(right, shift, we), noErr);
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(e, 5);
}

// The first line holds "aaaa bbbb " and ends at 10, so the caret stops at 9, before the blank. The
// last line has no blank after it, so there the caret goes to the end of the text, 19.
TEST_F(Keys, CommandRightOnAWrappedLineStopsBeforeTheBlank) {
    make(60);  // ten characters a line
    WEFeatureFlag(weFUndo, weBitSet, we);
    settext("aaaa bbbb cccc dddd");
    WESetSelection(1, 1, we);
    EXPECT_EQ(WEKey(right, cmd, we), noErr);
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 9);
    WESetSelection(16, 16, we);
    EXPECT_EQ(WEKey(right, cmd, we), noErr);
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 19);
}

TEST_F(Keys, PageDown) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line\r";
    settext(lines);
    const SInt32 h = height();
    LongRect view{0, 0, 10 * h, 320};
    WESetViewRect(&view, we);
    WESetSelection(0, 0, we);
    EXPECT_EQ(WEKey(down, opt, we), noErr);
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(WEOffsetToLine(s, we), 9);  // the last fully visible line
    EXPECT_EQ(WEKey(down, opt, we), noErr);
    WEGetSelection(&s, &e, we);
    EXPECT_GT(WEOffsetToLine(s, we), 9);
}

} // namespace

namespace {

class Case : public wetest::Record {};

TEST_F(Case, ChangesInPlaceAndUndoes) {
    WEFeatureFlag(weFUndo, weBitSet, we);
    settext("Hello \x8A World");  // a with diaeresis
    // The range ends after the "W", so "orld" must stay in lower case.
    WESetSelection(0, 9, we);
    ASSERT_EQ(WEChangeCase(1, we), noErr);
    EXPECT_EQ(text(), "HELLO \x80 World");
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKCaseChange);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "Hello \x8A World");
    WESetSelection(3, 3, we);
    // With only a caret there is no text to change, yet the action is recorded and the count rises
    // from 0 to 1.
    ASSERT_EQ(WEChangeCase(0, we), noErr);  // records, changes nothing
    EXPECT_EQ(WEGetModCount(we), 1);
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    // Unlike a key typed into a read-only text, this call reports an error.
    EXPECT_EQ(WEChangeCase(0, we), weReadOnlyErr);
}

TEST_F(Case, RulerWithACaretChangesItsParagraph) {
    WEFeatureFlag(weFUndo, weBitSet, we);
    settext("ab\rcd\ref");
    WESetSelection(4, 4, we);
    ASSERT_EQ(WESetAlignment(weFlushRight, we), noErr);
    WEParaInfo p;
    // These offsets are the starts of the three paragraphs. The caret at 4 lies inside the second,
    // and only that one may change, as a whole.
    for (SInt32 at : {0, 3, 6}) {
        _WEGetExtParaInfo(at, &p, we);
        EXPECT_EQ(p.paraRuler.alignment, at == 3 ? weFlushRight : 0) << at;
    }
    ASSERT_EQ(WEUndo(we), noErr);
    _WEGetExtParaInfo(3, &p, we);
    EXPECT_EQ(p.paraRuler.alignment, 0);
}

} // namespace
