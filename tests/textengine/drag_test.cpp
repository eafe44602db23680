// Drags of text replayed headless: two records in two windows whose drag
// handlers are the engine's, a press inside the selection, moves, a release.
#include "foundation/callbacks.h"
#include "platform/drag.h"
#include "platform/fonts.h"
#include "state/mainglobals.h"
#include "tests/support/headlessdesktop.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Plays whole drags between two records, each in its own window. A test queues pointer steps on
// the headless host, then calls WEClick on the source record, which tracks the drag while those
// steps play. The window's handlers pass tracking and drops on to the engine and note what they
// saw in imageseen and tracked. Afterwards the test reads the text, selection, styles and flags of
// both records. The steps must be queued before the click, since the drag runs inside that call.
constexpr SInt16 courier = 22;  // 6 pixels a character at 10 points

// Turns a handler's refcon back into its record. The refcon is the record's id widened to a
// pointer, not an address, and must not be dereferenced.
WEReference recordof(void* refcon) { return WEReference(UInt32(reinterpret_cast<std::uintptr_t>(refcon))); }

// Set by the tracker and never cleared by it, so a test that drags more than once resets it before
// each drag.
bool imageseen = false;
// What the tracking handlers left on their records: "c" a drop caret shown,
// "h" the drop area hilited, one letter a move within a window.
std::string tracked;

// The flags are read after the engine has handled the message, so the letters show its new state.
// A move with both caret and hilite adds "ch", one with the caret alone "c". The engine's result
// is passed back unchanged.
OSErr tracker(DragTrackingMessage message, WindowRef, void* refcon, DragRef drag) {
    if (veldrag::image(drag)) imageseen = true;
    const OSErr err = WETrackDrag(message, drag, recordof(refcon));
    const UInt32 flags = werec(recordof(refcon))->flags;
    if (message == kDragTrackingInWindow) {
        if (flags & weFDragCaretShown) tracked += "c";
        if (flags & weFDropHilited) tracked += "h";
    }
    return err;
}

OSErr receiver(WindowRef, void* refcon, DragRef drag) { return WEReceiveDrag(drag, recordof(refcon)); }

// One window and its record. content is the window's content area in global coordinates, used to
// turn local points into global ones.
struct pane {
    WindowRef window;
    WEReference we;
    Rect content;
};

