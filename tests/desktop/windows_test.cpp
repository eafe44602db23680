// The Window Manager: layers, activation, hit testing, updates, buffered
// ports, tracking, zooming, collapsing and custom shapes.
#include "tests/desktop/desktoptest.h"

#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::PString;
using desktoptest::pt;
using desktoptest::rect;
using desktoptest::screenpixel;
using desktoptest::window;

// The fixture these tests share. A test first queues mouse or focus steps on the host, then calls
// runscript, which hands each resulting event to the callback. A tracking call made inside the
// callback, such as DragWindow or ResizeWindow, takes the queued moves itself, so the steps must
// be queued before runscript starts.
class Windows : public Desktop {
protected:
    // Every event the script gives, with dumps at the end.
    std::vector<EventRecord> events() {
        std::vector<EventRecord> out;
        runscript([&](const EventRecord& e) { out.push_back(e); });
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // GetWindowList gives the front window and GetNextWindow the one behind it, so the titles
        // come out front to back.
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
            Str255 t;
            GetWTitle(w, t);
            // A Str255 holds its length in its first byte and has no terminator, so the text
            // starts at t + 1 and t[0] bounds it.
            out.emplace_back(reinterpret_cast<char*>(t + 1), t[0]);
        }
        return out;
    }
    // The content rectangle in screen coordinates, without the title bar and frame.
    static Rect content(WindowRef w) {
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }
};

TEST_F(Windows, LayersKeepFloatingWindowsAboveDocuments) {
    WindowRef a = window(kDocumentWindowClass, 0, rect(10, 40, 100, 100), "a");
    WindowRef p = window(kFloatingWindowClass, 0, rect(200, 40, 260, 100), "palette");
    WindowRef b = window(kDocumentWindowClass, 0, rect(20, 60, 110, 120), "b");
    // b was made last and still lands behind the palette: a new window goes to the front of its
    // own layer only.
    EXPECT_EQ(names(), (std::vector<std::string>{"palette", "b", "a"}));
    SelectWindow(a);
    EXPECT_EQ(names(), (std::vector<std::string>{"palette", "a", "b"}));
    EXPECT_EQ(FrontWindow(), p);
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    // With no window to go behind, a goes to the back of the document layer.
    SendBehind(a, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"palette", "b", "a"}));
    SendBehind(b, p);  // behind a window of another layer: stays in its own
    EXPECT_EQ(names(), (std::vector<std::string>{"palette", "b", "a"}));
    WindowRef m = window(kModalWindowClass, 0, rect(50, 50, 150, 150), "modal");
    EXPECT_EQ(names(), (std::vector<std::string>{"modal", "palette", "b", "a"}));
    EXPECT_EQ(FrontNonFloatingWindow(), m);
    // The new class takes a out of the document layer. It joins the floating one behind the
    // palette, and so passes b.
    ASSERT_EQ(HIWindowChangeClass(a, kToolbarWindowClass), noErr);
    EXPECT_EQ(names(), (std::vector<std::string>{"modal", "palette", "a", "b"}));
    Rect widths;
    GetWindowStructureWidths(a, &widths);
    EXPECT_EQ(widths.top, 16);  // it looks like the layer it joined
    Rect acontent;
    GetWindowBounds(a, kWindowContentRgn, &acontent);
    // Only the frame changes with the class: the title bar shrinks from 22 to 16 pixels while the
    // content stays where it was.
    EXPECT_EQ(acontent, rect(10, 40, 100, 100));
    // a is a toolbar window by now, so b is the only document left to find.
    EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), b);
    HideFloatingWindows();
    EXPECT_FALSE(IsWindowVisible(p));
    EXPECT_FALSE(IsWindowVisible(a));  // toolbar windows float too
    EXPECT_EQ(FrontWindow(), m);
    ShowFloatingWindows();
    EXPECT_TRUE(IsWindowVisible(p));
}

TEST_F(Windows, ActivationFollowsTheFrontDocument) {
    WindowRef a = window(kDocumentWindowClass, 0, rect(10, 40, 100, 100), "a");
    WindowRef b = window(kDocumentWindowClass, 0, rect(20, 60, 110, 120), "b");
    EventRecord e;
    // Activate events are not kept in the queue that FlushEvents empties, so the loop after it has
    // to fetch them one by one. Left pending, they would turn up in the list collected below.
    FlushEvents(everyEvent, 0);
    while (WaitNextEvent(activMask, &e, 0, 0)) {}  // the activations of creation
    EXPECT_TRUE(IsWindowActive(b));
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));
    SelectWindow(a);
    std::vector<std::pair<WindowRef, bool>> seen;
    while (WaitNextEvent(activMask, &e, 0, 0)) seen.emplace_back(WindowRef(e.message), e.modifiers & activeFlag);
    // The message of an activate event is the window, and activeFlag tells activation from
    // deactivation. The old front window hears first that it lost its place, then the new one that
    // it gained it.
    EXPECT_EQ(seen, (std::vector<std::pair<WindowRef, bool>>{{b, false}, {a, true}}));
    HideWindow(a);
    seen.clear();
    while (WaitNextEvent(activMask, &e, 0, 0)) seen.emplace_back(WindowRef(e.message), e.modifiers & activeFlag);
    // Hiding the active window passes activation to the next visible document, again with the
    // deactivation first.
    EXPECT_EQ(seen, (std::vector<std::pair<WindowRef, bool>>{{a, false}, {b, true}}));
    DisposeWindow(b);
    EXPECT_FALSE(WaitNextEvent(activMask, &e, 0, 0));  // no events for a window that went
    // b is disposed and a still hidden, so no window is left to be in front.
    EXPECT_EQ(FrontNonFloatingWindow(), WindowRef());
}

