// Range flavors and putting: byte layouts of 'TEXT', 'styl', 'STXT',
// Unicode; every range of a rich sample streamed and put back; the
// selection rules and errors of WEPut.
#include "storage/records.h"
#include "tests/support/testsupport.h"
#include "wefixture.h"

namespace {

using wetest::Record;

constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

std::vector<UInt8> bytes(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return std::vector<UInt8>(p, p + n);
}

class Put : public Record {
protected:
    Handle stream(SInt32 start, SInt32 end, FourCharCode flavor, OSErr expected = noErr) {
        Handle h = NewHandle(0);
        EXPECT_EQ(WEStreamRange(start, end, flavor, 0, h, we), expected);
        handles.push_back(h);
        return h;
    }
    void TearDown() override {
        for (Handle h : handles) DisposeHandle(h);
        Record::TearDown();
    }
    void style(SInt32 start, SInt32 end, UInt32 mode, const WEStyle& s) {
        ASSERT_EQ(_WESetStyleRange(start, end, mode, &s, we), noErr);
    }
    // The style and ruler of every character, as comparable strings.
    static std::vector<std::string> signature(WEReference r) {
        std::vector<std::string> out;
        for (SInt32 i = 0; i < WEGetTextLength(r); ++i) {
            WERunAttributes a;
            _WEGetExtRunInfo(i, &a, r);
            WEParaInfo p;
            _WEGetExtParaInfo(i, &p, r);
            WEStyle s = a.runAttrs;
            s.tsObject = Handle();
            std::string sig(reinterpret_cast<const char*>(&s), sizeof s);
            sig.append(reinterpret_cast<const char*>(&p.paraRuler), 40);
            out.push_back(sig);
        }
        return out;
    }
    WEReference fresh() {
        LongRect dest{0, 0, 0, 200}, view{0, 0, 240, 320};
        WEReference r;
        EXPECT_EQ(WENew(&dest, &view, 0, &r), noErr);
        WESetReference(1 << 18, r);  // takes paragraph formats
        return r;
    }
    // A sample with fonts, faces, sizes, colours, shifts, underlines, rulers.
    void richsample() {
        settext("Plain bold\ritalic red\rshifted tail");
        WEStyle s{};
        s.tsFace = bold;
        style(6, 10, weDoFace, s);
        s.tsFont = 20;
        s.tsSize = 14;
        s.tsFace = italic;
        style(11, 17, weDoFont | weDoSize | weDoFace | weDoReplaceFace, s);
        s.tsColor = RGBColor{0xFFFF, 0, 0};
        s.tsUnderlineStyle = 2;
        style(18, 21, weDoColor | weDoUnderlineStyle, s);
        s.tsShift = 3;
        style(22, 29, weDoBaselineShift, s);
        WERuler r = blankruler();
        r.direction = weDirDefault;
        r.alignment = weCenter;
        r.leftIndent = 0x30000;
        ASSERT_EQ(_WESetRulerRange(11, 12, weDoAllRuler, &r, we), noErr);
        r.alignment = weFlushRight;
        r.spaceBefore = 0x40000;
        ASSERT_EQ(_WESetRulerRange(25, 25, weDoAllRuler, &r, we), noErr);
        ASSERT_EQ(WECalText(we), noErr);
    }
    std::vector<Handle> handles;
};

TEST_F(Put, TextEditLayouts) {
    settext("abc");
    EXPECT_EQ(GetHandleSize(stream(1, 1, tag("TEXT"))), 0);
    EXPECT_EQ(GetHandleSize(stream(0, 2, tag("styl"))), 22);
    Handle stxt = stream(0, 3, tag("STXT"));
    ASSERT_EQ(GetHandleSize(stxt), 58);
    const std::vector<UInt8> b = bytes(stxt);
    EXPECT_EQ(b[23], 0);
    EXPECT_EQ(loadrec<UInt32>(&b[0]), 2u);
    EXPECT_EQ(loadrec<UInt32>(&b[8]), tag("ktxt"));
    EXPECT_EQ(loadrec<UInt32>(&b[16]), 3u);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 23), "abc");
    EXPECT_EQ(loadrec<UInt32>(&b[24]), tag("ksty"));
    EXPECT_EQ(loadrec<UInt32>(&b[28]), tag("styl"));
    EXPECT_EQ(loadrec<UInt32>(&b[32]), 22u);
    EXPECT_EQ(loadrec<UInt16>(&b[36]), 1);
    EXPECT_EQ(loadrec<SInt16>(&b[36 + 2 + 8]), wetest::courier);
    WESetSelection(1, 2, we);
    EXPECT_EQ(bytes(stream(-1, 3, tag("TEXT"))), (std::vector<UInt8>{'b', 'c'}));
    stream(0, 3, tag("PICT"), weFlavorNotSupportedErr);
    stream(2, 1, tag("TEXT"), paramErr);
    EXPECT_EQ(GetHandleSize(stream(0, 3, tag("SOUP"))), 0);
}

