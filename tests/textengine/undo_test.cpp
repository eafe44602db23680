// Undo and redo: actions kept before each change, single and multiple
// levels, sequences, the modification count and the private scraps.
#include "storage/records.h"
#include "wefixture.h"

namespace {

using wetest::Record;

// One style run cut down to the offset where it starts and its face, the two things the tests
// compare. The defaulted equality lets EXPECT_EQ compare whole vectors of runs.
struct run {
    SInt32 start;
    UInt8 face;
    bool operator==(const run&) const = default;
};

// Undo is switched on after the base fixture has made the record. This gives a single level; tests
// that step back through several actions also set weFMultipleUndo before they fill the text.
class Undo : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        WEFeatureFlag(weFUndo, weBitSet, we);
    }
    // Walks the record's run table by index, so neighbouring runs that should have been joined
    // show up as extra entries. Bold over 1 to 3 of six plain characters reads as {0, 0}, {1,
    // bold_}, {3, 0}.
    std::vector<run> runs() {
        std::vector<run> out;
        WERec* r = werec(we);
        for (SInt32 i = 0; i < r->nRuns; ++i) {
            WERunAttributes a;
            _WEGetIndStyle(i, &a, we);
            out.push_back({a.runStart, a.runAttrs.tsFace});
        }
        return out;
    }
    // Selects the range and types over it.
    void put(SInt32 start, SInt32 end, const std::string& s) {
        // The selection is set to the same range that is replaced, because undo brings back the
        // selection that stood before the change. After put(0, 1, "X") an undo must select 0 to 1
        // again.
        WESetSelection(start, end, we);
        ASSERT_EQ(WEPut(start, end, s.data(), SInt32(s.size()), 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        check();
    }
    // WESetStyle works on the selection, so the range is selected first. The selection stays on it
    // afterwards, and the change counts as one undoable action.
    void bold(SInt32 start, SInt32 end) {
        WESetSelection(start, end, we);
        TextStyle ts{};
        ts.tsFace = bold_;
        EXPECT_EQ(WESetStyle(weDoFace, &ts, we), noErr);
        check();
    }
    // Checks the three things an undo or redo must bring back together: the text, the selection
    // and the modification count. check() from the base fixture runs last.
    void expect(const std::string& t, SInt32 selStart, SInt32 selEnd, SInt32 mod) {
        EXPECT_EQ(text(), t);
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        EXPECT_EQ(s, selStart);
        EXPECT_EQ(e, selEnd);
        EXPECT_EQ(WEGetModCount(we), mod);
        check();
    }
    static constexpr UInt8 bold_ = 1;
};

TEST_F(Undo, SingleLevelAlternatesUndoAndRedo) {
    // Filling the text leaves the modification count at 0, so the put alone makes it 1. The caret
    // ends behind the five new characters: 6 + 5 = 11.
    settext("hello ");
    put(6, 6, "world");
    expect("hello world", 11, 11, 1);
    struct step {
        const char* text;
        SInt32 mod;
        SInt16 kind;
        bool redo;
    };
    // With one level, WEUndo called again takes back its own undo, so the text and the count swing
    // between two states: 1, 0, 1, 0. The redo flag tells what the next call would do, hence true
    // whenever "world" is out.
    const step steps[] = {{"hello ", 0, weAKUnspecified, true},
                          {"hello world", 1, weAKUnspecified, false},
                          {"hello ", 0, weAKUnspecified, true}};
    for (const step& s : steps) {
        ASSERT_EQ(WEUndo(we), noErr);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(WEGetModCount(we), s.mod);
        Boolean redo = false;
        EXPECT_EQ(WEGetUndoInfo(&redo, we), s.kind);
        EXPECT_EQ(bool(redo), s.redo);
        check();
    }
}

TEST_F(Undo, MultipleUndoInReverseOrderAndNewEditDropsRedo) {
    WEFeatureFlag(weFMultipleUndo, weBitSet, we);
    settext("abc");
    // Three actions follow: "abc" becomes "abcd", then "Xbcd", and the deletion of 1 to 2 leaves
    // "Xcd" with a count of 3.
    put(3, 3, "d");
    put(0, 1, "X");
    WESetSelection(1, 2, we);
    ASSERT_EQ(WEDelete(we), noErr);
    expect("Xcd", 1, 1, 3);
    // Positive indexes count back from the latest action: 1 is the deletion, 2 the "X", 3 the "d".
    // Index 4 is past the oldest and gives 0 rather than an error.
    EXPECT_EQ(WEGetIndUndoInfo(1, we), weAKClear);
    EXPECT_EQ(WEGetIndUndoInfo(2, we), weAKUnspecified);
    EXPECT_EQ(WEGetIndUndoInfo(4, we), 0);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("Xbcd", 1, 2, 2);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("abcd", 0, 1, 1);
    // Negative indexes count forward through the undone actions in the order they would be redone:
    // -1 is the "X", undone last, and -2 the deletion.
    EXPECT_EQ(WEGetIndUndoInfo(-1, we), weAKUnspecified);
    EXPECT_EQ(WEGetIndUndoInfo(-2, we), weAKClear);
    ASSERT_EQ(WERedo(we), noErr);  // the selection before the undo
    expect("Xbcd", 1, 2, 2);
    // The deletion is still waiting to be redone here. A new edit must drop it, since its offsets
    // belong to a text that no longer follows. That leaves "!", "X" and "d", so three undos reach
    // "abc" and a fourth finds nothing.
    put(4, 4, "!");
    EXPECT_EQ(WERedo(we), weCantUndoErr);
    ASSERT_EQ(WEUndo(we), noErr);
    ASSERT_EQ(WEUndo(we), noErr);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("abc", 3, 3, 0);
    EXPECT_EQ(WEUndo(we), weCantUndoErr);
}

TEST_F(Undo, ClearRestoresTextStylesAndSelection) {
    settext("abcdef");
    bold(1, 3);
    // Making text bold was itself a change. The reset puts the count back to 0, so that the
    // deletion alone brings it to 1.
    WEResetModCount(we);
    ASSERT_EQ(runs(), (std::vector<run>{{0, 0}, {1, bold_}, {3, 0}}));
    // The deleted range starts in plain text, covers the whole bold run and ends in plain text, so
    // undo has to rebuild both run boundaries, at 1 and at 3, and not the characters alone.
    WESetSelection(0, 4, we);
    ASSERT_EQ(WEDelete(we), noErr);
    expect("ef", 0, 0, 1);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("abcdef", 0, 4, 0);
    EXPECT_EQ(runs(), (std::vector<run>{{0, 0}, {1, bold_}, {3, 0}}));
    ASSERT_EQ(WEUndo(we), noErr);  // single level: redoes
    expect("ef", 0, 0, 1);
    EXPECT_EQ(runs(), (std::vector<run>{{0, 0}}));
}

TEST_F(Undo, StyleChangeUndoes) {
    settext("abcdef");
    bold(2, 5);
    // The kind can be asked for without the redo flag by passing a null pointer.
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKSetStyle);
    EXPECT_EQ(WEGetModCount(we), 1);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(runs(), (std::vector<run>{{0, 0}}));
    EXPECT_EQ(WEGetModCount(we), 0);
    // WERedo works with a single level too; there WEUndo is not the only way forward again.
    ASSERT_EQ(WERedo(we), noErr);
    EXPECT_EQ(runs(), (std::vector<run>{{0, 0}, {2, bold_}, {5, 0}}));
    check();
}