TEST_F(Windows, FindWindowPartsOfADocumentWindow) {
    WindowRef w = window(kDocumentWindowClass, kWindowStandardDocumentAttributes, rect(100, 100, 300, 250), "doc");
    struct Case {
        int h, v;
        WindowPartCode part;
    };
    // The content is 100,100 to 300,250 and the title bar the 22 rows above it, so row 89 runs
    // through the middle of the bar. The close box lies 13 pixels in from the left edge, the zoom
    // box 13 in from the right and the collapse box 30 in. Column 99 is the one-pixel frame, and
    // 295,245 lies in the grow corner.
    const Case active[] = {
        {113, 89, inGoAway},  {287, 89, inZoomOut}, {270, 89, inCollapseBox}, {200, 89, inDrag},
        {150, 150, inContent}, {295, 245, inGrow},  {99, 150, inStructure},   {50, 50, inDesk},
        {50, 10, inMenuBar},
    };
    for (const Case& c : active) {
        WindowRef found = 0;
        EXPECT_EQ(FindWindow(pt(c.h, c.v), &found), c.part) << c.h << "," << c.v;
        // The desktop and the menu bar belong to no window, so FindWindow must clear the reference
        // there.
        EXPECT_EQ(found, c.part == inDesk || c.part == inMenuBar ? 0u : w) << c.h << "," << c.v;
    }
    // Boxes of a window that is not active drag; a zoomed window zooms in.
    window(kDocumentWindowClass, 0, rect(400, 300, 500, 400), "other");
    WindowRef found = 0;
    EXPECT_EQ(FindWindow(pt(113, 89), &found), inDrag);
    SelectWindow(w);
    ZoomWindow(w, inZoomOut, false);
    Rect r = content(w);
    // Zooming moved the right edge, so the point is worked out from the new bounds: 14 pixels in
    // and 11 up, the place the zoom box had before.
    EXPECT_EQ(FindWindow(pt(r.right - 14, r.top - 11), &found), inZoomIn);
    HideMenuBar();
    // A hidden menu bar has no height, so a point in its old rows must stop counting as part of
    // it.
    EXPECT_EQ(GetMBarHeight(), 0);
    EXPECT_NE(FindWindow(pt(50, 10), &found), inMenuBar);
    ShowMenuBar();
}

