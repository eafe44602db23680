// Hit testing, carets and the selection's hilite.
#include "wefixture.h"

#include "platform/quickdraw/modes.h"
#include "state/mainglobals.h"

namespace {

using wetest::Record;

// Where the standard drawing left the pen for each segment it drew.
struct drawcall {
    SInt32 offset;  // of the segment's first byte
    Point pen;      // before drawing
    SInt16 font, size;
    Style face;
};
// Null means that nothing is recorded. It points at a vector local to a test, so the test clears
// it before that vector goes away.
std::vector<drawcall>* recorded = nullptr;

// Notes the port's state first and then passes the call on, because the standard drawing moves the
// pen and the starting position would be lost.
void recordingdraw(const void* text, SInt32 length, Fixed slop, JustStyleCode position, WEReference we) {
    if (recorded) {
        drawcall c;
        // The hook gets a bare pointer; its distance from the start of the record's text is the
        // segment's offset.
        c.offset = SInt32(static_cast<const UInt8*>(text) - derefread(WEGetText(we)));
        GetPen(&c.pen);
        GrafPtr port = GetQDPort();
        c.font = GetPortTextFont(port);
        c.size = GetPortTextSize(port);
        c.face = GetPortTextFace(port);
        recorded->push_back(c);
    }
    _WEStdDrawText(text, length, slop, position, we);
}

TEST_F(Record, PointsOutsideTheText) {
    settext("hello world foo");
    // Starts as neither edge value, so the checks below prove that the call stored one.
    SInt8 edge = 9;
    // The vertical coordinate comes first: this is 5 pixels above the text and 10 to the right.
    LongPoint above{-5, 10};
    EXPECT_EQ(WEGetOffset(&above, &edge, we), 0);
    EXPECT_EQ(edge, kTrailingEdge);
    LongPoint below{500, 10};
    EXPECT_EQ(WEGetOffset(&below, &edge, we), 15);
    EXPECT_EQ(edge, kLeadingEdge);
    WERuler r = blankruler();
    r.leftIndent = 10 << 16;
    ruler(weDoLeftIndent, r);
    // Inside the 10-pixel indent, left of the first character.
    LongPoint left{2, 3};
    EXPECT_EQ(WEGetOffset(&left, &edge, we), 0);
    EXPECT_EQ(edge, kTrailingEdge);
    // Right of a wrapped line that ends in a space: before that space.
    LongPoint right{2, 59};
    // Offset 6, after the space, would already be the start of the next line, and a caret placed
    // there would jump down from the line that was clicked.
    EXPECT_EQ(WEGetOffset(&right, &edge, we), 5);
}

TEST_F(Record, PointOfTheEmptyLastLine) {
    settext("ab\r");
    LongPoint p;
    SInt16 h = 0;
    // Offset 3 lies after the final return, on a line that holds no characters, yet it still has a
    // position one line down and a full height.
    WEGetPoint(3, 0, &p, &h, we);
    EXPECT_EQ(p.v, height());
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(h, height());
}

TEST_F(Record, OffsetsArePinnedIntoTheText) {
    settext("abc def");
    LongPoint p;
    // 1000 is pinned to the text's length, 7, and so gives the same point as the next query. The
    // height may be left out by passing null.
    WEGetPoint(1000, 0, &p, nullptr, we);
    LongPoint end;
    WEGetPoint(7, 0, &end, nullptr, we);
    EXPECT_EQ(p.h, end.h);
    // Values no search can return, so a result left unset would fail the checks.
    SInt32 s = -1, e = -1;
    WEFindWord(-20, 0, &s, &e, we);
    EXPECT_EQ(s, 0);
    WEFindLine(99999, 0, &s, &e, we);
    EXPECT_EQ(e, 7);
    WEFindParagraph(-3, 0, &s, &e, we);
    EXPECT_EQ(s, 0);
}

TEST_F(Record, FindLineParagraphAndWord) {
    make(30);
    settext("aaaa bbbb cccc dddd\rxx");
    // Lines: "aaaa " "bbbb " "cccc " "dddd\r" "xx".
    ASSERT_EQ(starts(), (std::vector<SInt32>{0, 5, 10, 15, 20, 22}));
    SInt32 s, e;
    // Offset 10 is both the end of one line and the start of the next, and the edge decides: 0
    // picks the line before it, 5..10, and the leading edge the line after it, 10..15.
    WEFindLine(10, 0, &s, &e, we);
    EXPECT_EQ(s, 5);
    WEFindLine(10, kLeadingEdge, &s, &e, we);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(e, 15);
    // At offset 0 there is no line before, so the first line is the answer with this edge too.
    WEFindLine(0, 0, &s, &e, we);
    EXPECT_EQ(s, 0);
    WEFindParagraph(7, kLeadingEdge, &s, &e, we);
    EXPECT_EQ(s, 0);
    // The paragraph's range includes its return, at offset 19.
    EXPECT_EQ(e, 20);
    WEFindWord(6, kLeadingEdge, &s, &e, we);
    EXPECT_EQ(s, 5);
    // The word ends before its blank, unlike the line, which keeps it.
    EXPECT_EQ(e, 9);
    SInt32 cs, ce;
    // All the text is in one script, so the run is the whole of it, 0..22.
    EXPECT_EQ(_WEGetContext(10, 0, &cs, &ce, we), smRoman);
    EXPECT_EQ(cs, 0);
    EXPECT_EQ(ce, 22);
}

// WEGetOffset(WEGetPoint(o)) is o for every offset, and the caret stands
// where the drawing left the pen after the first o bytes.
TEST_F(Record, RoundTripsAndCaretsMatchTheDrawnText) {
    const char* paragraph = "The quick brown fox jumps over the lazy dog, twice.\rA second  paragraph\rends here";
    struct facecase {
        SInt16 font, size;
        Style face;
        SInt8 alignment;
    } cases[] = {{3, 9, normal, weFlushLeft},  {20, 12, bold, weFlushLeft}, {21, 18, italic, weCenter},
                 {22, 12, normal, weFlushRight}, {20, 14, bold | italic, weFlushLeft}, {21, 12, normal, weJustify}};
    for (const facecase& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << " size " << c.size << " face " << int(c.face));
        make(150);
        settext(paragraph);
        WEStyle style = westyles(werec(we))[0].style;
        style.tsFont = c.font;
        style.tsSize = c.size;
        style.tsFace = c.face;
        ASSERT_EQ(_WESetStyleRange(0, WEGetTextLength(we), weDoFont | weDoSize | weDoFace | weDoReplaceFace, &style, we),
                  noErr);
        WERuler r = blankruler();
        r.alignment = c.alignment;
        ruler(weDoAlignment, r);
        std::vector<drawcall> calls;
        recorded = &calls;
        // The hook is set through a reference made from the function, and WESetInfo takes the
        // address of that reference rather than the function itself.
        const UInt32 hook = weprocref(&recordingdraw);
        WESetInfo(FOUR_CHAR_CODE("draw"), &hook, we);
        WEUpdate(RgnHandle(), we);
        // The hook stays installed; clearing the pointer limits the list to the calls of this one
        // update.
        recorded = nullptr;
        // One style over the whole text means one segment a line, drawn from top to bottom. The
        // lookup by line index below depends on it.
        ASSERT_EQ(SInt32(calls.size()), WECountLines(we));
        const std::string t = text();
        for (SInt32 o = 0; o <= SInt32(t.size()); ++o) {
            SCOPED_TRACE(o);
            LongPoint p;
            SInt16 h;
            WEGetPoint(o, 0, &p, &h, we);
            SInt8 edge;
            // Half the line's height down, so the point is well inside the line and not on the
            // border with its neighbour.
            LongPoint inside{p.v + h / 2, p.h};
            ASSERT_EQ(WEGetOffset(&inside, &edge, we), o);
            // The round trip above is checked for these as well. Justified lines are left out of
            // the pen comparison because their slop is spread over the blanks, which a plain
            // DrawText of the same bytes does not do.
            if (o == SInt32(t.size()) || c.alignment == weJustify) continue;
            const SInt32 lineindex = WEOffsetToLine(o, we);
            const drawcall& d = calls[std::size_t(lineindex)];
            ASSERT_LE(d.offset, o);
            // Puts the port back as it was when the line was drawn, then draws only the bytes from
            // the line's start up to o. Where the pen stops is where the caret must stand, to the
            // pixel.
            TextFont(d.font);
            TextSize(d.size);
            TextFace(d.face);
            MoveTo(d.pen.h, d.pen.v);
            DrawText(t.data(), SInt16(d.offset), SInt16(o - d.offset));
            Point pen;
            GetPen(&pen);
            ASSERT_EQ(p.h, pen.h);
        }
    }
}

