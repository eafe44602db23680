// The tracking loops of windows (dragging, resizing, the boxes), zooming and
// collapsing.
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw/regionhandle.h"
#include "platform/windows/internal.h"

#include <algorithm>
#include <cstdlib>

namespace wm {

namespace {

// Smallest content width and height, in pixels, for ResizeWindow and GrowWindow when the caller
// passes no size limits.
constexpr int minside = 32;
// Zoom states closer than this on every edge count as the same.
constexpr int zoomslop = 7;

// Calls step with the mouse after each input while the button is down;
// answers where the mouse was when it came up.
template <class Step> Point track(Step&& step) {
    // The screen is brought up to date before the next input is pumped, so whatever the last step
    // changed is visible while the loop waits. The release point is returned and not passed to
    // step, so a caller that depends on it must use the return value, as trackbox does.
    for (;;) {
        velscreen::update();
        velevents::pump(1);
        Point where;
        GetGlobalMouse(&where);
        if (!velevents::tracking()) {
            velevents::endtracking();
            return where;
        }
        step(where);
    }
}

// The right and bottom edges are exclusive: with left 0 and right 1024, h = 1500 becomes 1023. The
// inner max keeps the upper bound from falling below the lower one, which std::clamp requires, so
// an empty rectangle pins to its left and top.
Point pin(Point p, const Rect& r) {
    p.h = std::clamp<SInt16>(p.h, r.left, SInt16(std::max<int>(r.left, r.right - 1)));
    p.v = std::clamp<SInt16>(p.v, r.top, SInt16(std::max<int>(r.top, r.bottom - 1)));
    return p;
}

// A thin outline shown over everything while GrowWindow tracks.
struct Outline final : velscreen::Layer {
    Rect box{0, 0, 0, 0};
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) {
                bool edge = v == box.top || v == box.bottom - 1 || h == box.left || h == box.right - 1;
                // Black and white alternate along the edge, so the outline shows on dark and light
                // backgrounds alike. Pixels inside it are not written and keep what lies below.
                if (edge) out.at(h, v) = ((h + v) & 1) ? 0xFF000000 : 0xFFFFFFFF;
            }
    }
    Rect extent() const override { return box; }
};

// The area of a box part of the window (global).
qd::Region boxregion(const Window& w, SInt16 hit) {
    // A custom frame has a region for its close box only. Any other hit gets a default region, and
    // boxrect is not consulted.
    if (w.frame == Frame::custom) return hit == wInGoAway ? region(w, kWindowCloseBoxRgn) : qd::Region();
    return qd::Region(boxrect(w, hit));
}

// Content bounds to zoom out to. A state set by SetWindowStandardState wins; otherwise they are
// computed afresh on each call from the space available on the main device.
Rect standardstate(const Window& w) {
    if (w.hasstandard) return w.standard;
    Rect avail;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &avail);
    Rect wid = widths(w);
    // The frame widths and a gap of 2 pixels come off each side, because the result is the content
    // and the frame must fit around it. With an available top of 22 and a title bar of 20, the
    // content starts at 44.
    return qd::makerect(avail.top + wid.top + 2, avail.left + wid.left + 2, avail.bottom - wid.bottom - 2,
                        avail.right - wid.right - 2);
}

// Sends a notification after the fact and drops the answer, unlike collapseclick, which acts on
// it.
void sendwindowevent(Window& w, UInt32 kind) {
    (void)velhandlers::send(GetWindowEventTarget(w.ref), kEventClassWindow, kind,  // an event nobody handles needs nothing more
                      [&](EventRef e) { SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4, &w.ref); });
}