TEST_F(Windows, FramesOfEveryClassAndDefinition) {
    struct Case {
        WindowClass wclass;
        WindowAttributes attributes;
        Rect widths;  // top, left, bottom, right
    };
    const Case cases[] = {
        {kDocumentWindowClass, 0, Rect{22, 1, 1, 1}},
        {kDocumentWindowClass, kWindowNoTitleBarAttribute, Rect{1, 1, 1, 1}},
        {kMovableModalWindowClass, 0, Rect{22, 1, 1, 1}},
        {kFloatingWindowClass, 0, Rect{16, 1, 1, 1}},
        {kFloatingWindowClass, kWindowSideTitlebarAttribute, Rect{1, 16, 1, 1}},
        {kUtilityWindowClass, 0, Rect{16, 1, 1, 1}},
        {kModalWindowClass, 0, Rect{4, 4, 4, 4}},
        {kPlainWindowClass, 0, Rect{1, 1, 1, 1}},
        {kSheetWindowClass, 0, Rect{1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        WindowRef w = window(c.wclass, c.attributes, rect(100, 100, 200, 200));
        Rect widths;
        ASSERT_EQ(GetWindowStructureWidths(w, &widths), noErr);
        EXPECT_EQ(widths, c.widths) << c.wclass << " " << c.attributes;
        Rect structure;
        GetWindowBounds(w, kWindowStructureRgn, &structure);
        // The structure is the content pushed out by the widths on each side. For a plain
        // document, 22 above and 1 elsewhere, that is 99,78 to 201,201.
        EXPECT_EQ(structure, rect(100 - c.widths.left, 100 - c.widths.top, 200 + c.widths.right, 200 + c.widths.bottom));
        DisposeWindow(w);
    }
    // The classic definitions give their class, look and boxes.
    struct Proc {
        SInt16 procID;
        WindowClass wclass;
        SInt16 top;
        bool grow, zoom;
    };
    // Only the top width is compared here. The side-titled floating definition therefore expects
    // 1: its bar takes its room at the left, as in the side title bar row of the table above.
    const Proc procs[] = {
        {documentProc, kDocumentWindowClass, 22, true, false},
        {zoomDocProc, kDocumentWindowClass, 22, true, true},
        {kWindowFullZoomGrowDocumentProc, kDocumentWindowClass, 22, true, true},
        {kWindowDocumentProc, kDocumentWindowClass, 22, false, false},
        {dBoxProc, kModalWindowClass, 4, false, false},
        {movableDBoxProc, kMovableModalWindowClass, 22, false, false},
        {kWindowShadowDialogProc, kPlainWindowClass, 1, false, false},
        {kWindowFloatGrowProc, kFloatingWindowClass, 16, true, false},
        {kWindowFloatSideProc, kFloatingWindowClass, 1, false, false},
    };
    for (const Proc& p : procs) {
        Rect r = rect(100, 100, 200, 200);
        // The last argument is the reference constant, a number of the caller's own that
        // GetWRefCon must hand back unchanged.
        WindowRef w = NewCWindow(nullptr, &r, PString("t"), true, p.procID, kFirstWindowOfClass, true, 7);
        ASSERT_NE(w, WindowRef()) << p.procID;
        WindowClass wclass;
        GetWindowClass(w, &wclass);
        EXPECT_EQ(wclass, p.wclass) << p.procID;
        Rect widths;
        GetWindowStructureWidths(w, &widths);
        EXPECT_EQ(widths.top, p.top) << p.procID;
        WindowAttributes a;
        GetWindowAttributes(w, &a);
        EXPECT_EQ(bool(a & kWindowResizableAttribute), p.grow) << p.procID;
        EXPECT_EQ(bool(a & kWindowFullZoomAttribute), p.zoom) << p.procID;
        EXPECT_EQ(GetWRefCon(w), 7);
        // Attributes change the boxes, not the definition's look.
        ChangeWindowAttributes(w, kWindowCloseBoxAttribute, 0);
        Rect after;
        GetWindowStructureWidths(w, &after);
        // A box is drawn inside the title bar the definition already has, so asking for one must
        // leave all four widths alone.
        EXPECT_EQ(after, widths) << p.procID;
        DisposeWindow(w);
    }
}

TEST_F(Windows, UpdateRegionsLimitDrawing) {
    WindowRef w = window(kDocumentWindowClass, 0, rect(100, 100, 200, 200), "w");
    RgnHandle update = NewRgn();
    // The region comes back in screen coordinates, while ValidWindowRect and InvalWindowRect below
    // take the window's own.
    GetWindowRegion(w, kWindowUpdateRgn, update);
    Rect bounds;
    GetRegionBounds(update, &bounds);
    EXPECT_EQ(bounds, rect(100, 100, 200, 200));  // first shown: all of it, global
    Rect all = rect(0, 0, 100, 100);
    // Validating the whole content removes the update left from first showing the window. Only the
    // small part invalidated next remains: 10,10 to 20,30 in the window, which is 110,110 to
    // 120,130 on the screen.
    ValidWindowRect(w, &all);
    Rect part = rect(10, 10, 20, 30);
    InvalWindowRect(w, &part);
    // Until EndUpdate, drawing is clipped to the update region, so painting the whole content
    // changes only the invalid part.
    BeginUpdate(w);
    SetPortWindowPort(w);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&all);
    EndUpdate(w);
    // Drawing goes to the port's buffer, so the screen can be checked only after a flush.
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    // 115,115 is 15,15 in the window, inside the invalid part; 150,150 is 50,50 and must keep its
    // white.
    EXPECT_EQ(screenpixel(115, 115), 0xFF0000u);  // in the update region
    EXPECT_EQ(screenpixel(150, 150), 0xFFFFFFu);  // outside it
    GetWindowRegion(w, kWindowUpdateRgn, update);
    // The update cycle used the region up, so the window does not ask to be drawn again.
    EXPECT_TRUE(EmptyRgn(update));
    // After EndUpdate the whole port draws again.
    PaintRect(&all);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    EXPECT_EQ(screenpixel(150, 150), 0xFF0000u);
    // Growing with an update adds what was not there before.
    SizeWindow(w, 150, 100, true);
    GetWindowRegion(w, kWindowUpdateRgn, update);
    GetRegionBounds(update, &bounds);
    // The width grew from 100 to 150 and the height stayed, so only the new strip at the right,
    // columns 200 to 250 of the screen, needs drawing.
    EXPECT_EQ(bounds, rect(200, 100, 250, 200));
    DisposeRgn(update);
}

TEST_F(Windows, PortsAreBufferedAndPlacedOnTheScreen) {
    WindowRef w = window(kDocumentWindowClass, 0, rect(100, 100, 200, 200), "w");
    EXPECT_EQ(screenpixel(150, 150), 0xFFFFFFu);
    SetPortWindowPort(w);
    Point p{0, 0};
    LocalToGlobal(&p);
    // The port's 0,0 is the top left of the content, not of the title bar.
    EXPECT_EQ(p, pt(100, 100));
    RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    // 40 to 60 in the window is 140 to 160 on the screen, so the pixel read at 150,150 lies in the
    // middle of the square.
    Rect r = rect(40, 40, 60, 60);
    PaintRect(&r);
    // Drawing shows once the port is flushed, not before.
    EXPECT_TRUE(QDIsPortBufferDirty(GetWindowPort(w)));
    EXPECT_EQ(screenpixel(150, 150), 0xFFFFFFu);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    EXPECT_FALSE(QDIsPortBufferDirty(GetWindowPort(w)));
    EXPECT_EQ(screenpixel(150, 150), 0x0000FFu);
    // A moved window keeps its pixels and its coordinates follow it.
    MoveWindow(w, 300, 200, false);
    // The window moved 200 right and 100 down, and the painted pixel with it: 150,150 becomes
    // 350,250 without another flush.
    EXPECT_EQ(screenpixel(350, 250), 0x0000FFu);
    // The mask leaves the 24 bits of colour that screenpixel is compared with elsewhere.
    EXPECT_EQ(screenpixel(150, 150), velscreen::desktopcolor & 0xFFFFFF);
    p = Point{0, 0};
    LocalToGlobal(&p);
    EXPECT_EQ(p, pt(300, 200));
    SetOrigin(20, 10);
    // A Point is written with v first. After SetOrigin the content's top left has the coordinates
    // h 20 and v 10, so this is that corner and must map to 300,200.
    p = Point{10, 20};
    LocalToGlobal(&p);
    EXPECT_EQ(p, pt(300, 200));
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(w)), w);
    EXPECT_TRUE(QDIsPortBuffered(GetWindowPort(w)));
}