TEST_F(Undo, RulerChangeUndoes) {
    settext("ab\rcd");
    // The alignment goes to the paragraph that holds the caret, the first one, which is also the
    // one read back at offset 0.
    WESetSelection(0, 0, we);
    ASSERT_EQ(WESetAlignment(weCenter, we), noErr);
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKSetRuler);
    WEParaInfo p;
    _WEGetExtParaInfo(0, &p, we);
    EXPECT_EQ(p.paraRuler.alignment, weCenter);
    ASSERT_EQ(WEUndo(we), noErr);
    _WEGetExtParaInfo(0, &p, we);
    EXPECT_EQ(p.paraRuler.alignment, 0);
    check();
}

TEST_F(Undo, SequenceUndoesAsOne) {
    WEFeatureFlag(weFMultipleUndo, weBitSet, we);
    settext("one two");
    put(7, 7, "!");
    ASSERT_EQ(WEBeginAction(we), noErr);
    // One sequence can be open at a time. The refused second call leaves the first open, so the
    // edits below still join it.
    EXPECT_EQ(WEBeginAction(we), weActionOpenErr);
    WESetSelection(0, 4, we);
    ASSERT_EQ(WEDelete(we), noErr);
    // Deleting 0 to 4 of "one two!" leaves "two!", and the put at 3 makes "two three!" with the
    // caret at 3 + 6 = 9.
    put(3, 3, " three");
    EXPECT_EQ(WEUndo(we), weActionOpenErr);
    EXPECT_EQ(WERedo(we), weActionOpenErr);
    // An action kind of 0 is refused and the sequence stays open; otherwise the next WEEndAction
    // could not succeed.
    EXPECT_EQ(WEEndAction(0, we), paramErr);
    ASSERT_EQ(WEEndAction(weAKDrag, we), noErr);
    EXPECT_EQ(WEEndAction(weAKDrag, we), weActionOpenErr);
    // Changes inside a sequence are counted singly: one put before it and two changes in it make
    // 3. One undo then takes off both, back to 1, and restores the selection 0 to 4 that stood
    // before the sequence's first change.
    expect("two three!", 9, 9, 3);
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKDrag);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("one two!", 0, 4, 1);
    Boolean redo = false;
    EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKDrag);
    EXPECT_TRUE(redo);
    ASSERT_EQ(WERedo(we), noErr);
    expect("two three!", 9, 9, 3);
    ASSERT_EQ(WEUndo(we), noErr);
    ASSERT_EQ(WEUndo(we), noErr);
    expect("one two", 7, 7, 0);
}