// Tracks a box: shown pressed while the mouse is in it; true when released there.
bool trackbox(Window& w, Point start, SInt16 hit) {
    // The area is taken once, before the loop, and serves every test until the button comes up.
    qd::Region area = boxregion(w, hit);
    auto inside = [&](Point p) { return area.contains(p.h, p.v); };
    bool in = inside(start);
    auto show = [&](bool pressed) {
        w.pressed = pressed ? hit : SInt16(wNoHit);
        drawframe(w);
    };
    // Drawn before the loop starts, so the box reacts to the press itself and not only to the
    // first movement.
    show(in);
    Point end = track([&](Point p) {
        bool now = inside(p);
        // The frame is redrawn only when the mouse crosses the edge of the box, not on every step.
        if (now != in) show(in = now);
    });
    in = inside(end);
    // The pressed look is cleared whatever the outcome; the caller carries out the action, if
    // there is one.
    show(false);
    return in;
}

} // namespace

} // namespace wm

using namespace wm;

void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect) {
    Window* w = find(window);
    if (!w) return;
    // Holding the command key drags the window without selecting it.
    if (!(GetCurrentKeyModifiers() & cmdKey)) SelectWindow(window);
    // This limits the mouse, not the window, so parts of the window can still leave the rectangle.
    Rect limit = boundsRect ? qd::sectrect(*boundsRect, velscreen::bounds()) : velscreen::bounds();
    Rect original = w->content, previous = original;
    Point last = startPt;
    track([&](Point p) {
        p = pin(p, limit);
        // The comparison uses the pinned point, so moving about beyond the limit causes no further
        // work. The window is looked up again because input handled between steps may have closed
        // it, and w would then be stale.
        if (p == last || !find(window)) return;
        last = p;
        // Each proposal starts from the original bounds and the whole distance from startPt, so
        // corrections made in one step do not add up over the drag.
        Rect proposed = original;
        OffsetRect(&proposed, SInt16(p.h - startPt.h), SInt16(p.v - startPt.v));
        // The title bar stays below the menu bar.
        int top = proposed.top - widths(*w).top, bar = GetMBarHeight();
        // With a menu bar of 22 and a frame top of 10, the proposal moves down by 12.
        if (top < bar) OffsetRect(&proposed, 0, SInt16(bar - top));
        Rect current = boundschanging(*w, original, previous, proposed,
                                      kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged);
        // The handler of the change may have closed the window.
        if (!find(window)) return;
        // A handler may change the position but not the size: only the top left of its answer is
        // used.
        current = qd::makerect(current.top, current.left, current.top + (w->content.bottom - w->content.top),
                               current.left + (w->content.right - w->content.left));
        if (current == w->content) return;
        setcontent(*w, current, false);
        boundschanged(*w, original, previous, kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged);
        previous = current;
    });
}

// The top left corner of each proposal stays at the original one. The answer is true only if the
// window still exists and its content differs from where it began.
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect) {
    Window* w = find(window);
    if (!w) return false;
    Rect screen = velscreen::bounds();
    // The constraints are four limits packed in a Rect: left and top hold the smallest width and
    // height, right and bottom the largest.
    int minw = sizeConstraints ? sizeConstraints->left : minside, minh = sizeConstraints ? sizeConstraints->top : minside;
    int maxw = sizeConstraints ? sizeConstraints->right : screen.right,
        maxh = sizeConstraints ? sizeConstraints->bottom : screen.bottom;
    Rect original = w->content, previous = original;
    UInt32 attributes = kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged;
    track([&](Point p) {
        if (!find(window)) return;
        // If the maximum is below the minimum, the minimum wins. A 300 wide window dragged 400 to
        // the left gives -100, which becomes 32 without constraints.
        int width = std::clamp((original.right - original.left) + (p.h - startPoint.h), minw, std::max(minw, maxw));
        int height = std::clamp((original.bottom - original.top) + (p.v - startPoint.v), minh, std::max(minh, maxh));
        Rect proposed = qd::makerect(original.top, original.left, original.top + height, original.left + width);
        if (proposed == w->content) return;
        Rect current = boundschanging(*w, original, previous, proposed, attributes);
        setcontent(*w, current, true);
        boundschanged(*w, original, previous, attributes);
        previous = current;
    });
    if (!find(window)) return false;
    // Read from the window and not from the last proposal, since a handler may have changed what
    // was applied.
    if (newContentRect) *newContentRect = w->content;
    return w->content != original;
}