TEST_F(Windows, CoveredContentNeedsNoRedrawing) {
    WindowRef back = window(kDocumentWindowClass, 0, rect(100, 100, 300, 300), "back");
    SetPortWindowPort(back);
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    Rect all = rect(0, 0, 200, 200);
    PaintRect(&all);
    // Clears the update from first showing the window, so that the region read at the end can hold
    // only what uncovering added.
    ValidWindowRect(back, &all);
    QDFlushPortBuffer(GetWindowPort(back), nullptr);
    WindowRef front = window(kDocumentWindowClass, 0, rect(150, 150, 250, 250), "front");
    EXPECT_EQ(screenpixel(200, 200), 0xFFFFFFu);
    MoveWindow(front, 400, 300, false);
    // The green comes back from the buffer of the back window: nothing has painted it again since
    // the front window moved away.
    EXPECT_EQ(screenpixel(200, 200), 0x00FF00u);
    RgnHandle update = NewRgn();
    GetWindowRegion(back, kWindowUpdateRgn, update);
    EXPECT_TRUE(EmptyRgn(update));
    DisposeRgn(update);
}

TEST_F(Windows, AlphaAndShapesOnTheScreen) {
    WindowRef w = window(kPlainWindowClass, 0, rect(100, 100, 200, 200), "w");
    SetPortWindowPort(w);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    Rect all = rect(0, 0, 100, 100);
    PaintRect(&all);
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    EXPECT_EQ(screenpixel(150, 150), 0u);
    // The screen is read straight after this with no flush between, so changing the alpha has to
    // recompose the window by itself.
    SetWindowAlpha(w, 0.5f);
    UInt32 d = velscreen::desktopcolor;
    // The window is black and adds nothing, so what remains is the desktop's share, 128 parts of
    // 255, for each colour channel. A channel of 100 gives (100 * 128 + 127) / 255 = 50.
    UInt32 half = (((d >> 16 & 0xFF) * 128 + 127) / 255) << 16 | (((d >> 8 & 0xFF) * 128 + 127) / 255) << 8 |
                  (((d & 0xFF) * 128 + 127) / 255);
    EXPECT_EQ(screenpixel(150, 150), half);
    float alpha;
    GetWindowAlpha(w, &alpha);
    EXPECT_EQ(alpha, 0.5f);
}

// A window shaped like a ring: the middle of it is a hole onto what is behind.
long ringproc(short, WindowRef window, short message, long param) {
    Rect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    // The parameter points to a record that names the region wanted and holds the handle to fill,
    // so the answer is written into that handle and not returned.
    if (message == kWindowMsgGetRegion) {
        auto* rec = reinterpret_cast<GetWindowRegionRec*>(param);
        if (rec->regionCode == kWindowStructureRgn || rec->regionCode == kWindowContentRgn) {
            RgnHandle hole = NewRgn();
            RectRgn(rec->winRgn, &r);
            Rect inner = r;
            // For a content of 100,100 to 200,200 the hole is 130,130 to 170,170.
            InsetRect(&inner, 30, 30);
            RectRgn(hole, &inner);
            // DiffRgn may write its result over one of its sources, so no third region is needed.
            // The hole is a temporary and is disposed of here.
            DiffRgn(rec->winRgn, hole, rec->winRgn);
            DisposeRgn(hole);
            return noErr;
        }
        if (rec->regionCode == kWindowDragRgn) {
            // The drag region is the top 30 rows, which end exactly where the hole begins.
            SetRectRgn(rec->winRgn, r.left, r.top, r.right, SInt16(r.top + 30));
            return noErr;
        }
        // The error reaches whoever asked: GetWindowRegion with code 99 in the test below returns
        // it.
        return errWindowRegionCodeInvalid;
    }
    if (message == kWindowMsgHitTest) {
        // The point comes packed with v in the high half and h in the low half, which is also the
        // field order of Point.
        Point p{SInt16(param >> 16), SInt16(param & 0xFFFF)};
        Rect bar = r;
        bar.bottom = SInt16(r.top + 30);
        // The hole is not looked at here: any point below the bar answers as content. FindWindow
        // passing through the hole to the window behind depends on the regions given above.
        return PtInRect(p, &bar) ? wInDrag : wInContent;
    }
    return 0;
}

