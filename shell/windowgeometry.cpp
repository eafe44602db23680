// Window rectangles kept within the offscreen buffer and the background,
// growing with the size properties and live redrawing, and metal windows.
#include "shell/windowmotion.h"

#include "card/cardwindow.h"
#include "card/sequence.h"
#include "externals/externalservices.h"
#include "foundation/flush.h"
#include "platform/controls.h"
#include "platform/eventhandlers.h"
#include "platform/quickdraw/regionhandle.h"
#include "script/path.h"
#include "shell/handlers.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "storage/records.h"

#include <algorithm>

// A width of 0 counts as not set and gives 15, so size sums still leave room for a bar.
SInt16 sbar() { return mainglobals.sbarwidth ? mainglobals.sbarwidth : 15; }

bool barshown(ControlRef bar) { return bar && IsValidControlHandle(bar) && IsControlVisible(bar); }

void drawbars(WindowRef window, const windloc& location) {
    if (!barshown(location.hscroll)) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    // The origin may stand at the card's scroll position (see correctscroll), while the bars keep
    // their place in the window, so it goes back to 0, 0 before drawing. Only the current port is
    // restored at the end; the new origin and clip stay with the window's port.
    SetOrigin(0, 0);
    Rect offscreen = GetOffScreenBounds();
    ClipRect(&offscreen);
    Draw1Control(location.hscroll);
    Draw1Control(location.vscroll);
    modeup(window);
    SetPort(saved);
}

namespace {

// The triangle of a metal window's grow box below and right of (r, b).
void growtriangle(RgnHandle region, SInt16 r, SInt16 b) {
    // Between OpenRgn and CloseRgn the lines are collected as an outline instead of being drawn,
    // so the last line must end where MoveTo began. With r = 300 and b = 200 the corners are (278,
    // 202), (302, 178) and (302, 202).
    OpenRgn();
    MoveTo(SInt16(r - 22), SInt16(b + 2));
    LineTo(SInt16(r + 2), SInt16(b - 22));
    LineTo(SInt16(r + 2), SInt16(b + 2));
    LineTo(SInt16(r - 22), SInt16(b + 2));
    CloseRgn(region);
}

// The metal ports' bottleneck record: the standard colour procedures with
// the rectangle and region procedures erasing with the metal background.
const QDProcs* metalprocs() {
    // Static because a port keeps only a pointer to its procedures: the record must outlive every
    // port it was given to.
    static QDProcs procs = [] {
        QDProcs p{};
        SetStdCProcs(&p);
        p.rectProc = PobjRTmetaleraserectproc;
        p.rgnProc = PobjRTmetalerasergnproc;
        return p;
    }();
    return &procs;
}

} // namespace

bool windowslimited(const windloc& location) {
    // The window's flag matters only while dontlimitwds is set: it can bring the limit back for
    // one window but cannot lift it.
    return !mainglobals.dontlimitwds || (windowrecord(location).flags & windlimit);
}

bool backgroundfollows(const windloc& location) {
    // A handle too short for a backrec counts as not following, which keeps loadrec from reading
    // past its end.
    return location.back && GetHandleSize(location.back) >= Size(sizeof(backrec)) &&
           (loadrec<backrec>(derefread(location.back)).long2 & 0x4);
}

Rect windowlimits(const windloc& location) {
    Rect limits = mainglobals.growlimit;  // top, left: least height, width; bottom, right: most
    Point size;
    // The properties replace the global limits before the background is applied, so a large
    // maximumSize still cannot take a limited window beyond its background.
    if (windowsizeproperty(location, reinterpret_cast<ConstStr255Param>("\013minimumSize"), &size))
        limits.top = size.v, limits.left = size.h;
    if (windowsizeproperty(location, reinterpret_cast<ConstStr255Param>("\013maximumSize"), &size))
        limits.bottom = size.v, limits.right = size.h;
    if (windowslimited(location) && !backgroundfollows(location)) {
        // The horizontal bar takes from the height, the vertical bar from the width.
        const Point back = backgroundsize(location);
        const int height = back.v + (barshown(location.hscroll) ? sbar() : 0);
        const int width = back.h + (barshown(location.vscroll) ? sbar() : 0);
        // The background can only lower the maximum. With a maximum width of 2000, a background
        // 512 wide and a visible vertical bar of 15, the result is 527. The sums are made in int,
        // so a bar added to a very large background does not overflow before min picks the smaller
        // value.
        limits.bottom = SInt16(std::min<int>(limits.bottom, height));
        limits.right = SInt16(std::min<int>(limits.right, width));
    }
    return limits;
}

