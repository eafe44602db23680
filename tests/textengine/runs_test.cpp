// Run editing and the splicing primitives, with the invariants checked after
// every operation.
#include "wefixture.h"

#include <random>

namespace {

using wetest::Record;

// The helpers that change styles or rulers run check() after the edit, so a test built on them
// also tests the table invariants at each step. Tests that call the engine directly have to call
// check() themselves.
class Runs : public Record {
protected:
    // A run holds an index into the style table, so its style takes two lookups. This is the
    // present style of the first run, not a fixed default: once that run has been made bold, the
    // result is bold too.
    WEStyle plain() { return westyles(werec(we))[westyleruns(werec(we))[0].runIndex].style; }
    WEStyle withface(Style face) {
        WEStyle s = plain();
        s.tsFace = face;
        return s;
    }
    // weDoReplaceFace makes the given face the whole face, so passing normal takes bold away;
    // weDoFace alone would only add. A failed assertion leaves just this helper, not the test that
    // called it.
    void setface(SInt32 s, SInt32 e, Style face) {
        const WEStyle st = withface(face);
        ASSERT_EQ(_WESetStyleRange(s, e, weDoFace | weDoReplaceFace, &st, we), noErr);
        check();
    }
    Style faceat(SInt32 offset) {
        WERunInfo info;
        WEGetRunInfo(offset, &info, we);
        return info.runStyle.tsFace;
    }
    // Gives the start and style index of the runs in order, leaving out the sentinel, so the size
    // of the result is the run count.
    std::vector<std::pair<SInt32, SInt32>> styleruns() {
        std::vector<std::pair<SInt32, SInt32>> out;
        WERec* r = werec(we);
        for (SInt32 i = 0; i < r->nRuns; ++i) out.push_back({westyleruns(r)[i].runStart, westyleruns(r)[i].runIndex});
        return out;
    }
    // The count is the number of runs that use the entry. An entry with a count of 0 is a free
    // slot that stays in the table for reuse.
    SInt32 count(SInt32 entry) { return westyles(werec(we))[entry].refCount; }
    SInt8 alignmentat(SInt32 offset) {
        WEParaInfo p;
        WEGetParaInfo(offset, &p, we);
        return p.paraRuler.alignment;
    }
    // Only the alignment is taken from the blank ruler, because the mode names nothing else; other
    // ruler fields of the paragraphs stay as they were.
    void align(SInt32 s, SInt32 e, SInt8 a) {
        WERuler r = blankruler();
        r.alignment = a;
        ASSERT_EQ(_WESetRulerRange(s, e, weDoAlignment, &r, we), noErr);
        check();
    }
};

TEST_F(Runs, BoldMiddleMakesThreeRunsOverTwoEntries) {
    settext("abcdefghij");
    setface(3, 6, bold);
    const auto runs = styleruns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].first, 3);
    EXPECT_EQ(runs[2].first, 6);
    // The runs start at 0, 3 and 6. The first and third have equal styles and share one entry,
    // whose count is therefore 2, while the bold entry is used once.
    EXPECT_EQ(runs[0].second, runs[2].second);
    EXPECT_EQ(count(runs[0].second), 2);
    EXPECT_EQ(count(runs[1].second), 1);
    // Plain again: one run; the bold entry is a free slot, reused next.
    const SInt32 boldentry = runs[1].second;
    setface(3, 6, normal);
    // With equal styles on both sides the three runs merge into one again, so no two neighbouring
    // runs may be left with the same entry.
    EXPECT_EQ(styleruns().size(), 1u);
    EXPECT_EQ(count(boldentry), 0);
    setface(0, 2, italic);
    EXPECT_EQ(styleruns()[0].second, boldentry);
    // The same style again changes nothing.
    const auto before = styleruns();
    setface(0, 2, italic);
    EXPECT_EQ(styleruns(), before);
}