class Drag : public ::testing::Test {
protected:
    // The image limit is a global shared with other tests, so it is saved here and put back in
    // TearDown. It is raised to 0x100000 so that the small selections used here stay under it. The
    // two windows lie side by side with a gap of 10 pixels, so a point belongs to one at most.
    void SetUp() override {
        fonts::settestmode(true);
        host = testsupport::opendesktop();
        veldrag::reset();
        savedlimit = mainglobals.translucentdraglimit;
        mainglobals.translucentdraglimit = 0x100000;
        imageseen = false;
        a = open(Rect{40, 20, 240, 320});
        b = open(Rect{40, 330, 240, 630});
    }
    // The invariants are checked while the records still exist. Records go before their windows,
    // and both before the desktop.
    void TearDown() override {
        for (pane* p : {&a, &b}) {
            std::string why;
            EXPECT_TRUE(wecheckinvariants(p->we, &why)) << why;
            WEDispose(p->we);
            DisposeWindow(p->window);
        }
        mainglobals.translucentdraglimit = savedlimit;
        veldrag::reset();
        testsupport::closedesktop(host);
    }
    // The port, font and size are set before WENew because a new record takes its first style from
    // the current port. The tests rely on that for their Courier runs and 6 pixel columns.
    pane open(const Rect& content) {
        pane p{};
        p.content = content;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &p.window), noErr);
        ShowWindow(p.window);
        SetPort(GetWindowPort(p.window));
        TextFont(courier);
        TextSize(10);
        LongRect dest{0, 0, 0, 300}, view{0, 0, 200, 300};
        EXPECT_EQ(WENew(&dest, &view, 0, &p.we), noErr);
        WEFeatureFlag(weFDragAndDrop, weBitSet, p.we);
        WEFeatureFlag(weFUndo, weBitSet, p.we);
        WEActivate(p.we);
        void* refcon = reinterpret_cast<void*>(std::uintptr_t(p.we.id));
        InstallTrackingHandler(&tracker, p.window, refcon);
        InstallReceiveHandler(&receiver, p.window, refcon);
        return p;
    }
    // The lines are worked out anew after the text goes in, and the count is reset so that each
    // test counts only its own changes.
    static void settext(const pane& p, const std::string& text) {
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(deref(h), text.data(), text.size());
        ASSERT_EQ(WEUseText(h, p.we), noErr);
        ASSERT_EQ(WECalText(p.we), noErr);
        WEResetModCount(p.we);
    }
    static std::string text(const pane& p) {
        Handle h = WEGetText(p.we);
        return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    }
    static std::pair<SInt32, SInt32> selection(const pane& p) {
        SInt32 s, e;
        WEGetSelection(&s, &e, p.we);
        return {s, e};
    }
    // The left half of a character column of line 0, local and global.
    static Point local(SInt32 column) { return Point{2, SInt16(column * 6 + 1)}; }
    // Column 5 in the first window: local (2, 31) plus the content corner (40, 20) gives v 42, h
    // 51.
    static Point global(const pane& p, SInt32 column) {
        const Point l = local(column);
        return Point{SInt16(p.content.top + l.v), SInt16(p.content.left + l.h)};
    }
    // Presses at a column of from (of line 0, or at the character at offset
    // press), drags to a column of to, releases.
    void drag(const pane& from, SInt32 column, const pane& to, SInt32 tocolumn, UInt16 modifiers,
              SInt32 press = -1) {
        Point l = local(column);
        // With an offset the press point comes from the engine's own layout, so it can be on any
        // line; column is then ignored.
        if (press >= 0) {
            LongPoint lp;
            SInt16 height;
            WEGetPoint(press, 1, &lp, &height, from.we);
            l = Point{SInt16(lp.v + 2), SInt16(lp.h + 1)};
        }
        const Point g{SInt16(from.content.top + l.v), SInt16(from.content.left + l.h)};
        // Only the script is laid down here; it plays once WEClick starts tracking.
        host->drag(g, global(to, tocolumn), 6, modifiers);
        // WEClick takes a local point, so the source window's port has to be current.
        SetPort(GetWindowPort(from.window));
        WEClick(l, modifiers, ++clicktime, from.we);
        // What is left of the script (keys let go) goes before the next row.
        while (host->stepsleft()) velevents::pump(0);
    }

    std::unique_ptr<velhost::HeadlessHost> host;
    pane a{}, b{};
    SInt32 savedlimit = 0;
    UInt32 clicktime = 5000;
};

