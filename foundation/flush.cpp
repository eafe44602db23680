// Screen flushing, the screen lock and themed erasing.
#include "foundation/flush.h"

#include "foundation/system.h"
#include "platform/appearance.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timemanager.h"
#include "state/mainglobals.h"

#include <algorithm>

namespace {

constexpr PropertyCreator creator = FOUR_CHAR_CODE("ZIZI");
constexpr PropertyTag flushtag = FOUR_CHAR_CODE("FTIM");
// Compared with up-times in nanoseconds: a flush 20,000,000 after the last one waits, one
// 40,000,000 after it goes ahead.
constexpr UInt64 flushinterval = 33333333;  // nanoseconds: 1/30 second
constexpr SInt16 firstcardkind = 100, lastcardkind = 133;

bool cardwindow(WindowRef window) {
    // Validity is tested before visibility and kind, which may be asked of a real window only.
    if (!window || !IsValidWindowPtr(window) || !IsWindowVisible(window)) return false;
    const SInt16 kind = GetWindowKind(window);
    return kind >= firstcardkind && kind <= lastcardkind;
}

void flushnow(CGrafPtr port, RgnHandle region, WindowRef window) {
    QDFlushPortBuffer(port, region);
    // The time is read after the flush, so the interval counts from its end.
    const UInt64 now = AbsoluteToNanoseconds(UpTime());
    SetWindowProperty(window, creator, flushtag, sizeof now, &now);
}

// The state of the theme in the bottlenecks: inactive for a window that is
// not highlighted, on systems that draw an inactive metal theme.
bool bottleneckactive(WindowRef window) { return !RunningOnCarbonXdotfive() || IsWindowHilited(window); }

} // namespace

bool IsMetalWindow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}

void drawmetal(const Rect* rect, RgnHandle region, bool active) {
    RgnHandle saved = NewRgn();
    // Without a region to keep the old clip in, nothing is drawn, since the clip could not be put
    // back.
    if (!saved) return;
    GetClip(saved);
    if (region) {
        RgnHandle clip = NewRgn();
        if (clip) {
            // The intersection keeps the drawing within the port's own clip as well. SetClip
            // copies the region, so it can be disposed of at once.
            SectRgn(saved, region, clip);
            SetClip(clip);
            DisposeRgn(clip);
        }
    }
    DrawThemeBackgroundRect(rect, kThemeBackgroundMetal, active ? kThemeStateActive : kThemeStateInactive);
    SetClip(saved);
    DisposeRgn(saved);
}

// The order matters: the port is fetched only from a window that passed the first two tests.
bool portvalid(WindowRef window) { return window && IsValidWindowPtr(window) && IsValidPort(GetWindowPort(window)); }

void EconomyFlush(CGrafPtr port, RgnHandle region) {
    const WindowRef window = port ? GetWindowFromPort(port) : WindowRef();
    if (!cardwindow(window)) return;
    // The button as the last input left it: a flush takes in no input, so
    // that drawing never lets new keys or clicks in ahead of their time.
    if (velevents::tracking()) {
        // A drag or track is in progress: show it at once.
        flushnow(port, region, window);
        return;
    }
    // There is nothing in the buffer to flush yet. A given region is marked dirty, and checkflush
    // shows it later; without one, no flush is left pending.
    if (!QDIsPortBuffered(port) || !QDIsPortBufferDirty(port)) {
        if (region) {
            QDAddRegionToDirtyRegion(port, region);
            mainglobals.flushpending = 1;
        }
        return;
    }
    UInt64 last = 0;
    ByteCount size = 0;
    // A missing property, or one of another size, counts as a window not flushed before, which is
    // then flushed at once.
    const bool known = GetWindowProperty(window, creator, flushtag, sizeof last, &size, &last) == noErr &&
                       size == sizeof last;
    const UInt64 now = AbsoluteToNanoseconds(UpTime());
    if (!known || now - last > flushinterval) flushnow(port, region, window);
    else mainglobals.flushpending = 1;
}

void checkflush(UInt32 now) {
    static UInt32 lastflush = 0;
    // A second call within the same tick does nothing and leaves the flush pending for a later
    // tick.
    if (!mainglobals.flushpending || now < lastflush + 1) return;
    for (int i = 0; i < mainglobals.windcount; ++i) {
        // Entry i needs (i + 1) * sizeof(windloc) bytes in the handle; the loop ends early if the
        // window count runs past what the handle holds.
        if (!mainglobals.windlist || Size(i + 1) * Size(sizeof(windloc)) > GetHandleSize(mainglobals.windlist)) break;
        // The list is reached through its handle anew on each turn, so no pointer into the block
        // is kept across the flush calls.
        WindowRef window = derefas<windloc>(mainglobals.windlist)[i].window;
        if (!window) continue;
        CGrafPtr port = GetWindowPort(window);
        if (!QDIsPortBuffered(port) || !QDIsPortBufferDirty(port)) continue;
        AbsoluteTime flushed = UpTime();
        QDFlushPortBuffer(port, RgnHandle());
        SetWindowProperty(window, creator, flushtag, sizeof flushed, &flushed);
    }
    mainglobals.flushpending = 0;
    lastflush = now;
}