TEST_F(Runs, RangesExtendToWholeParagraphs) {
    // The returns are at 2, 5 and 6, and a return belongs to the paragraph it ends, so the
    // paragraphs are 0 to 3, 3 to 6, 6 to 7 and 7 to 9.
    settext("ab\rcd\r\ref");
    const struct {
        // An end that already lies on a boundary is not pushed further: 3 to 6 stays as it is. An
        // empty range takes the paragraph it stands in, so 6 to 6 becomes 6 to 7, and offsets
        // outside the text are pinned, so -5 to 40 becomes 0 to 9.
        SInt32 start, end, wantStart, wantEnd;
    } cases[] = {
        {0, 0, 0, 3}, {4, 4, 3, 6}, {3, 6, 3, 6}, {6, 6, 6, 7},
        {8, 9, 7, 9}, {1, 8, 0, 9}, {9, 9, 7, 9}, {-5, 40, 0, 9},
    };
    for (const auto& c : cases) {
        SInt32 s = c.start, e = c.end;
        _WEExtendToParaBoundaries(&s, &e, we);
        EXPECT_EQ(s, c.wantStart) << c.start << "-" << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.start << "-" << c.end;
    }
}

TEST_F(Runs, DirectionByteDoesNotSplitEntries) {
    settext("abcd");
    WEStyle s = plain();
    // This field is left out when styles are compared, so the call has to find the existing entry.
    // If it counted, equal looking text would be split over several entries and runs would fail to
    // merge.
    s.tsFlags = 0x80;
    SInt32 index = -1;
    ASSERT_EQ(_WENewStyle(&s, &index, we), noErr);
    EXPECT_EQ(index, westyleruns(werec(we))[0].runIndex);
}

TEST_F(Runs, RulerRanges) {
    settext("ab\rcd\ref\r");
    align(4, 4, weCenter);  // an empty range mid-paragraph: that paragraph only
    EXPECT_EQ(alignmentat(0), weFlushDefault);
    EXPECT_EQ(alignmentat(3), weCenter);
    EXPECT_EQ(alignmentat(6), weFlushDefault);
    align(9, 9, weFlushRight);  // the empty last paragraph after a final return
    EXPECT_EQ(alignmentat(9), weFlushRight);
    EXPECT_EQ(alignmentat(6), weFlushDefault);
    // The paragraphs start at 0, 3, 6 and 9. The last is empty, but it has a run of its own and so
    // can carry its own ruler.
    EXPECT_EQ(WECountParaRuns(we), 4);
}

TEST_F(Runs, DeletingAReturnKeepsTheFirstParagraphsRuler) {
    settext("ab\rcd");
    align(3, 5, weCenter);
    // Taking out the return at 2 joins both paragraphs into "abcd". The run that started at 3 goes
    // away, so the "d" now at offset 3 loses its centring.
    ASSERT_EQ(_WEDeleteRange(2, 3, we), noErr);
    check();
    EXPECT_EQ(WECountParaRuns(we), 1);
    EXPECT_EQ(alignmentat(3), weFlushDefault);
}

TEST_F(Runs, DeletingTheLastParagraphsTextRemovesItsRun) {
    settext("ab\rcd");
    align(3, 5, weCenter);
    // The text shrinks to "ab", and the second paragraph's run at 3 would now start past its end,
    // so it must be removed along with its ruler.
    ASSERT_EQ(_WEDeleteRange(2, 5, we), noErr);
    check();
    EXPECT_EQ(WECountParaRuns(we), 1);
}

TEST_F(Runs, DeletingAcrossThreeRunsKeepsTheStyleAfterTheRange) {
    settext("aaabbbccc");
    setface(3, 6, bold);
    setface(6, 9, italic);
    // The range takes two characters of the first run, the whole bold run and one italic
    // character. What is left is "a" and "cc", so the italic run must move its start from 7 to 1
    // and the bold one must vanish.
    ASSERT_EQ(_WEDeleteRange(1, 7, we), noErr);
    check();
    EXPECT_EQ(text(), "acc");
    EXPECT_EQ(faceat(0), normal);
    EXPECT_EQ(faceat(1), italic);
    EXPECT_EQ(WECountRuns(we), 2);
    // Emptying the text cannot empty the run table: one run stays so that the record still has a
    // style, and it is the last one that survives.
    ASSERT_EQ(_WEDeleteRange(0, 3, we), noErr);
    check();
    EXPECT_EQ(WECountRuns(we), 1);
    EXPECT_EQ(faceat(0), italic);  // the style of the last run
}