TEST_F(Drag, WithinARecord) {
    struct row {
        const char* name;
        const char* text;
        SInt32 selStart, selEnd, press, drop;
        UInt16 modifiers;
        bool smart;
        const char* after;
        SInt32 newStart, newEnd, mods;
    };
    // Moving "def" from 4 to 7 out first leaves "abc  ghi", so the drop at 11 lands at 8 and the
    // moved text is selected from 8 to 11. A move counts 2 changes and a copy 1. With smart spaces
    // the double space closes up and one goes in before "def". A drop inside the selection changes
    // nothing.
    const row rows[] = {
        {"move forwards", "abc def ghi", 4, 7, 5, 11, 0, false, "abc  ghidef", 8, 11, 2},
        {"move backwards", "abc def ghi", 8, 11, 9, 0, 0, false, "ghiabc def ", 0, 3, 2},
        {"copy with option", "abc def ghi", 4, 7, 5, 11, 0x0800, false, "abc def ghidef", 11, 14, 1},
        {"smart spaces", "abc def ghi", 4, 7, 5, 11, 0, true, "abc ghi def", 8, 11, 2},
        {"onto the selection", "abc def ghi", 4, 7, 5, 6, 0, false, "abc def ghi", 4, 7, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        settext(a, r.text);
        // The record serves all rows, so the flag is cleared as well as set.
        WEFeatureFlag(weFIntCutAndPaste, r.smart ? weBitSet : weBitClear, a.we);
        WESetSelection(r.selStart, r.selEnd, a.we);
        drag(a, r.press, a, r.drop, r.modifiers);
        EXPECT_EQ(text(a), r.after);
        EXPECT_EQ(selection(a), std::make_pair(r.newStart, r.newEnd));
        EXPECT_EQ(WEGetModCount(a.we), r.mods);
        if (r.mods) {
            // One undo gives the text back and the count with it.
            EXPECT_EQ(WEUndo(a.we), noErr);
            EXPECT_EQ(text(a), r.text);
            EXPECT_EQ(WEGetModCount(a.we), 0);
            EXPECT_EQ(WERedo(a.we), noErr);
            EXPECT_EQ(text(a), r.after);
        }
        // No drag may outlive its row, whether it dropped or not.
        EXPECT_EQ(veldrag::live(), 0u);
    }
}

TEST_F(Drag, BetweenRecordsCopiesAndKeepsStyles) {
    settext(a, "abc def ghi");
    settext(b, "xyz");
    WESetSelection(4, 7, a.we);
    TextStyle style{};
    style.tsFace = 1;  // bold
    // Bold goes on the dragged word only, so the drop can show that styles travel with the text.
    EXPECT_EQ(WESetStyle(weDoFace, &style, a.we), noErr);
    tracked.clear();
    drag(a, 5, b, 3, 0);
    // Over its own window the drag shows a caret but no drop hilite; over
    // the other both; none is left behind.
    EXPECT_NE(tracked.find("c"), std::string::npos);
    EXPECT_NE(tracked.find("ch"), std::string::npos);
    // The search runs backwards from the first "ch", so this says that no hilite was seen before
    // the caret and hilite appeared together.
    EXPECT_EQ(tracked.rfind("h", tracked.find("ch")), std::string::npos);
    for (const pane* p : {&a, &b}) {
        EXPECT_EQ(werec(p->we)->flags & (weFDragCaretShown | weFDropHilited), 0u);
        EXPECT_EQ(werec(p->we)->dragCaretOffset, -1);
    }
    // The last message handled must be the one for leaving.
    EXPECT_EQ(mainglobals.dragstate, kDragTrackingLeaveHandler);
    // No option key was held, yet the source keeps its text: between records a drag copies.
    EXPECT_EQ(text(a), "abc def ghi");
    EXPECT_EQ(text(b), "xyzdef");
    EXPECT_EQ(selection(b), std::make_pair(3, 6));
    EXPECT_EQ(WEGetModCount(b.we), 1);
    WERunInfo run;
    // Offset 4 is inside the dropped word, whose bold run begins at 3, right after "xyz".
    WEGetRunInfo(4, &run, b.we);
    EXPECT_EQ(run.runStyle.tsFace, 1);
    EXPECT_EQ(run.runStart, 3);
}

TEST_F(Drag, ScriptTextLeavesItsWindowReindented) {
    initcarbonprocs();
    settext(a, "on mouseUp\rbeep\rend mouseUp");
    settext(b, "");
    WEFeatureFlag(weFMonoStyled, weBitSet, a.we);
    const UInt8 yes = 1;
    EXPECT_EQ(WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), 1, &yes, a.we), noErr);
    // With 2 here the dropped line gains two leading spaces, while the source text keeps none.
    EXPECT_EQ(WESetUserInfo(FOUR_CHAR_CODE("TSIZ"), 2, a.we), noErr);
    WESetSelection(11, 15, a.we);  // "beep", from the start of its line
    // The selection is on the second line, so the press is given as offset 12, inside "beep", and
    // column 0 is not used.
    drag(a, 0, b, 0, 0, 12);
    EXPECT_EQ(text(b), "  beep");
    EXPECT_EQ(text(a), "on mouseUp\rbeep\rend mouseUp");
}

TEST_F(Drag, HeldBelowTheViewScrollsAfterTenTicksAndIsNoDrop) {
    settext(a, "abc def ghi");
    std::string lines;
    // Thirty lines are far more than the 40 pixel view below can show, which leaves something to
    // scroll.
    for (int i = 0; i < 30; ++i) lines += "line\r";
    settext(b, lines);
    const LongRect view{0, 0, 40, 300};
    WESetViewRect(&view, b.we);
    WEFeatureFlag(weFAutoScroll, weBitSet, b.we);
    WESetSelection(4, 7, a.we);
    // 120 pixels down is below the 40 pixel view but still within the window's 200 pixels, so the
    // window goes on tracking the drag.
    const Point below{SInt16(b.content.top + 120), SInt16(b.content.left + 20)};
    host->down(global(a, 5));
    // Ten pixels of movement turn the press into a drag.
    host->move(Point{SInt16(global(a, 5).v + 10), global(a, 5).h});
    host->move(below);
    host->wait(5);
    host->move(Point{below.v, SInt16(below.h + 1)});
    SetPort(GetWindowPort(a.window));
    // Not yet ten ticks outside the view: nothing scrolls.
    host->call([&] { EXPECT_EQ(werec(b.we)->destRect.top, 0); });
    // With the first wait this makes 25 ticks outside the view, past the ten needed.
    host->wait(20);
    host->move(Point{below.v, SInt16(below.h + 2)});
    host->up();
    // The whole script above plays during this call.
    WEClick(local(5), 0, ++clicktime, a.we);
    while (host->stepsleft()) velevents::pump(0);
    // Scrolling moves the text up, so the top of its rectangle goes below zero. The release
    // outside the view drops nothing, and both texts stay the same.
    EXPECT_LT(werec(b.we)->destRect.top, 0);
    EXPECT_EQ(text(b), lines);
    EXPECT_EQ(text(a), "abc def ghi");
}