TEST_F(Undo, ResetAndNoUndo) {
    settext("abc");
    put(0, 0, "x");
    // The reset clears the kept actions along with the count, so the "x" can no longer be undone.
    WEResetModCount(we);
    EXPECT_EQ(WEGetModCount(we), 0);
    EXPECT_EQ(WEUndo(we), weCantUndoErr);
    // With undo off a change is still counted, but no action is kept for it.
    WEFeatureFlag(weFUndo, weBitClear, we);
    put(0, 0, "y");
    EXPECT_EQ(WEGetModCount(we), 1);
    EXPECT_EQ(WEUndo(we), weCantUndoErr);
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), 0);
}

TEST_F(Undo, ReadOnlyRefusesAndKeepsTheAction) {
    settext("abc");
    put(0, 0, "x");
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    EXPECT_EQ(WEUndo(we), weReadOnlyErr);
    EXPECT_EQ(text(), "xabc");
}

TEST_F(Undo, PrivateStyleScrapPrependAndAppend) {
    settext("abcdef");
    bold(2, 4);
    Handle scrap;
    ASSERT_EQ(_WEBuildPrivateStyleScrap(1, 5, &scrap, we), noErr);
    // Reads the scrap as a 4-byte count followed by 44-byte entries. The size is checked against
    // the count on each call, so an entry added without growing the handle, or the reverse, fails
    // here.
    auto offsets = [&] {
        std::vector<run> out;
        const SInt32 n = loadrec<SInt32>(derefread(scrap));
        EXPECT_EQ(GetHandleSize(scrap), 4 + n * 44);
        for (SInt32 i = 0; i < n; ++i) {
            const auto e = loadrec<WEPrivateStyle>(derefread(scrap) + 4 + 44 * i);
            out.push_back({e.offset, e.value.tsFace});
        }
        return out;
    };
    // Offsets are relative to the start of the range: bold at 2 to 4 of the text becomes 1 to 3 in
    // a scrap that begins at 1.
    EXPECT_EQ(offsets(), (std::vector<run>{{0, 0}, {1, bold_}, {3, 0}}));
    // A run holds an index into the style table, not the style itself; the first run's entry is
    // the plain style.
    WEStyle plain = westyles(werec(we))[westyleruns(werec(we))[0].runIndex].style;
    WEStyle heavy = plain;
    heavy.tsFace = bold_;
    // The first entry keeps offset 0 and covers the two added characters, while the later ones
    // move by 2: 1 to 3 and 3 to 5.
    ASSERT_EQ(_WEPrependStyleToPrivateStyleScrap(scrap, &plain, 2), noErr);  // same as the first: no entry
    EXPECT_EQ(offsets(), (std::vector<run>{{0, 0}, {3, bold_}, {5, 0}}));
    // A different style needs an entry of its own at 0, and the old ones all move by 1: 0, 3, 5
    // become 1, 4, 6.
    ASSERT_EQ(_WEPrependStyleToPrivateStyleScrap(scrap, &heavy, 1), noErr);
    EXPECT_EQ(offsets(), (std::vector<run>{{0, bold_}, {1, 0}, {4, bold_}, {6, 0}}));
    ASSERT_EQ(_WEAppendStyleToPrivateStyleScrap(scrap, &plain, 9), noErr);  // same as the last
    ASSERT_EQ(_WEAppendStyleToPrivateStyleScrap(scrap, &heavy, 9), noErr);
    EXPECT_EQ(offsets().back(), (run{9, bold_}));
    EXPECT_EQ(offsets().size(), 5u);
    DisposeHandle(scrap);
}