TEST_F(Put, UnicodeOfEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(char(c));
    settext(all);
    Handle u16 = stream(0, 256, tag("utxt")), u8 = stream(0, 256, tag("UTF8"));
    ASSERT_EQ(GetHandleSize(u16), 512);
    const char16_t* units = reinterpret_cast<const char16_t*>(derefread(u16));
    EXPECT_EQ(units[13], u'\u2029');
    EXPECT_EQ(units[1], u'\uFFFC');
    EXPECT_EQ(units[0x41], u'A');
    EXPECT_EQ(units[0x80], u'\u00C4');
    EXPECT_EQ(units[0xA5], u'\u2022');
    const std::vector<UInt8> utf8 = bytes(u8);
    EXPECT_EQ(std::string(utf8.begin(), utf8.begin() + 14), std::string(all.data(), 14));  // ASCII as is
    // Back through WEPut: every byte returns.
    const std::vector<UInt8> copy = bytes(u16);
    settext("");
    ASSERT_EQ(WEPut(0, 0, copy.data(), SInt32(copy.size()), 0x100, 0, 0, nullptr, nullptr, we), noErr);
    EXPECT_EQ(text(), all);
}

// The host converter is the reference: 'UTF8' is what it gives, and 'utxt'
// too but for the return (a paragraph separator) and the object byte.
TEST_F(Put, UnicodeAsTheHostConverterGivesIt) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(char(c));
    settext(all);
    testsupport::TempDir dir;
    testsupport::writefile(dir / "bytes", std::vector<unsigned char>(all.begin(), all.end()));
    const std::string utf8 = testsupport::runcommand("iconv -f MACINTOSH -t UTF-8 " + (dir / "bytes").string());
    const std::string utf16 = testsupport::runcommand("iconv -f MACINTOSH -t UTF-16LE " + (dir / "bytes").string());
    const std::vector<UInt8> ours8 = bytes(stream(0, 256, tag("UTF8")));
    EXPECT_EQ(std::string(ours8.begin(), ours8.end()), utf8);
    const std::vector<UInt8> ours16 = bytes(stream(0, 256, tag("utxt")));
    ASSERT_EQ(ours16.size(), utf16.size());
    for (int c = 0; c < 256; ++c) {
        char16_t want, got;
        std::memcpy(&want, utf16.data() + 2 * c, 2);
        std::memcpy(&got, ours16.data() + 2 * c, 2);
        if (c == 13) want = u'\u2029';
        if (c == 1) want = u'\uFFFC';
        EXPECT_EQ(got, want) << "byte " << c;
    }
}