TEST_F(Runs, InsertedTextJoinsTheRunBeforeIt) {
    settext("aaabbb");
    setface(0, 3, bold);
    // At offset 0 there is no run before the text, so it joins the first one. That makes the bold
    // run 0 to 4, and the next insertion falls exactly on its end.
    ASSERT_EQ(_WEInsertText(0, "x", 1, we), noErr);
    check();
    EXPECT_EQ(faceat(0), bold);
    ASSERT_EQ(_WEInsertText(4, "y", 1, we), noErr);  // after the bold run, before the plain one
    check();
    EXPECT_EQ(faceat(4), bold);
    EXPECT_EQ(text(), "xaaaybbb");
}

TEST_F(Runs, InsertedTextTakesTheParagraphsRuler) {
    settext("ab\rcd");
    align(3, 5, weCenter);
    // Offset 3 is the first of the centred paragraph. A ruler follows the paragraph the text lands
    // in, whereas a character style follows the character before it.
    ASSERT_EQ(_WEInsertText(3, "zz", 2, we), noErr);
    check();
    EXPECT_EQ(alignmentat(3), weCenter);
    EXPECT_EQ(alignmentat(1), weFlushDefault);
}

TEST_F(Runs, DeletingTheFirstWordThenTypingKeepsItsStyle) {
    settext("bold rest");
    setface(0, 5, bold);
    // No bold character is left after this. By the usual rule text put at 0 would join the plain
    // run of "rest", so the record has to remember the deleted style until the next insertion.
    ASSERT_EQ(_WEDeleteRange(0, 5, we), noErr);
    check();
    ASSERT_EQ(_WEInsertText(0, "new", 3, we), noErr);
    check();
    EXPECT_EQ(faceat(0), bold);
    EXPECT_EQ(faceat(4), normal);
    // Deleting an empty range is not an error.
    EXPECT_EQ(_WEDeleteRange(3, 3, we), noErr);
}

TEST_F(Runs, ExtendToParagraphs) {
    settext("ab\rcd");
    SInt32 s = 0, e = 0;
    _WEExtendToParaBoundaries(&s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 3);
    // This range touches both paragraphs, so each end moves outwards by itself: the start back to
    // 0 and the end on to the text length, 5, as no return follows.
    s = 1, e = 4;
    _WEExtendToParaBoundaries(&s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 5);
}

TEST_F(Runs, CopyStyleEdges) {
    WEStyle src{}, dst{};
    dst.tsSize = 12;
    // A size of 0 means no size given, and the target keeps its 12.
    _WECopyStyle(&src, &dst, 0, weDoSize);
    EXPECT_EQ(dst.tsSize, 12);
    src.tsSize = -20;
    // The sum 12 - 20 = -8 is pinned to 1, the smallest size.
    _WECopyStyle(&src, &dst, 0, weDoAddSize);
    EXPECT_EQ(dst.tsSize, 1);
}

TEST_F(Runs, ContinuousStyleOverMixedFaces) {
    settext("aaaabbbb");
    setface(0, 4, bold);
    setface(4, 8, bold | italic);
    WESetSelection(0, 8, we);
    UInt16 mode = weDoFace;
    TextStyle ts;
    // For faces, continuous means that at least one face is common to the whole selection. Bold
    // against bold and italic leaves bold; the later pair, italic against bold, has nothing in
    // common and fails.
    EXPECT_TRUE(WEContinuousStyle(&mode, &ts, we));
    EXPECT_EQ(ts.tsFace, bold);
    setface(0, 4, italic);
    setface(4, 8, bold);
    // The mode is both input and output: attributes that vary are cleared from it, so it has to be
    // filled again before each call.
    mode = weDoFace;
    EXPECT_FALSE(WEContinuousStyle(&mode, &ts, we));
    EXPECT_EQ(mode, 0);
    WESetSelection(2, 2, we);
    mode = weDoAll;
    // An empty selection has a single style, so the full set of attributes is continuous there.
    EXPECT_TRUE(WEContinuousStyle(&mode, &ts, we));
}

