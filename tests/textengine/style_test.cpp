// WESetStyle: faces toggled and added over a selection, the typing style of
// an empty one, mono-styled records, read-only refusal, and fonts set by
// script when several scripts are installed.
#include "wefixture.h"

namespace {

constexpr SInt16 times = 20;   // a font of script 2 in the layer below
constexpr SInt16 geneva = 3;   // Roman

class Style : public wetest::Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
        settext("abcdef");
        // Undo has to be on for the rows that ask for the last action, and for the mono-styled
        // test, where a refused undo would otherwise prove nothing.
        WEFeatureFlag(weFUndo, weBitSet, we);
    }
    // Acts on the current selection, so callers select first. The other fields stay zero, and mode
    // must name only the face or those zeros would be applied too.
    OSErr setface(UInt32 mode, UInt8 face) {
        TextStyle s{};
        s.tsFace = face;
        return WESetStyle(mode, &s, we);
    }
    // The faces of the characters, one a character.
    std::vector<int> faces() {
        std::vector<int> out;
        // Empty text gives an empty vector, so a test of empty text has to read the run itself.
        for (SInt32 i = 0; i < WEGetTextLength(we); ++i) {
            WERunInfo run;
            WEGetRunInfo(i, &run, we);
            out.push_back(run.runStyle.tsFace);
        }
        return out;
    }
};