TEST_F(Record, HiliteTwiceLeavesTheScreenUnchanged) {
    settext("hello world foo bar baz");
    WEActivate(we);
    WEUpdate(RgnHandle(), we);
    auto pixels = [&] {
        PixMapHandle pm = GetGWorldPixMap(world);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        // A copy of all 240 rows, since the world's own memory changes with the next drawing.
        return std::vector<UInt8>(base, base + GetPixRowBytes(pm) * 240);
    };
    const auto before = pixels();
    _WEHiliteRange(3, 17, we);
    const auto during = pixels();
    // Without this, a hilite that draws nothing would pass the final comparison.
    EXPECT_NE(before, during);
    _WEHiliteRange(3, 17, we);
    EXPECT_EQ(before, pixels());
}

TEST_F(Record, SelectionPinsOrdersAndRemembersItsAnchor) {
    settext(std::string(50, 'x'));
    WESetSelection(10, 4, we);
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 10);
    // The range is stored in order as 4..10, so the flag alone tells that the selection was made
    // from 10 back to 4.
    EXPECT_TRUE(werec(we)->flags & weFAnchorAtEnd);
    WESetSelection(4, 10, we);
    EXPECT_FALSE(werec(we)->flags & weFAnchorAtEnd);
    WESetSelection(-5, 100000, we);
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 50);
}

