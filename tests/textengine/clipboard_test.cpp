// Cut, copy and paste through the scrap, with the byte-order converters
// registered as at start-up.
#include "platform/scrap.h"
#include "storage/resbyteorder.h"
#include "wefixture.h"

namespace {

using wetest::Record;

// Runs copy, cut and paste against the current scrap, then checks the text, its styles and the
// undo state. Some tests copy from the record and paste back; others put chosen flavors on the
// scrap by hand to see which one a paste takes. The scrap outlives a single step, so a test clears
// it before laying out its own flavors.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

class Clipboard : public Record {
protected:
    // The converters have to be in place before any flavor is read back in host order. Clearing
    // the scrap keeps one test's flavors out of the next.
    void SetUp() override {
        Record::SetUp();
        registerflavorconverters();
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        WEFeatureFlag(weFUndo, weBitSet, we);
    }
    // The count goes in as the room in the array, 16, and comes back as the number of flavors.
    // They stay in scrap order, so comparisons check the order too.
    std::vector<FourCharCode> flavors() {
        ScrapRef s;
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
        UInt32 n = 16;
        ScrapFlavorInfo info[16];
        EXPECT_EQ(GetScrapFlavorInfoList(s, &n, info), noErr);
        std::vector<FourCharCode> out;
        for (UInt32 i = 0; i < n; ++i) out.push_back(info[i].flavorType);
        return out;
    }
    SInt16 face(SInt32 offset, WEReference r) {
        WERunAttributes a;
        _WEGetExtRunInfo(offset, &a, r);
        return a.runAttrs.tsFace;
    }
};

TEST_F(Clipboard, CopyPutsTheEngineFlavorsAndPasteTakesThemBack) {
    settext("plain bold tail");
    WEStyle s{};
    s.tsFace = bold;
    ASSERT_EQ(_WESetStyleRange(6, 10, weDoFace, &s, we), noErr);
    // The selection "n bold t" begins and ends outside the bold word, so the copy holds three
    // runs: plain, bold, plain.
    WESetSelection(4, 12, we);
    ASSERT_EQ(WECopy(we), noErr);
    EXPECT_EQ(flavors(), (std::vector<FourCharCode>{tag("TEXT"), tag("styl"), tag("FISH"), tag("WEpf"), tag("WEru"),
                                                    tag("WEcf"), tag("WEst"), tag("SOUP")}));
    // 'WEcf' lies big-endian on the scrap and comes back in host order.
    Handle cf;
    ASSERT_EQ(_WEGetScrapHandle(tag("WEcf"), 0, &cf), noErr);
    ASSERT_EQ(GetHandleSize(cf), 24);
    // Read without the byte swap on a little-endian machine, this 2 would be 0x02000000.
    EXPECT_EQ(derefas<SInt32>(cf)[2], 2);
    DisposeHandle(cf);

    WESetSelection(15, 15, we);
    ASSERT_EQ(WEPaste(we), noErr);
    EXPECT_EQ(text(), "plain bold tailn bold t");
    // Pasted at 15, the copy keeps its runs: "bold" fills 17 to 20, and 21 is the plain space
    // after it.
    EXPECT_EQ(face(17, we), bold);
    EXPECT_EQ(face(21, we), 0);
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKPaste);
    check();
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "plain bold tail");
}

TEST_F(Clipboard, CutAndEmptyCases) {
    settext("one two");
    WESetSelection(3, 3, we);
    // A caret selects nothing, so the cut is refused.
    EXPECT_EQ(WECut(we), weEmptySelectionErr);
    WESetSelection(0, 4, we);
    ASSERT_EQ(WECut(we), noErr);
    EXPECT_EQ(text(), "two");
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKCut);
    EXPECT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_FALSE(WECanPaste(we));
    // A paste that finds nothing must leave the undo state alone, as the next undo has to reach
    // the cut.
    EXPECT_EQ(WEPaste(we), -102);
    ASSERT_EQ(WEUndo(we), noErr);  // undoes the cut
    EXPECT_EQ(text(), "one two");
    EXPECT_EQ(WEPasteTextMinusIndenting(we), -102);
    EXPECT_EQ(text(), "one two");
}

TEST_F(Clipboard, MonoStyledCopiesTextOnly) {
    settext("abc");
    WEFeatureFlag(weFMonoStyled, weBitSet, we);
    WESetSelection(0, 2, we);
    ASSERT_EQ(WECopy(we), noErr);
    EXPECT_EQ(flavors(), std::vector<FourCharCode>{tag("TEXT")});
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    // The scrap still holds text here, so it is the read-only flag that stops the paste.
    EXPECT_EQ(WEPaste(we), weReadOnlyErr);
    EXPECT_FALSE(WECanPaste(we));
}

TEST_F(Clipboard, UnicodePasteWhenPreferred) {
    settext("ab");
    ScrapRef s;
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    // The two flavors hold different letters, so the result shows which one was pasted.
    EXPECT_EQ(PutScrapFlavor(s, tag("TEXT"), 0, 1, "T"), noErr);
    // The leading 0xFEFF is a byte-order mark; only the 'U' reaches the text.
    const char16_t u[] = {0xFEFF, u'U'};
    EXPECT_EQ(PutScrapFlavor(s, tag("utxt"), 0, sizeof u, u), noErr);
    WESetSelection(1, 1, we);
    WESetPreferUTXTFlag(1);
    ASSERT_EQ(WEPaste(we), noErr);
    EXPECT_EQ(text(), "aUb");
    ASSERT_EQ(WEPaste(we), noErr);  // the flag lasts one paste
    EXPECT_EQ(text(), "aUTb");
}