// Objects: merging never disposes an object another run still holds, and an
// object restyled away is disposed once.
TEST_F(Runs, ObjectsAreDisposedOnceAndNeverWhileHeld) {
    settext("a*b");
    Handle object = NewHandleClear(sizeof(WEObjectDesc));
    WEStyle s = plain();
    s.tsObject = object;
    // The record owns the object from here on: it disposes the handle when the last run using it
    // goes, and the test must not dispose it as well.
    ASSERT_EQ(_WESetStyleRange(1, 2, weDoObject, &s, we), noErr);
    check();
    EXPECT_TRUE(IsValidHandle(object));
    // Restyling the object character keeping its object disposes nothing.
    setface(1, 2, bold);
    // Only the face was in the mode. The style passed in came from the first run and has no
    // object, but that field was not copied over the one held here.
    EXPECT_TRUE(IsValidHandle(object));
    // Deleting to the end of the text disposes it exactly once.
    ASSERT_EQ(_WEDeleteRange(1, 3, we), noErr);
    check();
    EXPECT_FALSE(IsValidHandle(object));
}

TEST_F(Runs, FailedGrowthLeavesInvariants) {
    settext("abcdefghij");
    // With the limit set to what is in use now, a table or text that has to grow fails. The style
    // asked for is a new one, so it needs an entry of its own.
    SetMemoryLimitForTesting(MemoryInUse());
    const WEStyle st = withface(bold | italic | underline);
    const OSErr err = _WESetStyleRange(2, 5, weDoFace | weDoReplaceFace, &st, we);
    const OSErr insert = _WEInsertText(3, "xyz", 3, we);
    // The limit is taken away before check(), so that only the two edits run short of memory.
    SetMemoryLimitForTesting(0);
    // At least one of the two must have failed, or the test would prove nothing. Which one is left
    // open, since an edit that finds spare room may succeed.
    EXPECT_NE(err == noErr && insert == noErr, true);
    check();
}

// Random styling, insertions and deletions keep every invariant.
TEST_F(Runs, RandomEditsKeepInvariants) {
    // The fixed seed repeats the same sequence of edits, so a failing round, named by the trace,
    // can be run again.
    std::mt19937 random(777);
    settext("The quick brown fox\rjumps over\rthe lazy dog");
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const SInt32 length = WEGetTextLength(we);
        std::uniform_int_distribution<SInt32> at(0, length);
        // Both bounds are included, so the very end of the text is edited too, and equal draws
        // give empty ranges.
        SInt32 s = at(random), e = at(random);
        if (s > e) std::swap(s, e);
        switch (random() % 5) {
        case 0: setface(s, e, Style(random() % 8)); break;
        case 1: align(s, e, SInt8(SInt32(random() % 5) - 2)); break;
        case 2: ASSERT_EQ(_WEDeleteRange(s, e, we), noErr); break;
        // Draws 3 and 4 both land here, which makes insertions twice as likely as any other edit
        // and helps the text outlast the deletions. The choices include a bare return, a return
        // inside text and an empty string.
        default: {
            const char* inserts[] = {"x", "\r", "hello ", "a\rb", ""};
            const char* p = inserts[random() % 5];
            ASSERT_EQ(_WEInsertText(s, p, SInt32(std::strlen(p)), we), noErr);
            break;
        }
        }
        check();
        // The tables are checked twice: right after the edit, and again after the redraw, which
        // may rebuild the lines from the edited runs.
        ASSERT_EQ(_WERedraw(0, WEGetTextLength(we), we), noErr);
        check();
    }
}

} // namespace

namespace {

TEST_F(Runs, SmartCutAndPaste) {
    settext("one two three.");
    WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    SInt32 s = 4, e = 7;
    // Cutting "two" alone would leave two spaces in a row, so the cut takes in the space at 3
    // before the word and "one three." remains.
    _WEIntelligentCut(&s, &e, we);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 7);
    s = 8, e = 14;  // "three." ends with a full stop
    _WEIntelligentCut(&s, &e, we);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(e, 14);
    struct pastecase {
        const char* text;
        SInt32 start, end;
        // The result tells on which side a space is missing: -1 before the pasted text, 1 after
        // it, 0 on neither. In "foonew bar" the pasted "new" touches a letter only on its left. In
        // "fonewo bar" it has letters on both sides, so it went into the middle of a word and gets
        // no space.
        SInt16 result;
    } cases[] = {{"foonew bar", 3, 6, -1}, {"fonewo bar", 2, 5, 0}, {"foo newbar", 4, 7, 1}};
    for (const pastecase& c : cases) {
        settext(c.text);
        EXPECT_EQ(_WEIntelligentPaste(c.start, c.end, we), c.result) << c.text;
    }
}

} // namespace