TEST_F(Record, IdleBlinksOnlyAnActiveCaret) {
    settext("abc");
    UInt32 sleep = 0;
    WEIdle(&sleep, we);
    // The largest sleep value: an inactive record has no caret to blink and asks for no early
    // call. The same holds below for an active record whose selection is not empty.
    EXPECT_EQ(sleep, 0x7FFFFFFFu);
    WEActivate(we);
    WESetSelection(1, 2, we);
    WEIdle(&sleep, we);
    EXPECT_EQ(sleep, 0x7FFFFFFFu);
    WEDeactivate(we);
    // Deactivating twice is deliberate; the second call must leave the record inactive.
    WEDeactivate(we);
    EXPECT_FALSE(WEIsActive(we));
}

// A small scroll (blitted) and a large one (redrawn) end in the same pixels.
TEST_F(Record, SmallAndLargeScrollsAgree) {
    auto pixels = [&] {
        PixMapHandle pm = GetGWorldPixMap(world);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        return std::vector<UInt8>(base, base + GetPixRowBytes(pm) * 240);
    };
    std::string t;
    for (int i = 0; i < 40; ++i) t += "line " + std::to_string(i) + "\r";
    LongRect dest{0, 0, 0, 200}, view{0, 0, 100, 200};
    WEDispose(we);
    ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
    settext(t);
    WEUpdate(RgnHandle(), we);
    // 7 pixels in a view 100 high leave 93 rows that can be moved. The scrolls of 300 exceed the
    // view, so nothing on screen can be reused, and the pair ends at the same position.
    WEScroll(0, -7, we);
    const auto blitted = pixels();
    WEScroll(0, 300, we);
    WEScroll(0, -300, we);
    EXPECT_EQ(blitted, pixels());
}

} // namespace