TEST_F(Drag, ReadOnlyRecordsRefuseADrop) {
    settext(a, "abc def ghi");
    settext(b, "xyz");
    // The flag goes on after the text is in, and refuses the drop without touching the source
    // either.
    WEFeatureFlag(weFReadOnly, weBitSet, b.we);
    WESetSelection(4, 7, a.we);
    drag(a, 5, b, 3, 0);
    EXPECT_EQ(text(b), "xyz");
    EXPECT_EQ(text(a), "abc def ghi");
}

TEST_F(Drag, TheImageFollowsTheLimit) {
    settext(a, "abc def ghi");
    WESetSelection(4, 7, a.we);
    RgnHandle hilite = WEGetHiliteRgn(4, 7, a.we);
    Rect bounds;
    GetRegionBounds(hilite, &bounds);
    DisposeRgn(hilite);
    // The limit is compared with the area of the box around the hilited selection, so the test
    // works that out from the engine's own region.
    const SInt32 area = SInt32(bounds.right - bounds.left) * SInt32(bounds.bottom - bounds.top);
    // The limit itself still allows the image; one less does not.
    for (SInt32 limit : {area, area - 1}) {
        imageseen = false;
        mainglobals.translucentdraglimit = limit;
        // The option key makes each drag a copy, which adds text, so the next round starts from
        // fresh text.
        settext(a, "abc def ghi");
        WESetSelection(4, 7, a.we);
        drag(a, 5, a, 11, 0x0800);
        EXPECT_EQ(imageseen, limit == area) << limit;
    }
}

TEST_F(Drag, PressWithoutMovingPlacesTheCaret) {
    settext(a, "abc def ghi");
    WESetSelection(4, 7, a.we);
    // Press and release fall on the same point inside the selection, so no drag starts and the
    // caret lands at 5.
    host->click(global(a, 5));
    SetPort(GetWindowPort(a.window));
    WEClick(local(5), 0, ++clicktime, a.we);
    EXPECT_EQ(selection(a), std::make_pair(5, 5));
    EXPECT_FALSE(WEDraggedToTrash(DragRef()));
}

// Text another program drops comes from its 'TEXT' when Mac Roman holds it
// whole, and else from its Unicode text, as runs of the encodings that hold
// its characters: Greek in Symbol, a dingbat in Zapf Dingbats.
TEST_F(Drag, TextFromAnotherProgramKeepsWhatMacRomanLacks) {
    // The fonts are listed for each byte the record holds, not for each UTF-8 byte. In the second
    // row the accented letter and the space stay in Courier, alpha becomes 'a' in font 23 and the
    // dingbat 'd' in font 13. The Chinese character in the last row has no font and becomes a
    // question mark.
    const struct {
        const char* dropped;  // UTF-8
        const char* text;     // what the record holds
        std::vector<SInt16> fonts;
    } cases[] = {
        {"caf\xC3\xA9", "caf\x8E", {courier, courier, courier, courier}},
        {"\xC3\xA9 \xCE\xB1\xE2\x9D\x84", "\x8E ad", {courier, courier, 23, 13}},
        {"a\xE4\xB8\xAD", "a?", {courier, courier}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        settext(a, "");
        // The pointer has to be over the first window before the drop, as droptext is given no
        // place.
        host->move(global(a, 0));
        host->droptext(c.dropped);
        while (host->stepsleft()) velevents::pump(0);
        // The script is played out first; then the waiting drop is delivered to the record.
        veldrag::runhostdrops();
        EXPECT_EQ(text(a), c.text);
        std::vector<SInt16> fonts;
        for (SInt32 i = 0; i < WEGetTextLength(a.we); ++i) {
            WERunAttributes run;
            _WEGetExtRunInfo(i, &run, a.we);
            fonts.push_back(run.runAttrs.tsFont);
        }
        EXPECT_EQ(fonts, c.fonts);
    }
}

} // namespace