SInt32 lockscreen() {
    const SInt32 depth = mainglobals.lockdepth;
    // Only the step from 0 to 1 stops screen updates; deeper locks just count, and the unlock from
    // 1 to 0 starts updates again.
    if (depth == 0) DisableScreenUpdates();
    mainglobals.lockdepth = depth + 1;
    return depth + 1;
}

SInt16 unlockscreen() {
    const SInt32 depth = mainglobals.lockdepth;
    // An unlock without a lock leaves the depth at 0 and answers 1, so the count cannot go
    // negative.
    if (depth > 0) {
        mainglobals.lockdepth = depth - 1;
        if (depth == 1) EnableScreenUpdates();
    }
    return mainglobals.lockdepth == 0 ? 1 : 0;
}

void myMetalEraseRgn(RgnHandle region, WindowRef window) {
    // Without a valid window and port the region gets the plain erase instead of the theme.
    if (!portvalid(window)) {
        EraseRgn(region);
        return;
    }
    Rect bounds;
    GetRegionBounds(region, &bounds);
    // The theme is drawn over the bounding rectangle, and the region as clip cuts it to shape.
    drawmetal(&bounds, region, IsWindowHilited(window));
}

void PobjRTmetaleraserectproc(GrafVerb verb, const Rect* rect) {
    // A bottleneck is handed no window, so the current card window decides how the erase looks.
    const WindowRef window = mainglobals.curwind.window;
    if (verb != kQDGrafVerbErase) {
        StdRect(verb, rect);
        return;
    }
    // An inverted rectangle is dropped for erasing; an empty one, with equal edges, passes this
    // test.
    if (BogusRect(rect)) return;
    if (!portvalid(window)) {
        StdRect(verb, rect);
        return;
    }
    drawmetal(rect, RgnHandle(), bottleneckactive(window));
}

void PobjRTmetalerasergnproc(GrafVerb verb, RgnHandle region) {
    const WindowRef window = mainglobals.curwind.window;
    if (verb != kQDGrafVerbErase || !portvalid(window)) {
        StdRgn(verb, region);
        return;
    }
    Rect bounds;
    GetRegionBounds(region, &bounds);
    drawmetal(&bounds, region, bottleneckactive(window));
}

void GetRidOfThatSheetNow(windloc* location) {
    if (!(location->flags & 1)) return;
    // The flag is cleared before the checks, so a later call returns at once even if the window
    // turns out to be invalid here.
    location->flags &= ~UInt16(1);
    const WindowRef window = location->window;
    if (!window || !IsValidWindowPtr(window)) return;
    // The reference constant names the sheet's dialog; the dialog goes with
    // its window.
    const DialogRef sheet = DialogRef(UInt32(GetWRefCon(window)));
    if (const WindowRef w = GetDialogWindow(sheet); w && IsValidWindowPtr(w)) {
        HideSheetWindow(w);
        DisposeDialog(sheet);
    }
    // The dialog is gone or was not valid, so its reference must not stay behind in the window.
    SetWRefCon(window, 0);
}

SInt16 SetPortPenVisibility(CGrafPtr port, SInt16 level) {
    // ShowPen and HidePen work on the current port, hence the guard. Each moves the visibility by
    // one: from -2 to 0 takes two ShowPen calls.
    PortGuard guard(port);
    while (GetPortPenVisibility(port) < level) ShowPen();
    while (GetPortPenVisibility(port) > level) HidePen();
    return GetPortPenVisibility(port);
}

Boolean BogusRect(const Rect* rect) { return rect->left > rect->right || rect->top > rect->bottom; }

Boolean rectinrect(const Rect* inner, const Rect* outer) {
    // With an outer rectangle of 0 to 10 both ways, an inner one ending at 9 lies inside and one
    // ending at 10 does not.
    const Point corners[4] = {{inner->top, inner->left},
                              {inner->top, inner->right},
                              {inner->bottom, inner->right},
                              {inner->bottom, inner->left}};
    return std::all_of(std::begin(corners), std::end(corners), [&](Point p) { return PtInRect(p, outer); });
}

Point InvertQDPoint(Point point, const Rect* rect) {
    // The v is counted from the rectangle's top edge, not from the port's origin: in a rectangle
    // from 20 to 120, v 30 becomes 70. The h is kept.
    point.v = SInt16((rect->bottom - rect->top) - point.v);
    return point;
}

void drawdgrow() {}