// Only the outline follows the mouse; the window itself is not resized. The caller gets the chosen
// size and has to apply it, with 0 meaning no change.
long GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect) {
    Window* w = find(window);
    if (!w) return 0;
    Rect screen = velscreen::bounds();
    int minw = sizeRect ? sizeRect->left : minside, minh = sizeRect ? sizeRect->top : minside;
    int maxw = sizeRect ? sizeRect->right : screen.right, maxh = sizeRect ? sizeRect->bottom : screen.bottom;
    Rect original = w->content;
    Rect wid = widths(*w);
    Outline outline;
    int width = original.right - original.left, height = original.bottom - original.top;
    // Captures width and height by reference, so calling it after they change moves the outline to
    // the new size.
    auto place = [&] {
        outline.box = qd::makerect(original.top - wid.top, original.left - wid.left, original.top + height + wid.bottom,
                                   original.left + width + wid.right);
        velscreen::setlayers(velscreen::Band::overlay, {&outline});
    };
    place();
    track([&](Point p) {
        int nw = std::clamp((original.right - original.left) + (p.h - startPt.h), minw, std::max(minw, maxw));
        int nh = std::clamp((original.bottom - original.top) + (p.v - startPt.v), minh, std::max(minh, maxh));
        if (nw == width && nh == height) return;
        width = nw;
        height = nh;
        place();
    });
    // The outline is a local variable and the layer list was given its address, so it must be
    // taken out before this function returns.
    velscreen::setlayers(velscreen::Band::overlay, {});
    velscreen::update();
    if (width == original.right - original.left && height == original.bottom - original.top) return 0;
    // Height goes in the high 16 bits and width in the low ones: 200 high and 300 wide gives 200 *
    // 65536 + 300 = 13107500.
    return long((UInt32(height) << 16) | UInt32(width));
}

// Only reports whether the mouse was released in the close box; closing is left to the caller.
Boolean TrackGoAway(WindowRef window, Point thePt) {
    Window* w = find(window);
    return w && trackbox(*w, thePt, wInGoAway);
}

Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode part) {
    Window* w = find(window);
    if (!w) return false;
    switch (part) {
    // Both zoom directions track the same box.
    case inZoomIn:
    case inZoomOut: return trackbox(*w, thePt, wInZoomOut);
    case inCollapseBox: return trackbox(*w, thePt, wInCollapseBox);
    case inToolbarButton: return trackbox(*w, thePt, wInToolbarButton);
    default: return false;
    }
}

void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front) {
    Window* w = find(window);
    if (!w || (partCode != inZoomIn && partCode != inZoomOut)) return;
    Rect target;
    if (partCode == inZoomOut) {
        // The user state is saved only when the window is not already at its standard state.
        // Otherwise a second zoom out would overwrite it, and zooming in would have nowhere to
        // return to.
        if (!IsWindowInStandardState(window, nullptr, nullptr)) {
            w->user = w->content;
            w->hasuser = true;
        }
        target = standardstate(*w);
    } else {
        // Without a saved user state the target is the present content, so zooming in proposes no
        // change.
        target = w->hasuser ? w->user : w->content;
    }
    Rect original = w->content;
    UInt32 attributes = kWindowBoundsChangeZoom | kWindowBoundsChangeSizeChanged | kWindowBoundsChangeOriginChanged;
    // A zoom is a single step, so the original bounds also serve as the previous ones.
    Rect current = boundschanging(*w, original, original, target, attributes);
    setcontent(*w, current, true);
    boundschanged(*w, original, original, attributes);
    if (front) SelectWindow(window);
}

Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState) {
    Window* w = find(window);
    if (!w) return false;
    Rect standard = standardstate(*w);
    if (idealStandardState) *idealStandardState = standard;
    // Point holds the vertical value first, so the height precedes the width.
    if (idealSize) *idealSize = Point{SInt16(standard.bottom - standard.top), SInt16(standard.right - standard.left)};
    const Rect& c = w->content;
    // Each edge is compared by itself: with a standard top of 44, a content top of 51 still
    // matches and 52 does not.
    return std::abs(c.top - standard.top) <= zoomslop && std::abs(c.left - standard.left) <= zoomslop &&
           std::abs(c.bottom - standard.bottom) <= zoomslop && std::abs(c.right - standard.right) <= zoomslop;
}