namespace {

// Two runs that come to share an object's entry merge without disposing the
// object the surviving run still holds.
TEST_F(Runs, MergingKeepsAnObjectStillHeld) {
    settext("ab");
    Handle object = NewHandleClear(sizeof(WEObjectDesc));
    WEStyle s = plain();
    s.tsObject = object;
    ASSERT_EQ(_WESetStyleRange(0, 1, weDoObject, &s, we), noErr);
    // Both characters now have the same handle, hence equal styles, and their runs merge. Giving
    // up the second run must lower a count without disposing the handle.
    ASSERT_EQ(_WESetStyleRange(1, 2, weDoObject, &s, we), noErr);
    check();
    EXPECT_EQ(WECountRuns(we), 1);
    EXPECT_TRUE(IsValidHandle(object));
    ASSERT_EQ(_WEDeleteRange(0, 2, we), noErr);
    check();
    // The emptied record keeps one run for its style, but that run must not keep the object.
    EXPECT_FALSE(IsValidHandle(object));
}

} // namespace

namespace {

// Two records given the same text and history: one styles a flavor's
// segments in one pass, the other segment by segment; their run and style
// tables must agree entry for entry.
class Segments : public ::testing::Test {
protected:
    void SetUp() override {
        fonts::settestmode(true);
        GetPort(&saved);
        const Rect bounds{0, 0, 240, 320};
        ASSERT_EQ(NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0), noErr);
        SetPort(world);
        // Font and size are set before a record is made, because the tests count on its first
        // style being equal to their own plain one, Courier at 10 points.
        TextFont(wetest::courier);
        TextSize(10);
    }
    void TearDown() override {
        // A test that ends early through a failed assertion leaves its records here; one that
        // disposed them has set both to null.
        for (WEReference w : {one, each})
            if (w) WEDispose(w);
        // The old port is put back first, so that the current port does not refer to a world
        // already disposed.
        SetPort(saved);
        DisposeGWorld(world);
    }
    static WEReference made(const std::string& text, bool freeslot) {
        LongRect dest{0, 0, 0, 200}, view{0, 0, 240, 320};
        WEReference we{};
        EXPECT_EQ(WENew(&dest, &view, 0, &we), noErr);
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(deref(h), text.data(), text.size());
        EXPECT_EQ(WEUseText(h, we), noErr);
        if (freeslot) {
            // A style made and dropped again leaves a free slot behind.
            WEStyle s = westyles(werec(we))[westyleruns(werec(we))[0].runIndex].style;
            s.tsSize = 31;
            EXPECT_EQ(_WESetStyleRange(1, 2, weDoSize, &s, we), noErr);
            // Going back to the first size merges the runs into one again, which the one-pass way
            // requires, while the entry made for size 31 stays behind unused.
            s.tsSize = 10;
            EXPECT_EQ(_WESetStyleRange(1, 2, weDoSize, &s, we), noErr);
        }
        return we;
    }
    static std::string tables(WEReference we) {
        std::string out;
        WERec* r = werec(we);
        // The loop goes one past the run count to take in the sentinel, so a wrong end of the
        // table shows up as well.
        for (SInt32 i = 0; i <= r->nRuns; ++i)
            out += std::to_string(westyleruns(r)[i].runStart) + ":" + std::to_string(westyleruns(r)[i].runIndex) + " ";
        out += "|";
        // Free slots are printed too, with their count of 0, so two tables agree only if their
        // entries were made and reused in the same order.
        for (SInt32 i = 0; i < r->nStyles; ++i) {
            const WEStyleEntry& e = westyles(r)[i];
            out += " " + std::to_string(e.refCount) + "/" + std::to_string(e.style.tsFace) + "/" +
                   std::to_string(e.style.tsSize) + "/" + std::to_string(e.style.tsColor.red);
        }
        return out;
    }
    GWorldPtr world{};
    GrafPtr saved{};
    WEReference one{}, each{};
};

WEStyle styled(Style face, SInt16 size, UInt16 red) {
    WEStyle s{};
    s.tsFont = wetest::courier;
    s.tsFace = face;
    s.tsSize = size;
    s.tsColor = RGBColor{red, 0, 0};
    return s;
}

} // namespace

