// Line layout in the monospaced test face (6 pixels a character; the lines
// are 60 pixels wide, ten characters).
#include "wefixture.h"

#include "platform/random.h"

#include <random>

namespace {

using wetest::Record;

// The slops and indents in the tests below are worked out from this width, so if this one fails,
// theirs say nothing about the layout.
TEST_F(Record, MonospacedTestFace) {
    for (char c : std::string("abc XYZ.,0")) {
        EXPECT_EQ(CharWidth(UInt8(c)), 6) << c;
    }
}

// One text to break. starts has one entry more than slops, because its last entry is the end of
// the text and not a line.
struct breakcase {
    const char* name;
    const char* text;
    bool cronly;
    std::vector<SInt32> starts;  // line starts and the terminator
    // Pixels left over on each line. Blanks at a break do not count as used: "hello " in 60 pixels
    // leaves 60 - 5 * 6 = 30. A line wider than the record has 0, not a negative slop.
    std::vector<SInt16> slops;
};

TEST_F(Record, LineBreaks) {
    const breakcase cases[] = {
        {"wraps after the last word that fits", "hello world foo", false, {0, 6, 15}, {30, 6}},
        {"a word longer than the line breaks inside it", "abcdefghijklmno", false, {0, 10, 15}, {0, 30}},
        {"spaces at a break stay on the line", "hello       world", false, {0, 12, 17}, {30, 30}},
        {"returns end lines", "ab\rcd\r", false, {0, 3, 6}, {48, 48}},
        {"return-only: a line holds everything to its return", "hello world foo bar\rx", true, {0, 20, 21},
         {0, 54}},
        {"empty text", "", false, {0, 0}, {60}},
        {"a lone return", "\r", false, {0, 1}, {60}},
    };
    for (const breakcase& c : cases) {
        SCOPED_TRACE(c.name);
        make(60);
        if (c.cronly) {
            ASSERT_EQ(WEInstallCrOnlyHook(we), noErr);
        }
        settext(c.text);
        EXPECT_EQ(starts(), c.starts);
        for (std::size_t i = 0; i < c.slops.size(); ++i) {
            EXPECT_EQ(line(SInt32(i)).lineSlop, c.slops[i]) << i;
        }
        check();
    }
}

TEST_F(Record, TopsAscentsAndTheEmptyLastLine) {
    const SInt16 h = height();
    const FontInfo m = metrics();
    settext("hello world foo");
    EXPECT_EQ(tops(), (std::vector<SInt32>{0, h, 2 * h}));
    // The first-line flag shares the field with the ascent, so code that wants the ascent alone
    // masks with 0x7FFF, as the tests below do.
    EXPECT_EQ(line(0).lineAscent, weFirstLineBit | m.ascent);
    EXPECT_EQ(line(1).lineAscent, m.ascent);  // a wrapped line does not begin a paragraph
    EXPECT_EQ(werec(we)->destRect.bottom, 2 * h);
    settext("ab\r");
    // The empty line after a final return adds the height of the line before.
    EXPECT_EQ(werec(we)->destRect.bottom, 2 * h);
    // The empty last line counts in the height but not in the number of lines.
    EXPECT_EQ(WECountLines(we), 1);
}

TEST_F(Record, LineSpacingAndParagraphSpace) {
    const SInt16 h = height();
    const FontInfo m = metrics();
    settext("hello world foo\rbar");
    WERuler r = blankruler();
    r.lineSpacing = 0x10000;  // 1.0: double height, the extra below the baseline
    ruler(weDoLineSpacing, r);
    EXPECT_EQ(tops(), (std::vector<SInt32>{0, 2 * h, 4 * h, 6 * h}));
    EXPECT_EQ(line(0).lineAscent & 0x7FFF, m.ascent);
    // The new ruler has no line spacing, and weDoLineSpacing stays in the mask below so that this
    // 0 replaces the 1.0 set above; without it the lines would stay double.
    r = blankruler();
    r.spaceBefore = 5 << 16;
    r.spaceAfter = 7 << 16;
    ruler(weDoLineSpacing | weDoSpaceBefore | weDoSpaceAfter, r);
    // Space before only above a paragraph's first line, after only below its last.
    EXPECT_EQ(tops(), (std::vector<SInt32>{0, h + 5, 2 * h + 12, 3 * h + 24}));
    EXPECT_EQ(line(0).lineAscent & 0x7FFF, m.ascent + 5);
    EXPECT_EQ(line(1).lineAscent & 0x7FFF, m.ascent);
}

TEST_F(Record, FullJustification) {
    settext("aa bb cc dd ee");
    WERuler r = blankruler();
    r.alignment = weJustify;
    ruler(weDoAlignment, r);
    // Fourteen characters need 84 pixels, so the line breaks at 9, after the blank behind "cc";
    // that blank is neither counted in the slop nor stretched.
    EXPECT_EQ(starts(), (std::vector<SInt32>{0, 9, 14}));
    // "aa bb cc" is 48 pixels: 12 pixels of slop over two blanks.
    EXPECT_EQ(line(0).lineSlop, 12);
    EXPECT_EQ(line(0).lineJustAmount, 6 << 16);
    EXPECT_EQ(line(1).lineJustAmount, 0);  // the paragraph's last line is not stretched
    EXPECT_EQ(_WECalcPenIndent(0, r, we), 0);
}

TEST_F(Record, IndentsAlignmentAndPenIndent) {
    settext("abcd");
    WERuler r = blankruler();
    r.leftIndent = 4 << 16;
    r.firstLineIndent = 2 << 16;
    r.rightIndent = 6 << 16;
    r.alignment = weCenter;
    ruler(weDoAlignment | weDoLeftIndent | weDoFirstLineIndent | weDoRightIndent, r);
    // 60 - 4 - 6 - 2 = 48 available, 24 used: 24 of slop, centred 12 in.
    EXPECT_EQ(line(0).lineSlop, 24);
    WEParaInfo para;
    WEGetParaInfo(0, &para, we);
    EXPECT_EQ(_WECalcPenIndent(0, para.paraRuler, we), 4 + 2 + 12);
    // Only the alignment is in the mask, so the indents set before stay. The text then starts at
    // 30 and ends at 54, which is 60 less the right indent of 6.
    r.alignment = weFlushRight;
    ruler(weDoAlignment, r);
    WEGetParaInfo(0, &para, we);
    EXPECT_EQ(_WECalcPenIndent(0, para.paraRuler, we), 4 + 2 + 24);
}

TEST_F(Record, BaselineShiftRaisesTheLine) {
    settext("abcd");
    const FontInfo m = metrics();
    WEStyle up = westyles(werec(we))[0].style;
    up.tsShift = 3;
    ASSERT_EQ(_WESetStyleRange(1, 2, weDoBaselineShift, &up, we), noErr);
    ASSERT_EQ(WECalText(we), noErr);
    EXPECT_EQ(line(0).lineAscent & 0x7FFF, m.ascent + 3);
    // Entry 1 is the one after the only line; its origin is where that line ends, so it shows the
    // added 3 pixels too.
    EXPECT_EQ(line(1).lineOrigin, height() + 3);
}

TEST_F(Record, MeasureWidestRecordsTheWidestParagraph) {
    make(30);
    settext("abc\rabcdefgh ijk\rab");
    // The flag is set after settext has laid the text out, so it takes another layout to fill
    // widestLine.
    werec(we)->flags |= weFMeasureWidest;
    EXPECT_EQ(WECalText(we), noErr);
    const char widest[] = "abcdefgh ijk\r";
    // The paragraph wraps in 30 pixels but is measured as a whole. The 13 takes in the return and
    // leaves out the array's closing zero.
    EXPECT_EQ(werec(we)->widestLine, TextWidth(widest, 0, 13));
}

// After random edits the incremental re-layout equals a full one.
// Layout looks for each line's style run near the run it found last, which
// may be another record's: a record of many runs and one of a few, laid out
// in turn, each keep the line heights of their own paragraphs' sizes.
TEST_F(Record, RecordsLaidOutInTurnKeepTheirOwnRuns) {
    struct Styled {
        WEReference we;
        std::vector<SInt16> sizes;  // one paragraph of "abc" each
    };
    // Builds a record of its own with one paragraph per size but does not call WECalText; the loop
    // below does that, in the order under test.
    auto makestyled = [](std::vector<SInt16> sizes) {
        LongRect dest{0, 0, 0, 60}, view{0, 0, 240, 320};
        WEReference r = nullptr;
        EXPECT_EQ(WENew(&dest, &view, 0, &r), noErr);
        std::string text;
        for (std::size_t i = 0; i < sizes.size(); ++i) text += "abc\r";
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(deref(h), text.data(), text.size());
        EXPECT_EQ(WEUseText(h, r), noErr);
        // Each range of four characters takes in the return, so one size alone decides the height
        // of its line.
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            WEStyle st{};
            st.tsSize = sizes[i];
            EXPECT_EQ(_WESetStyleRange(SInt32(i * 4), SInt32(i * 4 + 4), weDoSize, &st, r), noErr);
        }
        return Styled{r, sizes};
    };
    std::vector<SInt16> many;
    // % and * group from the left, so the sizes run 9, 12, ... 27 and start again. Neighbours
    // differ, which keeps 300 separate runs.
    for (int i = 0; i < 300; ++i) many.push_back(SInt16(9 + i % 7 * 3));
    Styled records[] = {makestyled(many), makestyled({24, 10, 18, 9, 14, 12}), makestyled({12, 30})};
    for (int round = 0; round < 3; ++round)
        for (const Styled& s : records) {
            ASSERT_EQ(WECalText(s.we), noErr);
            WERec* r = werec(s.we);
            // One line per paragraph: no "abc" may wrap, and the empty line after the last return
            // is not counted.
            ASSERT_EQ(r->nLines, SInt32(s.sizes.size()));
            for (std::size_t i = 0; i < s.sizes.size(); ++i) {
                const FontInfo m = metrics(wetest::courier, s.sizes[i]);
                EXPECT_EQ(welines(r)[i + 1].lineOrigin - welines(r)[i].lineOrigin, m.ascent + m.descent + m.leading)
                    << "round " << round << ", paragraph " << i << " of " << s.sizes.size();
            }
        }
    for (const Styled& s : records) WEDispose(s.we);
}