void correctscroll(windloc& location, bool viewsizes) {
    WindowRef window = location.window;
    if (!IsValidWindowPtr(window)) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect global;
    windtorect(window, &global);
    windrec record = windowrecord(location);
    record.rect = global;
    storewindowrecord(location, record);
    // Only differences of these bounds are used, so it does not matter what origin the port has at
    // this point.
    Rect port;
    GetWindowPortBounds(window, &port);
    // The horizontal bar takes from the height, the vertical bar from the width.
    const int width = port.right - port.left - (barshown(location.vscroll) ? sbar() : 0);
    const int height = port.bottom - port.top - (barshown(location.hscroll) ? sbar() : 0);
    const Point back = backgroundsize(location);
    // A missing bar counts as scroll position 0, and as the corrections below never go under 0,
    // that direction stays unscrolled.
    const SInt32 oldh = location.hscroll ? GetControl32BitValue(location.hscroll) : 0;
    const SInt32 oldv = location.vscroll ? GetControl32BitValue(location.vscroll) : 0;
    SInt32 h = oldh, v = oldv;
    // Scrolls back by just the part that would show beyond the background. With a background 500
    // wide, h = 200 and a view of 400, only 300 remain to the right, so h drops by 100 to 100 and
    // the view ends at 500. A view of 600 would give -100, which is held at 0.
    if (width > back.h - h) h = std::max<SInt32>(0, h - (width - (back.h - h)));
    if (height > back.v - v) v = std::max<SInt32>(0, v - (height - (back.v - v)));
    // The origin is set even when nothing was corrected, since port and bars must agree on the
    // scroll position; the bars' values are touched only when they change.
    SetOrigin(SInt16(h), SInt16(v));
    if (h != oldh && location.hscroll) SetControl32BitValue(location.hscroll, h);
    if (v != oldv && location.vscroll) SetControl32BitValue(location.vscroll, v);
    if (viewsizes) {
        if (location.vscroll) SetControlViewSize(location.vscroll, height + 1);
        if (location.hscroll) SetControlViewSize(location.hscroll, width + 1);
    }
    SetPort(saved);
}

void limitrect(Rect* r) {
    Rect b = GetOffScreenBounds();
    if (EmptyRect(&b)) return;  // no buffer yet: nothing to keep within
    // Only the right and bottom edges move, and only inward. With left = 100, right = 1300 and a
    // buffer 1024 wide, right becomes 1124.
    r->right = SInt16(std::min<int>(r->right, r->left + (b.right - b.left)));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + (b.bottom - b.top)));
}

void limitrectoback(Rect* r, const windloc* location) {
    if (!location->wind || !location->back) return;
    const windrec w = windowrecord(*location);
    if (mainglobals.dontlimitwds && !(w.flags & windlimit)) return;
    const Point back = backgroundsize(*location);
    // Unlike windowlimits, this goes by the window's style and not by which bars are visible, and
    // adds the bar width to both directions.
    const int extra = w.short2 == windstylescrolling ? sbar() : 0;
    r->right = SInt16(std::min<int>(r->right, r->left + back.h + extra));
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + back.v + extra));
}

void GetWindowRect(WindowRef window, Rect* r, WindowRegionCode code) {
    *r = Rect{};
    // Cleared again on an error, so that a failed call cannot leave a partly filled rectangle.
    if (window && IsValidWindowPtr(window) && GetWindowBounds(window, code, r) != noErr) *r = Rect{};
}

void windtorect(WindowRef window, Rect* r) { GetWindowRect(window, r, kWindowGlobalPortRgn); }