TEST_F(Style, FacesOverASelection) {
    struct row {
        const char* name;
        SInt32 start, end;
        UInt32 mode;
        UInt8 face;
        std::vector<int> after;
    };
    // The first three characters are bold (1) before each row; 2 is italic.
    const row rows[] = {
        {"toggle over bold text removes it", 0, 3, weDoFace | weDoToggleFace, 1, {0, 0, 0, 0, 0, 0}},
        {"toggle over half-bold text adds it", 0, 6, weDoFace | weDoToggleFace, 1, {1, 1, 1, 1, 1, 1}},
        {"italic adds to bold", 0, 6, weDoFace, 2, {3, 3, 3, 2, 2, 2}},
        {"italic replaces bold", 0, 6, weDoFace | weDoReplaceFace, 2, {2, 2, 2, 2, 2, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        settext("abcdef");
        WESetSelection(0, 6, we);
        // Replacing with 0 over the whole text clears whatever the row before left, and only then
        // are the first three characters made bold. Each row thus starts from 1, 1, 1, 0, 0, 0.
        ASSERT_EQ(setface(weDoFace | weDoReplaceFace, 0), noErr);
        WESetSelection(0, 3, we);
        ASSERT_EQ(setface(weDoFace | weDoReplaceFace, 1), noErr);
        WESetSelection(r.start, r.end, we);
        ASSERT_EQ(setface(r.mode, r.face), noErr);
        // Faces are bits: adding italic (2) to bold (1) gives 3 on the first three characters and
        // 2 on the rest. A toggle removes the face only when the whole selection has it, so the
        // half-bold row turns bold throughout.
        EXPECT_EQ(faces(), r.after);
        check();
        Boolean redo;
        EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKSetStyle);
    }
}

TEST_F(Style, EmptySelectionSetsTheTypingStyle) {
    WESetSelection(3, 3, we);
    ASSERT_EQ(setface(weDoFace, 1), noErr);
    // With nothing selected no character changes; the face waits for the next key, and the "x"
    // typed at 3 is the only bold one.
    EXPECT_EQ(faces(), std::vector<int>(6, 0));
    EXPECT_EQ(WEKey('x', 0, we), noErr);
    EXPECT_EQ(faces(), (std::vector<int>{0, 0, 0, 1, 0, 0, 0}));
    // Moving the caret reads the typing style from the text again.
    ASSERT_EQ(setface(weDoFace, 1), noErr);
    WESetSelection(1, 1, we);
    EXPECT_EQ(WEKey('y', 0, we), noErr);
    EXPECT_EQ(faces()[1], 0);

    settext("");
    ASSERT_EQ(setface(weDoFace, 1), noErr);
    WERunInfo run;
    WEGetRunInfo(0, &run, we);
    EXPECT_EQ(run.runStyle.tsFace, 1);  // the single run of the empty text
}

TEST_F(Style, MonoStyledRestylesEverythingWithoutUndo) {
    WEFeatureFlag(weFMonoStyled, weBitSet, we);
    WESetSelection(1, 2, we);
    ASSERT_EQ(setface(weDoFace, 1), noErr);
    // Only the second character is selected, but a mono-styled record has one style for the whole
    // text, so all six change.
    EXPECT_EQ(faces(), std::vector<int>(6, 1));
    EXPECT_EQ(WEUndo(we), weCantUndoErr);
}

TEST_F(Style, ReadOnlyRefuses) {
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    // An end of 0 makes the selection empty, which would otherwise set the typing style; that path
    // must refuse as well as the restyling of real text.
    for (SInt32 end : {0, 3}) {
        WESetSelection(0, end, we);
        EXPECT_EQ(setface(weDoFace, 1), weReadOnlyErr);
    }
    EXPECT_EQ(faces(), std::vector<int>(6, 0));
    // A refused call must not count as a modification either.
    EXPECT_EQ(WEGetModCount(we), 0);
}

ScriptCode fonttoscript(SInt16 font) { return font == times ? 2 : 0; }
// With no right-to-left or two-byte script and runs shown in text order, the mapping from font to
// script is the only thing this layer changes.
bool nortl(ScriptCode) { return false; }
bool single(ScriptCode) { return false; }
SInt16 bytetype(const UInt8*, SInt32, ScriptCode) { return smSingleByte; }
void inorder(SInt32 n, bool, const UInt8*, SInt32* order) {
    for (SInt32 i = 0; i < n; ++i) order[i] = i;
}

class SmartFont : public Style {
protected:
    // Style::SetUp makes the record and sets its text, so the layer has to be installed before it.
    void SetUp() override {
        wesetscriptlayer(&layer);
        Style::SetUp();
    }
    // The layer is a member of the fixture and dies with it. Clearing the global pointer here,
    // after the record is torn down, keeps the engine from holding a dangling address.
    void TearDown() override {
        Style::TearDown();
        wesetscriptlayer(nullptr);
    }
    std::vector<int> fonts() {
        std::vector<int> out;
        for (SInt32 i = 0; i < WEGetTextLength(we); ++i) {
            WERunInfo run;
            WEGetRunInfo(i, &run, we);
            out.push_back(run.runStyle.tsFont);
        }
        return out;
    }
    wescriptlayer layer{2, &fonttoscript, &nortl, &single, &bytetype, &inorder, 0, false};
};

// Each row sets Geneva over the whole text. Plain weDoFont changes all seven characters. With 0x80
// the three in the script 2 font keep it, and with 0x180 only index 3, the byte 0xE9, keeps it
// while the ASCII "c" and "d" beside it change.
TEST_F(SmartFont, OnlyTextOfTheFontsScript) {
    const int t = times, g = geneva;
    struct row {
        UInt32 mode;
        std::vector<int> after;
    };
    // "ab" Roman, "c\xE9d" in a font of script 2, "ef" Roman.
    const row rows[] = {
        {weDoFont, {g, g, g, g, g, g, g}},
        {weDoFont | 0x80, {g, g, t, t, t, g, g}},
        {weDoFont | 0x180, {g, g, g, t, g, g, g}},
    };
    for (const row& r : rows) {
        // The literal is split because "d", "e" and "f" are hex digits and would be read as part
        // of the \xE9 escape.
        settext("abc\xE9" "def");
        WEStyle st = westyles(werec(we))[0].style;
        st.tsFont = times;
        // Sets the range directly, without a selection, so that 2 to 5 are in Times before the
        // call under test.
        ASSERT_EQ(_WESetStyleRange(2, 5, weDoFont, &st, we), noErr);
        WESetSelection(0, 7, we);
        TextStyle s{};
        s.tsFont = geneva;
        ASSERT_EQ(WESetStyle(r.mode, &s, we), noErr);
        EXPECT_EQ(fonts(), r.after) << r.mode;
        check();
    }
}

} // namespace