TEST_F(Windows, CustomShapesFromADefinitionProcedure) {
    WindowRef behind = window(kDocumentWindowClass, 0, rect(50, 50, 400, 400), "behind");
    // The first field says which member of the union is in use, so it has to agree with the
    // defProc set next.
    WindowDefSpec def{kWindowDefProcPtr, {}};
    def.u.defProc = ringproc;
    WindowRef ring = 0;
    Rect r = rect(100, 100, 200, 200);
    ASSERT_EQ(CreateCustomWindow(&def, kDocumentWindowClass, 0, &r, &ring), noErr);
    // The window is shown in a step of its own after creation, before any point is looked up in
    // it.
    ShowWindow(ring);
    WindowRef found = 0;
    // Row 110 is in the 30-row bar. The next point, 110,170, is below the bar but in the left side
    // of the ring, columns 100 to 130.
    EXPECT_EQ(FindWindow(pt(110, 110), &found), inDrag);
    EXPECT_EQ(found, ring);
    EXPECT_EQ(FindWindow(pt(110, 170), &found), inContent);
    EXPECT_EQ(found, ring);
    EXPECT_EQ(FindWindow(pt(150, 150), &found), inContent);  // the hole: the window behind
    EXPECT_EQ(found, behind);
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(GetWindowRegion(ring, kWindowStructureRgn, rgn), noErr);
    EXPECT_FALSE(PtInRgn(pt(150, 150), rgn));
    EXPECT_TRUE(PtInRgn(pt(105, 150), rgn));
    ASSERT_EQ(GetWindowRegion(ring, kWindowDragRgn, rgn), noErr);
    Rect drag;
    GetRegionBounds(rgn, &drag);
    EXPECT_EQ(drag, rect(100, 100, 200, 130));
    EXPECT_EQ(GetWindowRegion(ring, 99, rgn), errWindowRegionCodeInvalid);
    DisposeRgn(rgn);
    // The hole shows the window behind; the ring its own pixels.
    SetPortWindowPort(ring);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect all = rect(0, 0, 100, 100);
    // The paint covers the hole too, yet the pixel at 150,150 below keeps the white of the window
    // behind: the shape clips what reaches the screen.
    PaintRect(&all);
    QDFlushPortBuffer(GetWindowPort(ring), nullptr);
    EXPECT_EQ(screenpixel(150, 150), 0xFFFFFFu);
    EXPECT_EQ(screenpixel(105, 150), 0xFF0000u);
}

TEST_F(Windows, Properties) {
    WindowRef w = window(kDocumentWindowClass, 0, rect(10, 40, 100, 100));
    // Eight different bytes, so a copy that is cut short or out of order cannot compare equal.
    UInt64 flushed = 0x0102030405060708ull;
    ASSERT_EQ(SetWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM"), 8, &flushed), noErr);
    UInt64 back = 0;
    ByteCount size = 0;
    EXPECT_EQ(GetWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM"), 8, &size, &back), noErr);
    EXPECT_EQ(back, flushed);
    EXPECT_EQ(size, 8u);
    UInt16 small = 0;
    EXPECT_EQ(GetWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM"), 2, &size, &small), noErr);  // what fits
    // The buffer held 2 bytes, but the size reported is that of the whole property, so a caller
    // can learn how much room it needs.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(GetWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("none"), 8, &size, &back), errWindowPropertyNotFound);
    // The creator differs only in the case of its last letter; codes are compared exactly.
    EXPECT_EQ(GetWindowProperty(w, FOUR_CHAR_CODE("ZIZi"), FOUR_CHAR_CODE("FTIM"), 8, &size, &back), errWindowPropertyNotFound);
    EXPECT_EQ(RemoveWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM")), noErr);
    // The first removal took the property away, so a second one reports that there is none.
    EXPECT_EQ(RemoveWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM")), errWindowPropertyNotFound);
    DisposeWindow(w);
    // A reference to a disposed window has to be recognised as such: calls with a result report an
    // error, and lookups give an empty answer.
    EXPECT_EQ(SetWindowProperty(w, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("FTIM"), 8, &flushed), errInvalidWindowPtr);
    EXPECT_FALSE(IsValidWindowPtr(w));
    EXPECT_EQ(GetWindowPort(w), CGrafPtr());
    SetWTitle(w, PString("gone"));  // calls on a window that went do nothing
    MoveWindow(w, 1, 1, true);
}

TEST_F(Windows, DraggingRaisesBoundsEventsAndStaysBelowTheMenuBar) {
    WindowRef back = window(kDocumentWindowClass, 0, rect(100, 100, 200, 200), "back");
    WindowRef front = window(kDocumentWindowClass, 0, rect(300, 100, 400, 200), "front");
    // A handler keeps the window on its row while it is dragged.
    static int changing, changed;
    changing = changed = 0;
    auto onrow = [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        if (GetEventKind(e) == kEventWindowBoundsChanged) {
            ++changed;
            return noErr;
        }
        ++changing;
        Rect original, current;
        EXPECT_EQ(GetEventParameter(e, kEventParamOriginalBounds, typeQDRectangle, nullptr, sizeof(Rect), nullptr, &original), noErr);
        EXPECT_EQ(GetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof(Rect), nullptr, &current), noErr);
        // Shifts the proposed rectangle back to its original top and leaves its sides alone. A
        // step that would put the top at 112 is moved up by 12.
        OffsetRect(&current, 0, SInt16(original.top - current.top));
        // Writing the parameter back is what steers the drag: the window goes where the event says
        // once the handler is done.
        SetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, sizeof(Rect), &current);
        return noErr;
    };
    EventTypeSpec kinds[] = {{kEventClassWindow, kEventWindowBoundsChanging}, {kEventClassWindow, kEventWindowBoundsChanged}};
    InstallWindowEventHandler(back, onrow, 2, kinds, nullptr, nullptr);
    // With the command key the window behind is dragged without coming forward.
    host->drag(pt(150, 89), pt(190, 139), 4, cmdKey);
    runscript([](const EventRecord& e) {
        WindowRef w = 0;
        if (e.what == mouseDown && FindWindow(e.where, &w) == inDrag) DragWindow(w, e.where, nullptr);
    });
    // The mouse went 40 right and 50 down. The handler undid the 50, so only the columns changed.
    EXPECT_EQ(content(back), rect(140, 100, 240, 200));
    // The drag has four steps, and each raises one event before the move and one after it.
    EXPECT_EQ(changing, 4);
    EXPECT_EQ(changed, 4);
    // The drag began on the back window, which must still be behind: the command key kept it from
    // being selected.
    EXPECT_EQ(FrontNonFloatingWindow(), front);
    // Dragged up, the title bar stops under the menu bar.
    host->drag(pt(350, 89), pt(350, 0), 3);
    runscript([](const EventRecord& e) {
        WindowRef w = 0;
        if (e.what == mouseDown && FindWindow(e.where, &w) == inDrag) DragWindow(w, e.where, nullptr);
    });
    // The mouse goes up 89 pixels, which would put the content's top at 11. It stops where the
    // 22-pixel title bar just touches the menu bar.
    EXPECT_EQ(content(front).top, GetMBarHeight() + 22);
}

TEST_F(Windows, GrowingWithinLimits) {
    WindowRef w = window(kDocumentWindowClass, kWindowResizableAttribute, rect(100, 100, 200, 200), "w");
    // In a size limit the fields mean least height, least width, greatest height and greatest
    // width, in that order.
    Rect limits{80, 50, 150, 300};  // height 80..150, width 50..300
    Rect result{};
    Boolean changed = false;
    host->drag(pt(195, 195), pt(600, 120), 2);
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) changed = ResizeWindow(w, e.where, &limits, &result);
    });
    EXPECT_TRUE(changed);
    // The drag of 405 right and 75 up would make the window 505 wide and 25 high. The limits hold
    // it to 300 by 80, and the top left corner stays put.
    EXPECT_EQ(result, rect(100, 100, 400, 180));
    // A grow that ends where it started changes nothing.
    host->drag(pt(395, 175), pt(395, 175), 1);
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) changed = ResizeWindow(w, e.where, &limits, &result);
    });
    EXPECT_FALSE(changed);
    // GrowWindow only answers the size.
    long size = 0;
    host->drag(pt(395, 175), pt(355, 195), 2);
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) size = GrowWindow(w, e.where, &limits);
    });
    // The size is packed with the height in the high half. From 300 by 80, a drag of 40 left and
    // 20 down gives a width of 260 and a height of 100.
    EXPECT_EQ(size, (100L << 16) | 260);
    // The window keeps the bounds from the first drag: applying the size is left to the caller of
    // GrowWindow.
    EXPECT_EQ(content(w), rect(100, 100, 400, 180));
}