TEST_F(Put, UnicodeMarksAndErrors) {
    settext("xy");
    const char16_t marked[] = {0xFEFF, u'a', 0x2028, 0x4E00, 0xFFFC};
    ASSERT_EQ(WEPut(1, 1, marked, sizeof marked, 0x100, 0x200, 0, nullptr, nullptr, we), noErr);
    EXPECT_EQ(text(), "xa\r?\1y");
    ASSERT_EQ(WEPut(0, 0, marked, 2, 0x100, 0, 0, nullptr, nullptr, we), noErr);  // a mark without 0x200
    EXPECT_EQ(text(), "?xa\r?\1y");
    const char16_t swapped[] = {0xFFFE, 0x6200};  // 'b' in the other byte order
    ASSERT_EQ(WEPut(0, 0, swapped, sizeof swapped, 0x100, 0x200, 0, nullptr, nullptr, we), noErr);
    EXPECT_EQ(text(), "b?xa\r?\1y");
    EXPECT_EQ(WEPut(0, 0, "abcde", 5, 0x100, 0, 0, nullptr, nullptr, we), -9469);
    EXPECT_EQ(WEPut(0, 0, "ab", 2, 0, 0, 0, nullptr, nullptr, we), -9473);
    EXPECT_EQ(text(), "b?xa\r?\1y");
    EXPECT_EQ(WEGetModCount(we), 3);
}