void rectowind(Rect* r, WindowRef window) {
    limitrect(r);
    if (!window || !IsValidWindowPtr(window)) return;
    Rect now;
    windtorect(window, &now);
    const SInt16 width = SInt16(r->right - r->left), height = SInt16(r->bottom - r->top);
    // Sizing comes before the move when either side shrinks, otherwise after it. From 400 by 300
    // to 500 by 200 the window takes both new sides here; to 500 by 400 this step is skipped and
    // the last line does the sizing.
    if (width < now.right - now.left || height < now.bottom - now.top) SizeWindow(window, width, height, true);
    // The false keeps the window's place in the front-to-back order.
    if (r->left != now.left || r->top != now.top) MoveWindow(window, r->left, r->top, false);
    windtorect(window, &now);
    // Measured afresh, so this covers growth held back above as well as a size that did not come
    // out as asked.
    if (now.right - now.left != width || now.bottom - now.top != height) SizeWindow(window, width, height, true);
}

OSStatus PeditRTRedrawForLiveResize(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    // The callback runs in the middle of HandleGrowClick's tracking, so the current window is put
    // back on leaving, whether or not the window was redrawn.
    const windloc saved = mainglobals.curwind;
    OSStatus answer = eventNotHandledErr;
    const WindowRef window = eventwindow(event);
    Rect bounds{};  // none without the parameter
    (void)GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr, &bounds);
    windloc w{};
    if (getwind(window, &w)) {
        mainglobals.curwind = w;
        const windrec record = windowrecord(w);
        // Other windows leave the answer at eventNotHandledErr, so the event goes on to the next
        // handler and they are redrawn only once tracking has ended.
        if ((record.flags & windliveresize) || backgroundfollows(w)) {
            lockscreen();
            // The new rectangle must be in the record before runedit is called, so that the layout
            // and the redraw work from the size being tracked and not from the old one.
            windrec changed = record;
            changed.rect = bounds;
            storewindowrecord(w, changed);
            runedit(actionmoved, 3, window);
            runedit(actionredraw, 0, window);
            drawbars(window, w);
            unlockscreen();
            // Tracking has not returned to the event loop yet, so the buffered drawing is pushed
            // to the screen here; otherwise it could appear late.
            QDFlushPortBuffer(GetWindowPort(window), RgnHandle());
            answer = noErr;
        }
    }
    mainglobals.curwind = saved;
    exitCarbonEvent();
    return answer;
}

void HandleGrowClick(WindowRef window) {
    EventRecord event = mainglobals.event;
    // The window's external gets the click first, as a copy of the event, and a non-zero answer
    // ends the handling.
    if (sendxrtnevent(window, hookgrow, &event)) return;
    if (windowkind(window, classexternal) || windowkind(window, classdisplay)) return;
    windloc w{};
    if (!getwind(window, &w) || !(windowrecord(w).flags & windresizable)) return;
    mainglobals.curwind = w;
    const Rect limits = windowlimits(w);

    EventTypeSpec changed{kEventClassWindow, kEventWindowBoundsChanged};
    EventHandlerRef handler = 0;
    // The live redraw handler exists only while ResizeWindow tracks the mouse, and it is removed
    // before the final size is settled, so the SizeWindow below does not trigger it.
    InstallWindowEventHandler(window, NewEventHandlerUPP(PeditRTRedrawForLiveResize), 1, &changed, nullptr, &handler);
    Rect before, after;
    windtorect(window, &before);
    Rect result{};
    const bool grown = ResizeWindow(window, mainglobals.event.where, &limits, &result);
    if (handler) RemoveEventHandler(handler);
    windtorect(window, &after);
    // The bounds are compared too, because the window may have changed size although ResizeWindow
    // reports no growth.
    if (!grown && before == after) return;
    // The global maximum applies once more here, even if maximumSize allowed more while tracking:
    // with growlimit.right = 1024, a window pulled to 1200 ends at 1024.
    const SInt16 width = SInt16(std::min<int>(after.right - after.left, mainglobals.growlimit.right));
    const SInt16 height = SInt16(std::min<int>(after.bottom - after.top, mainglobals.growlimit.bottom));
    SizeWindow(window, width, height, false);
    // Live redrawing may have changed the record, or the window may be gone from the list, so the
    // copy taken before tracking is not used further. The same lookup follows each later step that
    // can run handlers.
    if (!getwind(window, &mainglobals.curwind)) return;
    if (windowslimited(mainglobals.curwind)) {
        correctscroll(mainglobals.curwind, true);
        // correctscroll works on the current copy; putwind carries it back to the list, from which
        // the next getwind reads.
        putwind(window, &mainglobals.curwind);
    }
    runedit(actionmoved, 1, window);
    if (!getwind(window, &mainglobals.curwind)) return;
    {
        GrafPtr port;
        GetPort(&port);
        SetPortWindowPort(window);
        clipdown();
        Draw1Control(mainglobals.curwind.vscroll);
        Draw1Control(mainglobals.curwind.hscroll);
        clipup();
        SetPort(port);
    }
    (void)cardsend(reinterpret_cast<ConstStr255Param>("\014resizeWindow"), 0, window);  // a notification: its handler's errors were shown
    if (!getwind(window, &mainglobals.curwind)) return;
    // The earlier value is kept and put back instead of 0, so a lock that was already in force
    // survives the redraw.
    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    minidrawedit(&mainglobals.curwind, nullptr);
    mainglobals.lockmessages = locked;
    EconomyFlush(GetWindowPort(window), RgnHandle());
}