TEST_F(Windows, TheScriptEndingReleasesTheButton) {
    WindowRef w = window(kDocumentWindowClass, kWindowResizableAttribute, rect(100, 100, 200, 200), "w");
    host->down(pt(195, 195));
    // No release is queued after this move. ResizeWindow waits for one, so the end of the script
    // has to supply it or the test would hang.
    host->move(pt(210, 210));
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) ResizeWindow(w, e.where, nullptr, nullptr);
    });
    EXPECT_FALSE(velevents::buttondown());
    // The mouse moved 15 each way before the script ran out, and that much of the resize is kept.
    // Without limits nothing holds it back.
    EXPECT_EQ(content(w), rect(100, 100, 215, 215));
}

TEST_F(Windows, CloseBoxCountsOnlyWhenReleasedInside) {
    WindowRef w = window(kDocumentWindowClass, kWindowCloseBoxAttribute, rect(100, 100, 200, 200), "w");
    std::vector<bool> results;
    UInt32 pressed = 0;
    auto track = [&](const EventRecord& e) {
        if (e.what == mouseDown && FindWindow(e.where, nullptr) == inGoAway) results.push_back(TrackGoAway(w, e.where));
    };
    host->down(pt(113, 89));
    // This runs between the press and the release, while TrackGoAway is still waiting, which is
    // the only moment the pressed look can be read.
    host->call([&] { pressed = screenpixel(113, 89); });
    host->up();
    runscript(track);
    // The release comes at column 160, outside the box, so the second tracking must answer false.
    host->drag(pt(113, 89), pt(160, 89), 2);
    runscript(track);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(pressed, 0u);  // shown pressed while tracked
    // The pressed look has to go once tracking ends, also when the release was outside.
    EXPECT_NE(screenpixel(113, 89), 0u);
}