TEST_F(Put, SelectionFollows) {
    struct row {
        SInt32 selStart, selEnd, start, end;
        const char* text;
        SInt32 expStart, expEnd;
    };
    const row rows[] = {
        {2, 2, -1, -1, "XYZ", 5, 5},    // at the caret
        {6, 8, 0, 2, "X", 5, 7},        // before the selection: it moves
        {2, 5, 3, 4, "", 3, 3},         // inside it: a caret after the text
        {2, 5, 2, 5, "QQ", 4, 4},       // over it exactly
        {2, 3, 5, 6, "ZZZ", 2, 3},      // after it: it stays
    };
    for (const row& r : rows) {
        settext("abcdefghij");
        WESetSelection(r.selStart, r.selEnd, we);
        ASSERT_EQ(WEPut(r.start, r.end, r.text, SInt32(std::strlen(r.text)), 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        EXPECT_EQ(s, r.expStart) << r.start;
        EXPECT_EQ(e, r.expEnd) << r.start;
        check();
    }
    WEFeatureFlag(weFReadOnly, weBitSet, we);  // WEPut ignores it
    EXPECT_EQ(WEPut(0, 0, "z", 1, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
    EXPECT_EQ(WEDelete(we), weReadOnlyErr);
}

TEST_F(Put, InsertTakesTheSelectionAndStyles) {
    settext("abc def");
    WEStyle s{};
    s.tsFace = bold;
    ASSERT_EQ(_WESetStyleRange(4, 7, weDoFace, &s, we), noErr);
    Handle styl = stream(4, 7, tag("styl"));
    WESetSelection(0, 3, we);
    ASSERT_EQ(WEInsert("xyz", 3, styl, Handle(), we), noErr);
    EXPECT_EQ(text(), "xyz def");
    WERunAttributes a;
    _WEGetExtRunInfo(1, &a, we);
    EXPECT_EQ(a.runAttrs.tsFace, bold);
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    EXPECT_EQ(WEInsert("q", 1, Handle(), Handle(), we), weReadOnlyErr);
}

TEST_F(Put, SmartPasteAddsASpace) {
    WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    WEFeatureFlag(weFUndo, weBitSet, we);
    settext("one two");
    WESetSelection(3, 3, we);
    ASSERT_EQ(WEPut(-1, -1, "six", 3, 0xFFF, 1, 0, nullptr, nullptr, we), noErr);
    EXPECT_EQ(text(), "one six two");
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 7);  // after the word
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "one two");
}

TEST_F(Put, MalformedStyleScrapRefusedAfterInsertion) {
    settext("ab");
    struct row {
        Size size;
        UInt16 count;
    };
    for (const row r : {row{2 + 60, 2}, row{23, 1}}) {
        Handle styl = NewHandleClear(r.size);
        storerec(deref(styl), r.count);
        const FourCharCode type = tag("styl");
        EXPECT_EQ(WEPut(0, 0, "x", 1, 0xFFF, 0, 1, &type, &styl, we), weMalformedErr);
        DisposeHandle(styl);
    }
    EXPECT_EQ(text(), "xxab");
}

// Every range of the sample streamed as 'TEXT' + engine flavors and put into
// a fresh record gives the same characters, styles and rulers.
TEST_F(Put, EngineFlavorsRoundTrip) {
    richsample();
    const std::vector<std::string> whole = signature(we);
    const SInt32 n = WEGetTextLength(we);
    const std::string all = text();
    for (SInt32 start = 0; start < n; start += 3) {
        for (SInt32 end = start + 1; end <= n; end += 4) {
            const FourCharCode types[4] = {tag("WEcf"), tag("WEst"), tag("WEpf"), tag("WEru")};
            Handle hs[4];
            for (int i = 0; i < 4; ++i) hs[i] = stream(start, end, types[i]);
            WEReference r = fresh();
            const std::string t = all.substr(std::size_t(start), std::size_t(end - start));
            ASSERT_EQ(WEPut(0, 0, t.data(), SInt32(t.size()), 0xFFF, 0, 4, types, hs, r), noErr);
            ASSERT_EQ(WECalText(r), noErr);
            std::string why;
            EXPECT_TRUE(wecheckinvariants(r, &why)) << why;
            const std::vector<std::string> got = signature(r);
            ASSERT_EQ(SInt32(got.size()), end - start);
            for (SInt32 i = 0; i < end - start; ++i) {
                // Characters keep their style; paragraphs fully inside the
                // range keep their ruler (the last one is the record's own).
                EXPECT_EQ(got[std::size_t(i)].substr(0, sizeof(WEStyle)), whole[std::size_t(start + i)].substr(0, sizeof(WEStyle)))
                    << start << ".." << end << " at " << i;
            }
            const bool fromparagraphstart = start == 0 || all[std::size_t(start - 1)] == '\r';
            if (fromparagraphstart && end == n) {
                EXPECT_EQ(got, std::vector<std::string>(whole.begin() + start, whole.begin() + end)) << start;
            }
            WEDispose(r);
        }
    }
}

TEST_F(Put, TextEditFlavorsRoundTrip) {
    richsample();
    const SInt32 n = WEGetTextLength(we);
    const std::string all = text();
    const std::vector<std::string> whole = signature(we);
    for (SInt32 start = 0; start < n; start += 5) {
        const FourCharCode types[2] = {tag("styl"), tag("FISH")};
        Handle hs[2] = {stream(start, n, types[0]), stream(start, n, types[1])};
        WEReference r = fresh();
        ASSERT_EQ(WEPut(0, 0, all.data() + start, n - start, 0xFFF, 0, 2, types, hs, r), noErr);
        for (SInt32 i = 0; i < n - start; ++i) {
            WERunAttributes a, b;
            _WEGetExtRunInfo(i, &a, r);
            _WEGetExtRunInfo(start + i, &b, we);
            EXPECT_EQ(a.runAttrs.tsFont, b.runAttrs.tsFont);
            EXPECT_EQ(a.runAttrs.tsSize, b.runAttrs.tsSize);
            EXPECT_EQ(a.runAttrs.tsFace, b.runAttrs.tsFace);
            EXPECT_EQ(a.runAttrs.tsColor.red, b.runAttrs.tsColor.red);
        }
        WEDispose(r);
    }
}

// Text put into the last line, style run and paragraph moves only the
// entries past the last of each table; text put anywhere else moves every
// entry after it. Either way each character already there keeps its style
// and paragraph, the new text takes the style of the character before it
// (of the first put at the start), and the lines after
// the one put into move by the length (laid out or not: a read holds the
// layout until its end).
TEST_F(Put, EachCharacterKeepsItsRunAndParagraph) {
    const std::string sample = "alpha beta\rgamma delta\repsilon zeta";
    const auto build = [&](bool inhibit, bool lastlinerun, bool heldparagraph) {
        settext(sample);
        const UInt8 on = 1;
        const Fixed big = 14 << 16;
        const FourCharCode centre = tag("cent");
        ASSERT_EQ(WESetOneAttribute(2, 5, tag("bold"), &on, 1, we), noErr);
        ASSERT_EQ(WESetOneAttribute(12, 20, tag("ital"), &on, 1, we), noErr);
        ASSERT_EQ(WESetOneAttribute(6, 9, tag("ptsz"), &big, 4, we), noErr);
        ASSERT_EQ(WESetOneAttribute(12, 12, tag("pjst"), &centre, 4, we), noErr);
        if (lastlinerun) {
            ASSERT_EQ(WESetOneAttribute(32, 33, tag("bold"), &on, 1, we), noErr);
        }
        WEFeatureFlag(weFInhibitRecal, inhibit ? weBitSet : weBitClear, we);
        if (inhibit && heldparagraph) {
            // A paragraph added while the layout is held: the lines do not
            // know it yet (it starts at 36, after the last line's start).
            ASSERT_EQ(WEPut(35, 35, "\rmore", 5, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
            ASSERT_EQ(WESetOneAttribute(36, 36, tag("pjst"), &centre, 4, we), noErr);
        }
    };
    // Each character's style entry and ruler, and the line starts.
    struct snapshot {
        std::vector<SInt32> styles, rulers, lines;
    };
    const auto take = [&] {
        snapshot s;
        WERec* r = werec(we);
        for (SInt32 i = 0; i < r->textLength; ++i) {
            s.styles.push_back(westyleruns(r)[WEOffsetToRun(i, we)].runIndex);
            s.rulers.push_back(weparruns(r)[WEOffsetToParaRun(i, we)].runIndex);
        }
        s.lines = starts();
        return s;
    };
    // The end, around the paragraph added last, the last run (33 on, or 20
    // on without the bold run of the last line) and line (31 on), the
    // paragraph before (23 on), earlier runs and the start.
    for (const SInt32 at : {40, 39, 37, 36, 35, 34, 33, 32, 31, 30, 29, 24, 23, 22, 21, 20, 19, 15, 7, 0}) {
        for (int variant = 0; variant < 16; ++variant) {
            const bool inhibit = variant & 1, atselection = variant & 2, lastlinerun = variant & 4,
                       heldparagraph = variant & 8;
            build(inhibit, lastlinerun, heldparagraph);
            const SInt32 length = WEGetTextLength(we);
            if (at > length) continue;
            const snapshot before = take();
            const SInt32 line = WEOffsetToLine(at, we);
            // Put at the selection, or at an offset with the selection
            // elsewhere (which gives no typing style to the new text).
            const SInt32 selection = atselection ? at : at == 0 ? length : 0;
            WESetSelection(selection, selection, we);
            ASSERT_EQ(WEPut(at, at, "xyz", 3, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
            check();
            const snapshot after = take();
            ASSERT_EQ(after.styles.size(), before.styles.size() + 3);
            for (SInt32 i = at; i < at + 3; ++i)
                EXPECT_EQ(after.styles[std::size_t(i)], before.styles[std::size_t(std::max<SInt32>(at - 1, 0))]) << "at " << at;
            for (SInt32 i = 0; i < length; ++i) {
                const std::size_t moved = std::size_t(i < at ? i : i + 3);
                EXPECT_EQ(after.styles[moved], before.styles[std::size_t(i)]) << "at " << at << ", character " << i;
                EXPECT_EQ(after.rulers[moved], before.rulers[std::size_t(i)]) << "at " << at << ", character " << i;
            }
            if (inhibit) {
                ASSERT_EQ(after.lines.size(), before.lines.size()) << at;
                for (std::size_t k = 0; k < before.lines.size(); ++k)
                    EXPECT_EQ(after.lines[k], before.lines[k] + (SInt32(k) > line ? 3 : 0)) << "at " << at << ", line " << k;
            }
        }
    }
}

} // namespace