// Only records the rectangle; the window does not move until something zooms it. From then on
// standardstate returns it in place of the computed bounds.
OSStatus SetWindowStandardState(WindowRef window, const Rect* r) {
    Window* w = find(window);
    if (!w || !r) return errInvalidWindowPtr;
    w->standard = *r;
    w->hasstandard = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef window, Rect* r) {
    Window* w = find(window);
    if (!w || !r) return errInvalidWindowPtr;
    *r = standardstate(*w);
    return noErr;
}

// Sets where the next zoom in goes. A zoom out from a non-standard position replaces it.
OSStatus SetWindowUserState(WindowRef window, const Rect* r) {
    Window* w = find(window);
    if (!w || !r) return errInvalidWindowPtr;
    w->user = *r;
    w->hasuser = true;
    return noErr;
}

OSStatus GetWindowUserState(WindowRef window, Rect* r) {
    Window* w = find(window);
    if (!w || !r) return errInvalidWindowPtr;
    *r = w->hasuser ? w->user : w->content;
    return noErr;
}

// The ideal user state and the user state are one and the same value here.
OSStatus SetWindowIdealUserState(WindowRef window, const Rect* r) { return SetWindowUserState(window, r); }
OSStatus GetWindowIdealUserState(WindowRef window, Rect* r) { return GetWindowUserState(window, r); }

// A window counts as collapsable when its frame gives the collapse box a rectangle that is not
// empty.
Boolean IsWindowCollapsable(WindowRef window) {
    Window* w = find(window);
    return w && !qd::emptyrect(boxrect(*w, wInCollapseBox));
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
    Window* w = find(window);
    if (!w) return errInvalidWindowPtr;
    // Asking for the present state succeeds with no animation and no event. The cast is needed
    // because a Boolean may hold any nonzero value for true.
    if (bool(collapse) == w->collapsed) return noErr;
    // Only collapsing needs the box; a collapsed window can be expanded without one.
    if (collapse && !IsWindowCollapsable(window)) return paramErr;
    // Invalidated both before and after reshape, so the area of the old shape and that of the new
    // one are both redrawn.
    invalidatescreen(*w);
    // Copied before reshape replaces it, because the animation runs from the old shape to the new.
    qd::Region before = w->shape;
    w->collapsed = collapse;
    reshape(*w);
    invalidatescreen(*w);
    animateroll(*w, before, w->shape);
    sendwindowevent(*w, collapse ? kEventWindowCollapsed : kEventWindowExpanded);
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef window) {
    Window* w = find(window);
    return w && w->collapsed;
}

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
    Window* w = find(window);
    if (!w) return paramErr;
    w->modified = modified;
    return noErr;
}

Boolean IsWindowModified(WindowRef window) {
    Window* w = find(window);
    return w && w->modified;
}

namespace velwindows {

bool collapseclick(WindowRef window, Point where) {
    Window* w = find(window);
    // The second lookup is needed because the window may have been closed while the mouse was held
    // down.
    if (!w || !TrackBox(window, where, inCollapseBox) || !find(window)) return false;
    bool collapse = !w->collapsed;
    // Handlers are asked first. One that answers noErr has taken over the request, and
    // CollapseWindow is then not called.
    OSStatus taken = velhandlers::send(GetWindowEventTarget(window), kEventClassWindow,
                                       collapse ? kEventWindowCollapse : kEventWindowExpand, [&](EventRef e) {
                                           SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4, &window);
                                       });
    if (taken != noErr) CollapseWindow(window, collapse);
    // True means the click ended in the box, even if CollapseWindow returned an error.
    return true;
}

} // namespace velwindows