TEST_F(Windows, ZoomStatesAndCollapsing) {
    WindowRef w = window(kDocumentWindowClass, kWindowStandardDocumentAttributes, rect(100, 100, 200, 200), "w");
    EXPECT_FALSE(IsWindowInStandardState(w, nullptr, nullptr));
    ZoomWindow(w, inZoomOut, false);
    Rect standard;
    EXPECT_TRUE(IsWindowInStandardState(w, nullptr, &standard));
    EXPECT_EQ(content(w), standard);
    // The content stops 3 pixels short of the 640 by 480 screen at the sides and bottom. With the
    // one-pixel frame and the 22-pixel title bar counted, the structure keeps a gap of 2 pixels on
    // each side and under the menu bar.
    EXPECT_EQ(standard, rect(3, GetMBarHeight() + 24, 640 - 3, 480 - 3));
    ZoomWindow(w, inZoomIn, false);
    EXPECT_EQ(content(w), rect(100, 100, 200, 200));
    Rect mine = rect(50, 60, 250, 260);
    // A standard state set by the program replaces the computed one, so the next zoom out goes to
    // this rectangle.
    SetWindowStandardState(w, &mine);
    ZoomWindow(w, inZoomOut, false);
    EXPECT_EQ(content(w), mine);

    static std::vector<UInt32> kinds;
    kinds.clear();
    auto note = [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        kinds.push_back(GetEventKind(e));
        // The handler only takes notes. Answering that the event was not handled lets it go on to
        // the others.
        return eventNotHandledErr;
    };
    EventTypeSpec specs[] = {{kEventClassWindow, kEventWindowCollapsed}, {kEventClassWindow, kEventWindowExpanded}};
    InstallApplicationEventHandler(note, 2, specs, nullptr, nullptr);
    ASSERT_TRUE(IsWindowCollapsable(w));
    ASSERT_EQ(CollapseWindow(w, true), noErr);
    EXPECT_TRUE(IsWindowCollapsed(w));
    Rect structure;
    GetWindowBounds(w, kWindowStructureRgn, &structure);
    // The content is 50,60 to 250,260, so the bar spans rows 38 to 60 with a pixel of frame at
    // each side. The structure now ends where the content used to begin.
    EXPECT_EQ(structure, rect(49, 38, 251, 60));  // the title bar only
    EXPECT_EQ(FindWindow(pt(100, 100), nullptr), inDesk);
    // The collapse box works by itself; a click on it expands again.
    host->click(pt(220, 49));
    // The callback does nothing, so the expansion checked next comes from the event handling
    // itself. The click is 30 pixels in from the right edge and 11 above the content.
    runscript([](const EventRecord&) {});
    EXPECT_FALSE(IsWindowCollapsed(w));
    EXPECT_EQ(kinds, (std::vector<UInt32>{kEventWindowCollapsed, kEventWindowExpanded}));
    WindowRef floating = window(kFloatingWindowClass, 0, rect(400, 100, 450, 150));
    EXPECT_FALSE(IsWindowCollapsable(floating));
    // A window without a collapse box is refused with an error, not ignored.
    EXPECT_EQ(CollapseWindow(floating, true), paramErr);
}

TEST_F(Windows, SheetsHangUnderTheirParent) {
    WindowRef parent = window(kDocumentWindowClass, 0, rect(100, 100, 400, 300), "parent");
    window(kDocumentWindowClass, 0, rect(150, 150, 350, 350), "other");
    WindowRef sheet = 0;
    // Only the size, 200 by 80, counts: showing the sheet gives it its place.
    Rect r = rect(0, 0, 200, 80);
    EXPECT_EQ(CreateNewWindow(kSheetWindowClass, 0, &r, &sheet), noErr);
    ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
    // The sheet is centred on its parent, whose middle is column 250, so it spans 150 to 350. Its
    // content starts one pixel below the parent's content top, which leaves row 100 for its frame.
    EXPECT_EQ(content(sheet), rect(150, 101, 350, 181));
    // The sheet stands directly in front of its parent, with no other window between them.
    EXPECT_EQ(GetNextWindow(sheet), parent);
    WindowRef p = 0;
    GetSheetWindowParent(sheet, &p);
    EXPECT_EQ(p, parent);
    SelectWindow(parent);
    // Selecting the parent brings the pair forward, with the sheet still ahead of it.
    EXPECT_EQ(GetWindowList(), sheet);
    EXPECT_EQ(HideSheetWindow(sheet), noErr);
    EXPECT_FALSE(IsWindowVisible(sheet));
}

TEST_F(Windows, ModalWindowsRefuseClicksBehindThem) {
    WindowRef doc = window(kDocumentWindowClass, 0, rect(10, 40, 100, 100), "doc");
    WindowRef palette = window(kFloatingWindowClass, 0, rect(120, 40, 180, 100), "palette");
    WindowRef utility = window(kUtilityWindowClass, 0, rect(500, 40, 560, 100), "utility");
    WindowRef modal = window(kMovableModalWindowClass, 0, rect(200, 200, 300, 300), "modal");
    WindowModality modality;
    GetWindowModality(modal, &modality, nullptr);
    // The class alone makes the window application modal; nothing was set on it.
    EXPECT_EQ(modality, kWindowModalityAppModal);
    GetWindowModality(doc, &modality, nullptr);
    EXPECT_EQ(modality, kWindowModalityNone);
    // Queues a click for each point and lists the window found for each mouse-down that arrives. A
    // refused click leaves no entry, so the list can be shorter than the points.
    auto clicks = [&](std::vector<Point> points) {
        for (Point p : points) host->click(p);
        std::vector<WindowRef> got;
        runscript([&](const EventRecord& e) {
            if (e.what != mouseDown) return;
            WindowRef w = 0;
            FindWindow(e.where, &w);
            got.push_back(w);
        });
        return got;
    };
    // The document and palette behind it refuse; the modal window, the
    // menu bar and the utility window in front answer.
    const std::vector<Point> all = {pt(50, 70), pt(150, 70), pt(250, 250), pt(50, 10), pt(530, 70), pt(250, 180)};
    // Six clicks give four entries: those on the document and the palette are gone. The zero is
    // the menu bar, and the last point, 250,180, is in the modal window's own title bar.
    EXPECT_EQ(clicks(all), (std::vector<WindowRef>{modal, 0, utility, modal}));
    // A refused press must not leave the button recorded as down.
    EXPECT_FALSE(velevents::buttondown());
    // Without modality every click arrives.
    SetWindowModality(modal, kWindowModalityNone, 0);
    EXPECT_EQ(clicks(all), (std::vector<WindowRef>{doc, palette, modal, 0, utility, modal}));
}