namespace {

std::vector<Rect>* erased = nullptr;

// Notes the rectangle and still erases, so the update draws as usual.
void recordingerase(const Rect* r, WEReference we) {
    if (erased) erased->push_back(*r);
    _WEStdErase(r, we);
}

TEST_F(Record, SelectionChangesAndHeldRedraw) {
    settext("0123456789abcdefghij");
    WEActivate(we);
    WESetSelection(4, 10, we);
    auto pixels = [&] {
        PixMapHandle pm = GetGWorldPixMap(world);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        return std::vector<UInt8>(base, base + GetPixRowBytes(pm) * 240);
    };
    // Extending 4..10 to 4..12 changes what inverting 10..12 changes.
    const auto before = pixels();
    WESetSelection(4, 12, we);
    const auto extended = pixels();
    WESetSelection(4, 10, we);
    EXPECT_EQ(before, pixels());
    // Inverting 10..12 by hand over the selection 4..10 must give the picture that extending to 12
    // gave. The second call below takes it back, so that the screen matches the stored selection
    // again.
    _WEHiliteRange(10, 12, we);
    EXPECT_EQ(extended, pixels());
    _WEHiliteRange(10, 12, we);
    // With redrawing held the selection is stored and nothing is drawn.
    WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    WESetSelection(0, 3, we);
    EXPECT_EQ(before, pixels());
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 3);
}

TEST_F(Record, ScrollingWhileTrackingMovesByTheFixedStep) {
    std::string t;
    for (int i = 0; i < 60; ++i) t += "line\r";
    settext(t);
    // Both settings are global and are restored at the end; the check between is an EXPECT, which
    // does not leave the test early.
    const SInt16 step = mainglobals.fieldscrollstep, proportional = mainglobals.proportionalscrolling;
    mainglobals.fieldscrollstep = 10;
    mainglobals.proportionalscrolling = 0;
    // Set by hand in place of a real mouse drag. The constant is a mask here, while weFAutoScroll
    // in the next test is a bit number and has to be shifted.
    werec(we)->flags |= weFTracking;
    WEScroll(0, -37, we);
    // The step replaces the distance and keeps its direction: -37 asked for, -10 moved.
    EXPECT_EQ(werec(we)->destRect.top, -10);
    werec(we)->flags &= ~weFTracking;
    mainglobals.fieldscrollstep = step;
    mainglobals.proportionalscrolling = proportional;
}

TEST_F(Record, ScrollIntoViewKeepsTheTextInItsView) {
    std::string t;
    for (int i = 0; i < 60; ++i) t += "line\r";
    LongRect dest{0, 0, 0, 60}, view{0, 0, 100, 60};
    WEDispose(we);
    ASSERT_EQ(WENew(&dest, &view, 1u << weFAutoScroll, &we), noErr);
    settext(t);
    // The last byte is the final return, on the last line that holds text.
    ASSERT_TRUE(_WEScrollIntoView(WEGetTextLength(we) - 1, we));
    WERec* r = werec(we);
    EXPECT_GE(r->destRect.bottom, r->viewRect.bottom);  // never above the view's bottom
    LongPoint p;
    SInt16 h;
    WEGetPoint(WEGetTextLength(we) - 1, 1, &p, &h, we);
    // The line is brought in just far enough for its bottom to meet the view's bottom.
    EXPECT_EQ(p.v + h, r->viewRect.bottom);
    // An offset right of the view is centred.
    make(60);
    WEDispose(we);
    LongRect wide{0, 0, 0, 1000}, narrow{0, 0, 100, 60};
    ASSERT_EQ(WENew(&wide, &narrow, 1u << weFAutoScroll, &we), noErr);
    // Lines now break only at returns, so the 100 characters stay on one line that runs far beyond
    // the narrow view.
    ASSERT_EQ(WEInstallCrOnlyHook(we), noErr);
    settext(std::string(100, 'x'));
    ASSERT_TRUE(_WEScrollIntoView(50, we));
    WEGetPoint(50, 1, &p, &h, we);
    // Half of the view's width of 60.
    EXPECT_EQ(p.h, 30);
}

TEST_F(Record, UpdateErasesBelowTheText) {
    settext("one line");
    std::vector<Rect> calls;
    erased = &calls;
    const UInt32 hook = weprocref(&recordingerase);
    WESetInfo(FOUR_CHAR_CODE("eras"), &hook, we);
    WEUpdate(RgnHandle(), we);
    erased = nullptr;
    ASSERT_EQ(calls.size(), 2u);  // the line, then what lies below the text
    EXPECT_EQ(calls[1].top, height());
    // The second rectangle goes from the end of the only line to the bottom of the view, so old
    // pixels below the text are cleared.
    EXPECT_EQ(calls[1].bottom, 240);
}

} // namespace