TEST_F(Segments, OnePassAgreesWithSegmentBySegment) {
    const std::string text = "one\rtwo\rthree\rfour\rfive\r";
    const SInt32 n = SInt32(text.size());
    const WEStyle plain = styled(0, 10, 0), b = styled(bold, 10, 0), i = styled(italic, 10, 0),
                  red = styled(0, 10, 0xFFFF), big = styled(bold, 24, 0);
    // In the first case the runs must start at 0, 3, 4, 7 and 8 with the sentinel at 25, one past
    // the 24 characters. Text between segments keeps the style it had, as in the second case from
    // 5 to 9.
    const struct {
        const char* name;
        std::vector<WEStyleSegment> segments;
        UInt32 mode;
    } cases[] = {
        {"alternating lines", {{0, 3, b}, {3, 4, plain}, {4, 7, i}, {7, 8, plain}, {8, n, b}}, weDoAllStyle},
        {"gaps keep the run's style", {{2, 5, b}, {9, 12, red}}, weDoAllStyle},
        {"neighbours of one style merge", {{0, 4, b}, {4, 8, b}, {8, n, big}}, weDoAll | weDoReplaceFace},
        {"the run's own style changes nothing", {{0, n, plain}}, weDoAllStyle},
        {"empty segments are passed over", {{0, 0, b}, {3, 3, i}, {5, n, red}}, weDoAllStyle},
        {"face added, not replaced", {{0, 8, b}, {8, n, i}}, weDoFace},
    };
    // With a free slot in the table, the one-pass way must fill that slot before adding an entry,
    // just as the single calls do.
    for (bool freeslot : {false, true}) {
        for (const auto& c : cases) {
            one = made(text, freeslot);
            each = made(text, freeslot);
            OSErr err = noErr;
            // The result only tells whether the one-pass way was taken; whether it succeeded is in
            // the error.
            EXPECT_TRUE(wesetstylesegments(c.segments, c.mode, one, &err)) << c.name;
            EXPECT_EQ(err, noErr);
            for (const WEStyleSegment& g : c.segments) ASSERT_EQ(_WESetStyleRange(g.start, g.end, c.mode, &g.style, each), noErr);
            EXPECT_EQ(tables(one), tables(each)) << c.name << (freeslot ? " (free slot)" : "");
            std::string why;
            EXPECT_TRUE(wecheckinvariants(one, &why)) << c.name << ": " << why;
            WEDispose(one);
            WEDispose(each);
            // Cleared so that the teardown does not dispose them a second time.
            one = each = WEReference();
        }
    }
}

// Records of more than one run, toggled faces and segments out of order take
// the segment-by-segment way; nothing is changed by the refusal.
TEST_F(Segments, RefusedWhereOnePassWouldDiffer) {
    const std::string text = "abcdefghij";
    const WEStyle b = styled(bold, 10, 0);
    // One pass builds the runs from left to right over a single base style. That fails if the base
    // varies, if a face depends on what is already there, or if a segment starts before the
    // previous one ended, as 4 does before 6.
    const struct {
        const char* name;
        bool tworuns;
        std::vector<WEStyleSegment> segments;
        UInt32 mode;
    } cases[] = {
        {"two runs", true, {{0, 10, b}}, weDoAllStyle},
        {"toggled face", false, {{0, 10, b}}, weDoFace | weDoToggleFace},
        {"out of order", false, {{5, 8, b}, {0, 3, b}}, weDoAllStyle},
        {"overlapping", false, {{0, 6, b}, {4, 8, b}}, weDoAllStyle},
    };
    for (const auto& c : cases) {
        one = made(text, false);
        if (c.tworuns) {
            // Bold in the middle really gives three runs, starting at 0, 2 and 4; anything above
            // one is enough for the refusal.
            ASSERT_EQ(_WESetStyleRange(2, 4, weDoFace, &b, one), noErr);
        }
        const std::string before = tables(one);
        OSErr err = noErr;
        EXPECT_FALSE(wesetstylesegments(c.segments, c.mode, one, &err)) << c.name;
        // A refusal must come before the first change, because the caller then applies the same
        // segments one by one to this record.
        EXPECT_EQ(tables(one), before) << c.name;
        WEDispose(one);
        one = WEReference();
    }
}