TEST_F(Windows, ASheetBlocksItsParentButLetsItMove) {
    WindowRef parent = window(kDocumentWindowClass, 0, rect(100, 100, 400, 300), "parent");
    WindowRef other = window(kDocumentWindowClass, 0, rect(450, 100, 550, 200), "other");
    WindowRef sheet = 0;
    Rect r = rect(0, 0, 200, 80);
    EXPECT_EQ(CreateNewWindow(kSheetWindowClass, 0, &r, &sheet), noErr);
    ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
    std::vector<std::pair<WindowRef, WindowPartCode>> got;
    // Notes each press that arrives with the part it hit, then follows a press in a title bar
    // through its drag, which uses up the queued moves.
    auto record = [&](const EventRecord& e) {
        if (e.what != mouseDown) return;
        WindowRef w = 0;
        WindowPartCode part = FindWindow(e.where, &w);
        got.emplace_back(w, part);
        if (part == inDrag) DragWindow(w, e.where, nullptr);
    };
    // This point lies below the sheet, which ends at row 181, so the refusal is due to the sheet's
    // hold on its parent and not to being covered.
    host->click(pt(200, 250));  // the parent's content: refused
    host->click(pt(500, 150));  // another window: fine
    host->drag(pt(300, 89), pt(320, 109), 2);  // the parent's title bar still drags
    runscript(record);
    using Hit = std::pair<WindowRef, WindowPartCode>;
    EXPECT_EQ(got, (std::vector<Hit>{{other, inContent}, {parent, inDrag}}));
    EXPECT_EQ(content(parent), rect(120, 120, 420, 320));
    // The parent was dragged by 20,20, and the sheet moved from 150,101 by the same amount.
    EXPECT_EQ(content(sheet), rect(170, 121, 370, 201));  // it went along
    HideSheetWindow(sheet);
    got.clear();
    // The same point is still in the parent's content after the move, so the sheet being hidden is
    // what lets the click through.
    host->click(pt(200, 250));
    runscript(record);
    EXPECT_EQ(got, (std::vector<Hit>{{parent, inContent}}));
}

TEST_F(Windows, HiddenWhileThePlayerIsBehind) {
    WindowRef hides = window(kFloatingWindowClass, kWindowHideOnSuspendAttribute, rect(10, 40, 60, 90));
    WindowRef stays = window(kDocumentWindowClass, 0, rect(100, 40, 160, 90));
    host->focus(false);
    // Runs between losing and regaining the focus, since the window is visible again once the
    // script is over.
    host->call([&] {
        EXPECT_FALSE(IsWindowVisible(hides));
        EXPECT_TRUE(IsWindowVisible(stays));
    });
    host->focus(true);
    std::vector<UInt32> messages;
    runscript([&](const EventRecord& e) {
        if (e.what == osEvt) messages.push_back(UInt32(e.message));
    });
    EXPECT_TRUE(IsWindowVisible(hides));
    // The high byte 1 marks a suspend or resume event and the lowest bit tells them apart: clear
    // for suspend, set for resume.
    EXPECT_EQ(messages, (std::vector<UInt32>{0x01000000u, 0x01000001u}));
}

TEST_F(Windows, DumpListsFrontToBack) {
    WindowRef a = window(kDocumentWindowClass, kWindowCollapseBoxAttribute, rect(10, 40, 100, 100), "Report");
    window(kFloatingWindowClass, 0, rect(200, 40, 260, 100), "Tools");
    CollapseWindow(a, true);
    // The floating window comes first although it was made second, as its number shows. The
    // collapsed window is still listed with its full content bounds.
    EXPECT_EQ(velwindows::dump(),
              "#2 floating \"Tools\" 200,40,260,100 visible hilited\n"
              "#1 document \"Report\" 10,40,100,100 visible hilited collapsed\n");
}

} // namespace

// Content a window gains shows its content colour until drawn; what it had
// stays, and the port's own back colour is not touched.
TEST_F(Windows, GrownContentShowsTheContentColour) {
    WindowRef w = window(kDocumentWindowClass, 0, rect(100, 100, 200, 200), "w");
    const RGBColor grey{0x8080, 0x8080, 0x8080};
    ASSERT_EQ(SetWindowContentColor(w, &grey), noErr);
    RGBColor back{}, stored{};
    ASSERT_EQ(GetWindowContentColor(w, &stored), noErr);
    EXPECT_EQ(stored.red >> 8, 0x80);
    // Widens the content from 100 to 150, so columns 100 to 150 of the window are new.
    SizeWindow(w, 150, 100, true);
    SetPortWindowPort(w);
    GetBackColor(&back);
    // The three channels are combined with a bitwise and, so the result is full only if each of
    // them is: the back colour is still white.
    EXPECT_EQ(back.red & back.green & back.blue, 0xFFFF);
    RGBColor px{};
    // GetCPixel reads the port in its own coordinates: column 50 was there before the growth,
    // column 120 below is in the new strip.
    GetCPixel(50, 50, &px);  // the old content
    EXPECT_EQ(px.red >> 8, 0xFF);
    GetCPixel(120, 50, &px);  // the new strip
    EXPECT_EQ(px.red >> 8, 0x80);
    EXPECT_EQ(SetWindowContentColor(WindowRef(), &grey), errInvalidWindowPtr);
    // The handle is a made-up number and points to no palette: the test only checks that the
    // window keeps it and gives it back.
    SetPalette(w, PaletteHandle(0x12345u), false);
    EXPECT_EQ(GetPalette(w), Handle(0x12345u));
}