TEST_F(Undo, TypingActionKindFollowsTheCaret) {
    settext("ab");
    WESetSelection(2, 2, we);
    // The action is recorded before the character goes in, while the state to return to still
    // exists.
    _WEModify(2, 2, 1, weAKTyping, weSaveAll, we);
    ASSERT_EQ(_WEInsertText(2, "c", 1, we), noErr);
    WERec* r = werec(we);
    // The caret is placed by hand behind the inserted character, at 2 + 1 = 3, because the typing
    // kind depends on the caret standing where the action ends.
    r->selStart = r->selEnd = 3;
    EXPECT_EQ(_WEGetTypingActionKind(we), weAKTyping);
    _WEAdjustUndoRange(1, we);
    EXPECT_FALSE(WEIsTyping(we));  // the caret is no longer at the end of the action
    _WEAdjustUndoRange(-1, we);
    EXPECT_TRUE(WEIsTyping(we));
    ASSERT_EQ(WECalText(we), noErr);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "ab");
}

} // namespace

namespace {

// Built on the plain record fixture, so the test sets the undo flag itself.
class UndoMemory : public wetest::Record {};

// A sequence that cannot be made leaves no sequence open.
TEST_F(UndoMemory, BeginActionThatFailsClosesAgain) {
    WEFeatureFlag(weFUndo, weBitSet, we);
    settext("abc");
    // Limiting memory to what is already in use makes the next allocation fail. The limit is
    // lifted right after the call, before the checks and the calls that must succeed.
    SetMemoryLimitForTesting(MemoryInUse());
    const OSErr err = WEBeginAction(we);
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(err, memFullErr);
    // If the flag stayed set, every later WEBeginAction would answer weActionOpenErr and undo
    // would be refused too.
    EXPECT_FALSE(werec(we)->flags & weFActionOpen);
    EXPECT_EQ(WEEndAction(weAKDrag, we), weActionOpenErr);
    EXPECT_EQ(WEBeginAction(we), noErr);
    EXPECT_EQ(WEEndAction(weAKDrag, we), noErr);
}

} // namespace