// Text of no style whose 'TEXT' lost characters that its Unicode text holds
// (as another program's text arrives) is pasted from the Unicode text, as
// runs of the encodings that hold them; text with its styles, or whose
// Unicode text holds nothing more, is pasted from its 'TEXT'.
TEST_F(Clipboard, PlainTextPastesWhatItsUnicodeTextHolds) {
    // In the Greek row the 'TEXT' has only question marks, and the paste gives "ab" in font 23.
    // With styles the same Unicode text is passed over and the letters stay in Courier. In the
    // last row no font holds the second character, so its question mark stays.
    const struct {
        const char* what;
        const char* text;
        std::u16string unicode;
        bool styled;
        const char* pasted;
        SInt16 font;  // of the pasted text's second character
    } cases[] = {
        {"Greek", "??", u"\u03B1\u03B2", false, "ab", 23},
        {"Greek with styles", "ab", u"\u03B1\u03B2", true, "ab", wetest::courier},
        {"what no font holds", "x?", u"x\u4E2D", false, "x?", wetest::courier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settext("");
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        ScrapRef s;
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
        EXPECT_EQ(PutScrapFlavor(s, tag("TEXT"), 0, Size(std::strlen(c.text)), c.text), noErr);
        if (c.styled) {
            // One run in the record's own style.
            UInt8 styl[22];
            const UInt16 count = 1;
            const ScrpSTElement e{0, 12, 10, wetest::courier, 0, 0, 10, {0, 0, 0}};
            std::memcpy(styl, &count, 2);
            std::memcpy(styl + 2, &e, sizeof e);
            EXPECT_EQ(PutScrapFlavor(s, tag("styl"), 0, sizeof styl, styl), noErr);
        }
        // The scrap wants bytes, two for each UTF-16 unit.
        EXPECT_EQ(PutScrapFlavor(s, tag("utxt"), 0, Size(c.unicode.size() * 2), c.unicode.data()), noErr);
        ASSERT_EQ(WEPaste(we), noErr);
        EXPECT_EQ(text(), c.pasted);
        WERunAttributes run;
        _WEGetExtRunInfo(1, &run, we);
        EXPECT_EQ(run.runAttrs.tsFont, c.font);
    }
}

TEST_F(Clipboard, PasteMinusIndenting) {
    struct row {
        const char* before;
        SInt32 caret;
        const char* clip;
        const char* after;
    };
    // In the first row the spaces and tabs that open each line go, while the tab inside the quotes
    // stays.
    const row rows[] = {
        {"x", 1, "  put 1\r\t\tput \"\ta\"\r", "xput 1\rput \"\ta\"\r"},
        {"\"x", 2, "  a\tb\r", "\"x  a b\r"},  // inside a quote: lines kept, tabs outside quotes become spaces
    };
    for (const row& r : rows) {
        settext(r.before);
        ScrapRef s;
        // Each row needs an empty scrap, or the flavor of the row before would still be there.
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
        EXPECT_EQ(PutScrapFlavor(s, tag("TEXT"), 0, Size(std::strlen(r.clip)), r.clip), noErr);
        WESetSelection(r.caret, r.caret, we);
        ASSERT_EQ(WEPasteTextMinusIndenting(we), noErr);
        EXPECT_EQ(text(), r.after);
    }
}

} // namespace

namespace {

// The styled range is written out as RTF, put on the scrap and pasted back, so writer and reader
// are checked against each other.
TEST_F(Clipboard, RichTextStreamsAndPastesFirst) {
    settext("plain bold tail");
    WEStyle s{};
    s.tsFace = bold;
    ASSERT_EQ(_WESetStyleRange(6, 10, weDoFace, &s, we), noErr);
    Handle rtf = NewHandle(0);
    ASSERT_EQ(WEStreamRange(4, 12, tag("RTF "), 0, rtf, we), noErr);
    Size n = 0;
    const UInt8* p = derefreadsize(rtf, &n);
    const std::string doc(reinterpret_cast<const char*>(p), std::size_t(n));
    EXPECT_EQ(doc.rfind("{\\rtf1", 0), 0u) << doc;
    EXPECT_NE(doc.find("bold"), std::string::npos);

    // 'RTF ' on the scrap wins over 'TEXT'.
    ScrapRef scrap;
    EXPECT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    // 'TEXT' goes on first and says something else, so a paste that took it would show at once.
    ASSERT_EQ(PutScrapFlavor(scrap, tag("TEXT"), 0, 5, "other"), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, tag("RTF "), 0, n, derefread(rtf)), noErr);
    DisposeHandle(rtf);
    WESetSelection(15, 15, we);
    // Styling the word has already counted as a change. Starting again from zero lets the check
    // after the undo expect 0.
    WEResetModCount(we);
    ASSERT_EQ(WEPaste(we), noErr);
    EXPECT_EQ(text(), "plain bold tailn bold t");
    EXPECT_EQ(face(17, we), bold);
    EXPECT_EQ(face(21, we), 0);
    check();
    EXPECT_EQ(WEGetUndoInfo(nullptr, we), weAKPaste);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "plain bold tail");
    // With the eight pasted characters gone, offset 9 is the last letter of the original "bold".
    EXPECT_EQ(face(17 - 8, we), bold);
    EXPECT_EQ(WEGetModCount(we), 0);
    check();
}

} // namespace