void myDrawMetalGrow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    CGrafPtr port = GetWindowPort(window);
    if (!port || !IsValidPort(port)) return;
    static constexpr UInt8 levels[15] = {49, 236, 210, 174, 48, 236, 210, 165, 48, 236, 211, 174, 49, 236, 213};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    PenState pen;
    GetPenState(&pen);
    RGBColor fore;
    GetForeColor(&fore);
    // Pen visibility is a nesting count, negative while hidden. It is noted here so that the
    // ShowPen calls needed for drawing can be matched by as many HidePen calls afterwards.
    const SInt16 visibility = GetPortPenVisibility(port);
    Rect bounds;
    GetPortBounds(port, &bounds);
    const SInt16 b = bounds.bottom, r = bounds.right;
    ScopedRgn triangle;
    growtriangle(triangle, r, b);
    // The box is drawn within its triangle, whatever the drawing before
    // left out of the clip or the visible region (the card leaves the
    // corner out of both), its metal background first.
    SetClip(triangle);
    SetPortVisibleRegion(port, triangle);
    myMetalEraseRgn(triangle, window);
    PenNormal();
    while (GetPortPenVisibility(port) < 0) ShowPen();
    for (int i = 0; i < 15; ++i) {
        // The table holds 8-bit levels and RGBColor takes 16-bit ones: 236 becomes 60416. The same
        // level in all three parts gives a grey.
        const UInt16 level = UInt16(levels[i] * 256);
        const RGBColor c{level, level, level};
        RGBForeColor(&c);
        // Each pass draws a diagonal closer to the corner: the first runs from (r - 2, b - 16) to
        // (r - 16, b - 2), and at i = 14 both ends meet at (r - 2, b - 2).
        MoveTo(SInt16(r - 2), SInt16(b - 16 + i));
        LineTo(SInt16(r - 16 + i), SInt16(b - 2));
    }
    MoveTo(SInt16(r - 2), SInt16(b - 2));
    LineTo(SInt16(r - 2), SInt16(b - 2));
    // Drawing goes on around the box.
    ScopedRgn rest;
    RectRgn(rest, &bounds);
    DiffRgn(rest, triangle, rest);
    // Clip and visible region do not get their former values back: both become the port's bounds
    // without the triangle, so later drawing in this port spares the box.
    SetPortVisibleRegion(port, rest);
    SetClip(rest);
    while (GetPortPenVisibility(port) > visibility) HidePen();
    RGBForeColor(&fore);
    SetPenState(&pen);
    SetPort(saved);
}

bool IsGrowClickInMetalWindow(WindowRef window, Point where) {
    if (!IsMetalWindow(window)) return false;
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    // PtInRect leaves out the right and bottom edges: in a port of 300 by 200 with its origin at
    // 0, 0, the box takes h from 285 to 299 and v from 185 to 199.
    const Rect box{SInt16(bounds.bottom - 15), SInt16(bounds.right - 15), bounds.bottom, bounds.right};
    Point local = where;
    GlobalToLocal(&local);
    return PtInRect(local, &box);
}

void setmetaleraseprocs(GrafPtr port) {
    if (!port || !IsValidPort(port)) return;
    WindowRef window = GetWindowFromPort(port);
    // An offscreen port belongs to no window, so the current window decides for it. A window that
    // is not metal gets null, the standard procedures, which also undoes an earlier metal setting.
    if (!window) window = mainglobals.curwind.window;
    if (window && IsMetalWindow(window))
        SetPortGrafProcs(port, metalprocs());
    else
        SetPortGrafProcs(port, nullptr);
}