TEST_F(Record, IncrementalLayoutEqualsFullLayout) {
    // A fixed seed gives the same edits on each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(12345);
    const std::string alphabet = "abc de\rfghij klm\r  nopq";
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const SInt32 length = WEGetTextLength(we);
        std::uniform_int_distribution<SInt32> at(0, length);
        SInt32 s = at(random), e = at(random);
        if (s > e) std::swap(s, e);
        // With nothing between s and e the round inserts instead, so an empty deletion is never
        // asked for.
        if (random() % 3 == 0 && e > s) {
            ASSERT_EQ(_WEDeleteRange(s, e, we), noErr);
            // The range to lay out again is in offsets after the edit: a caret at s for a
            // deletion, the new characters for an insertion.
            e = s;
        } else {
            std::string inserted;
            for (int k = int(random() % 12); k >= 0; --k) inserted += alphabet[random() % alphabet.size()];
            ASSERT_EQ(_WEInsertText(s, inserted.data(), SInt32(inserted.size()), we), noErr);
            e = s + SInt32(inserted.size());
        }
        check();
        ASSERT_EQ(_WERedraw(s, e, we), noErr);
        check();
        // Copied before WECalText, which lays the same record out again and overwrites its lines.
        const std::vector<SInt32> incrementalstarts = starts(), incrementaltops = tops();
        std::vector<SInt16> incrementalslops;
        for (SInt32 i = 0; i < WECountLines(we); ++i) incrementalslops.push_back(line(i).lineSlop);
        const SInt32 bottom = werec(we)->destRect.bottom;
        ASSERT_EQ(WECalText(we), noErr);
        // ASSERT, not EXPECT: equal starts mean an equal number of lines, so the loop below cannot
        // index past incrementalslops.
        ASSERT_EQ(incrementalstarts, starts());
        ASSERT_EQ(incrementaltops, tops());
        for (SInt32 i = 0; i < WECountLines(we); ++i) {
            ASSERT_EQ(incrementalslops[std::size_t(i)], line(i).lineSlop) << i;
        }
        ASSERT_EQ(bottom, werec(we)->destRect.bottom);
        if (WEGetTextLength(we) > 400) settext("");
    }
}

// A line's slop is laid with its break, from the widths the break measured.
// Laying every slop again by measuring each segment afresh must leave every
// line as it was: runs of other fonts, sizes and faces that start and end
// mid-word and mid-line, segments that wrap or end in blanks, lines of more
// runs than the break keeps widths for, under rulers with fractional indents
// and every alignment, and after edits that lay out only part of the text.
TEST_F(Record, SlopsLaidWithTheBreakEqualFreshMeasures) {
    struct styledrange {
        SInt32 start, end;
        SInt16 font, size;
        Style face;
    };
    struct document {
        const char* name;
        std::string text;
        std::vector<styledrange> styles;
    };
    std::string manyruns;
    std::vector<styledrange> eachletter;
    for (int i = 0; i < 120; ++i) {
        // A blank at every seventh place gives words of six letters. The size changes from each
        // character to the next, so no two neighbours can share a run.
        manyruns += i % 7 == 6 ? ' ' : char('a' + i % 26);
        eachletter.push_back({i, i + 1, SInt16(i % 2 ? 20 : 22), SInt16(9 + i % 5), Style(i % 3 == 0 ? bold : 0)});
    }
    const std::string prose = "The quick brown fox jumps over the lazy dog, and then    some more words\r"
                              "Second paragraph: short.\rThird with trailing blanks   \r\rlast";
    const document documents[] = {
        {"one style", prose, {}},
        {"styles changing mid-word and mid-line",
         prose,
         {{4, 12, 20, 14, normal}, {12, 19, 22, 9, bold}, {30, 47, 3, 12, italic}, {60, 90, 20, 18, bold}}},
        {"a run ending in blanks at a break", "abc    def    ghi    jkl\rmn    op",
         {{0, 7, 22, 12, normal}, {7, 14, 20, 10, bold}, {14, 21, 22, 9, normal}}},
        {"words longer than the line across runs", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop qrs",
         {{5, 9, 20, 18, normal}, {9, 30, 22, 8, bold}}},
        {"more runs to a line than the break keeps", manyruns, eachletter},
    };
    struct layout {
        const char* name;
        SInt32 width;
        SInt8 alignment;
        Fixed left, right, first;
    };
    // Fixed values have 16 fraction bits: 0x18000 is 1.5, 0x28000 is 2.5 and 0x4C000 is 4.75. The
    // hanging first line starts at 12 - 6 = 6 pixels.
    const layout layouts[] = {
        {"flush left", 60, weFlushLeft, 0, 0, 0},
        {"justified", 97, weJustify, 0, 0, 0},
        {"centred with fractional indents", 131, weCenter, 0x18000, 0x28000, 0x4C000},
        {"flush right with a hanging first line", 200, weFlushRight, 12 << 16, 0, -(6 << 16)},
    };
    // Takes the raw bytes of the line table with its closing entry, so a change in any field
    // shows, not only one in the slop.
    auto snapshot = [&] {
        WERec* r = werec(we);
        const auto* bytes = reinterpret_cast<const UInt8*>(welines(r));
        return std::vector<UInt8>(bytes, bytes + (r->nLines + 1) * SInt32(sizeof(WELine)));
    };
    // _WERecalSlops writes into the record's own lines, so the copy has to be taken first.
    auto measuredafresh = [&] {
        const std::vector<UInt8> laid = snapshot();
        _WERecalSlops(0, WECountLines(we) - 1, we);
        return laid == snapshot();
    };
    for (const document& d : documents)
        for (const layout& l : layouts) {
            SCOPED_TRACE(std::string(d.name) + ", " + l.name);
            make(l.width);
            settext(d.text);
            for (const styledrange& s : d.styles) {
                WEStyle st{};
                st.tsFont = s.font;
                st.tsSize = s.size;
                st.tsFace = s.face;
                ASSERT_EQ(_WESetStyleRange(s.start, s.end, weDoFont | weDoSize | weDoFace, &st, we), noErr);
            }
            WERuler r = blankruler();
            r.alignment = l.alignment;
            r.leftIndent = l.left;
            r.rightIndent = l.right;
            r.firstLineIndent = l.first;
            ruler(weDoAlignment | weDoLeftIndent | weDoRightIndent | weDoFirstLineIndent, r);
            EXPECT_TRUE(measuredafresh());
            // The list is built once, before the first insert, so the middle is that of the text
            // as it was set. The shortest text has 33 characters, so 20 lies within it.
            for (const SInt32 at : {3, 20, WEGetTextLength(we) / 2}) {
                ASSERT_EQ(_WEInsertText(at, "xy  z ", 6, we), noErr);
                // Lays out only around the change; a full WECalText here would hide a line left
                // with an old slop.
                ASSERT_EQ(_WERedraw(at, at + 6, we), noErr);
                EXPECT_TRUE(measuredafresh()) << "after an insert at " << at;
            }
            check();
        }
}

} // namespace

namespace {

TEST_F(Record, FortyPixelsOfSlopCentredStartTwentyIn) {
    make(100);
    settext("abcdefghij");
    WERuler r = blankruler();
    r.alignment = weCenter;
    ruler(weDoAlignment, r);
    EXPECT_EQ(line(0).lineSlop, 40);
    WEParaInfo para;
    WEGetParaInfo(0, &para, we);
    EXPECT_EQ(_WECalcPenIndent(0, para.paraRuler, we), 20);
    LongPoint p;
    // The point of offset 0 has to agree with the pen indent, which is half of the slop.
    WEGetPoint(0, 0, &p, nullptr, we);
    EXPECT_EQ(p.h, 20);
}

} // namespace
