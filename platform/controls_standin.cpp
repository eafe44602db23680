// Stand-in: the control manager of the desktop layer replaces these calls. Windows have no root control; card
// windows get their scroll bars, drawn in a plain classic look.
#include "platform/controls.h"

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"

#include <algorithm>
#include <map>

namespace {

// Keeps scroll bars as records in one shared table and draws, hit-tests and tracks them. A call
// with a control reference looks its record up with find, and the setters, getters and disposal do
// nothing or give a default when there is none. The geometry is worked out afresh from bounds and
// value, so drawing and hit-testing agree without cached rectangles. Setters change the record
// only; showing the result takes a call to Draw1Control. Tracking hands steps to an action
// procedure, which may dispose of the control, so the record is looked up again after it.
struct scrollbar {
    WindowRef window = 0;
    Rect bounds{};
    // viewsize is only stored and handed back; the thumb stays square whatever it holds.
    SInt32 value = 0, minimum = 0, maximum = 0, viewsize = 0;
    bool visible = true;
    bool active = true;
    // Used by TrackControl when its caller passes no action; may be null.
    ControlActionProcPtr action = nullptr;
};

slots::IdTable<ControlRef, scrollbar>& bars() {
    static slots::IdTable<ControlRef, scrollbar> all(0x5C001);
    return all;
}

scrollbar* find(ControlRef control) { return bars().find(control); }

// The inner max covers an inverted range: with minimum 5 and maximum 3 the value becomes 5, not
// something below the minimum.
void clampvalue(scrollbar& b) {
    b.value = std::max(b.minimum, std::min(b.value, std::max(b.minimum, b.maximum)));
}

// Orientation is derived, not stored; a square bar counts as horizontal.
bool vertical(const scrollbar& b) { return b.bounds.bottom - b.bounds.top > b.bounds.right - b.bounds.left; }

// The arrows are squares of the bar's width at its ends; the thumb another
// square placed along the track by the value.
Rect arrowrect(const scrollbar& b, bool first) {
    Rect r = b.bounds;
    if (vertical(b)) {
        SInt16 w = SInt16(r.right - r.left);
        if (first) r.bottom = SInt16(r.top + w); else r.top = SInt16(r.bottom - w);
    } else {
        SInt16 w = SInt16(r.bottom - r.top);
        if (first) r.right = SInt16(r.left + w); else r.left = SInt16(r.right - w);
    }
    return r;
}

Rect trackrect(const scrollbar& b) {
    Rect r = b.bounds;
    if (vertical(b)) {
        SInt16 w = SInt16(r.right - r.left);
        r.top = SInt16(r.top + w), r.bottom = SInt16(r.bottom - w);
    } else {
        SInt16 w = SInt16(r.bottom - r.top);
        r.left = SInt16(r.left + w), r.right = SInt16(r.right - w);
    }
    return r;
}

// The track must be longer than the square thumb, so thumbrect has at least one pixel of travel
// when this holds. An inactive bar or an empty range has no thumb.
bool hasthumb(const scrollbar& b) {
    Rect t = trackrect(b);
    SInt16 w = vertical(b) ? SInt16(b.bounds.right - b.bounds.left) : SInt16(b.bounds.bottom - b.bounds.top);
    SInt16 length = vertical(b) ? SInt16(t.bottom - t.top) : SInt16(t.right - t.left);
    return b.active && b.maximum > b.minimum && length > w;
}

Rect thumbrect(const scrollbar& b) {
    Rect t = trackrect(b);
    bool v = vertical(b);
    SInt16 w = v ? SInt16(b.bounds.right - b.bounds.left) : SInt16(b.bounds.bottom - b.bounds.top);
    // Travel is the track less the thumb itself. A bar 16 wide and 116 tall from 0 has a track of
    // 84 and a span of 68; value 25 in 0 to 100 gives 17, so the thumb runs from 33 to 49.
    SInt32 span = (v ? t.bottom - t.top : t.right - t.left) - w;
    SInt32 range = b.maximum - b.minimum;
    // Widened to 64 bits because a large value times the span can pass 32 bits; an empty range
    // puts the thumb at the start instead of dividing by zero.
    SInt32 at = range > 0 ? SInt32(std::int64_t(b.value - b.minimum) * span / range) : 0;
    if (v) t.top = SInt16(t.top + at), t.bottom = SInt16(t.top + w);
    else t.left = SInt16(t.left + at), t.right = SInt16(t.left + w);
    return t;
}

ControlPartCode partat(const scrollbar& b, Point p) {
    if (!PtInRect(p, &b.bounds)) return kControlNoPart;
    if (!b.active || b.maximum <= b.minimum) return kControlNoPart;
    Rect up = arrowrect(b, true), down = arrowrect(b, false);
    // On a bar too short for two whole arrows they overlap, and the first one tested wins.
    if (PtInRect(p, &up)) return kControlUpButtonPart;
    if (PtInRect(p, &down)) return kControlDownButtonPart;
    if (!hasthumb(b)) return kControlNoPart;
    Rect thumb = thumbrect(b);
    if (PtInRect(p, &thumb)) return kControlIndicatorPart;
    bool before = vertical(b) ? p.v < thumb.top : p.h < thumb.left;
    return before ? kControlPageUpPart : kControlPageDownPart;
}

} // namespace

// Reports no root control for whatever window is passed, and clears the output.
OSErr GetRootControl(WindowRef, ControlRef* control) {
    VELMORA_STANDIN();
    *control = 0;
    return errNoRootControl;
}

Boolean IsControlActive(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    // An unknown control counts as active, unlike IsControlVisible, where it counts as hidden.
    return !b || b->active;
}

OSStatus CreateScrollBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean, ControlActionProcPtr action, ControlRef* outControl) {
    VELMORA_STANDIN();
    *outControl = 0;
    if (!IsValidWindowPtr(window)) return errInvalidWindowPtr;
    scrollbar b;
    b.window = window;
    b.bounds = *bounds;
    b.value = value, b.minimum = minimum, b.maximum = maximum, b.viewsize = viewSize;
    b.action = action;
    // The starting value is brought into range here, so a record enters the table already clamped.
    clampvalue(b);
    *outControl = bars().add(std::move(b));
    return *outControl ? noErr : memFullErr;
}

void DisposeControl(ControlRef control) { VELMORA_STANDIN(); bars().remove(control); }

void KillControls(WindowRef window) {
    VELMORA_STANDIN();
    bars().removeif([window](ControlRef, const scrollbar& b) { return b.window == window; });
}

WindowRef GetControlOwner(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b ? b->window : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->value = value, clampvalue(*b);
}
SInt32 GetControl32BitValue(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b ? b->value : 0;
}
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->minimum = minimum, clampvalue(*b);
}
SInt32 GetControl32BitMinimum(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b ? b->minimum : 0;
}
// Narrowing the range moves the value for good: 50 under a maximum lowered to 30 becomes 30 and
// stays there when the maximum rises again. Set the range before the value.
void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->maximum = maximum, clampvalue(*b);
}
SInt32 GetControl32BitMaximum(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b ? b->maximum : 0;
}
void SetControlViewSize(ControlRef control, SInt32 viewSize) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->viewsize = viewSize;
}
SInt32 GetControlViewSize(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b ? b->viewsize : 0;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    *bounds = b ? b->bounds : Rect{};
    return bounds;
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
    VELMORA_STANDIN();
    // Shifts by the difference from the present corner, which keeps the size.
    if (scrollbar* b = find(control)) OffsetRect(&b->bounds, SInt16(h - b->bounds.left), SInt16(v - b->bounds.top));
}

// The top left corner stays put. New proportions can turn a vertical bar horizontal, since
// orientation follows the bounds.
void SizeControl(ControlRef control, SInt16 w, SInt16 h) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->bounds.right = SInt16(b->bounds.left + w), b->bounds.bottom = SInt16(b->bounds.top + h);
}

void ShowControl(ControlRef control) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->visible = true;
}
void HideControl(ControlRef control) {
    VELMORA_STANDIN();
    if (scrollbar* b = find(control)) b->visible = false;
}
Boolean IsControlVisible(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    return b && b->visible;
}
void HiliteControl(ControlRef control, ControlPartCode hiliteState) {
    VELMORA_STANDIN();
    // Only 255 makes the bar inactive; any other state makes it active, and the part itself is not
    // kept.
    if (scrollbar* b = find(control)) b->active = hiliteState != 255;
}

void Draw1Control(ControlRef control) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    if (!b || !b->visible) return;
    // Pen and colours belong to the current port, so they are saved here and put back at the end.
    PenState pen;
    GetPenState(&pen);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Rect r = b->bounds;
    EraseRect(&r);
    FrameRect(&r);
    // An inactive bar or one with nothing to scroll stays an empty white frame.
    if (b->active && b->maximum > b->minimum) {
        for (bool first : {true, false}) {
            Rect a = arrowrect(*b, first);
            FrameRect(&a);
            // A small solid triangle pointing out of the bar.
            SInt16 ch = SInt16((a.left + a.right) / 2), cv = SInt16((a.top + a.bottom) / 2);
            for (SInt16 i = 0; i < 4; ++i) {
                // Row i is 2i + 1 pixels wide, so the tip is at i = 0; the second arrow counts
                // backwards to point the other way.
                SInt16 at = vertical(*b) ? SInt16(first ? cv - 2 + i : cv + 1 - i) : SInt16(first ? ch - 2 + i : ch + 1 - i);
                if (vertical(*b)) MoveTo(SInt16(ch - i), at), LineTo(SInt16(ch + i), at);
                else MoveTo(at, SInt16(cv - i)), LineTo(at, SInt16(cv + i));
            }
        }
        Rect t = trackrect(*b);
        InsetRect(&t, 1, 1);
        // Undoes the inset along the length, so the grey reaches both arrows but leaves the
        // frame's long sides uncovered.
        if (vertical(*b)) InsetRect(&t, 0, -1); else InsetRect(&t, -1, 0);
        Pattern grey;
        FillRect(&t, GetQDGlobalsGray(&grey));
        if (hasthumb(*b)) {
            Rect thumb = thumbrect(*b);
            EraseRect(&thumb);
            FrameRect(&thumb);
        }
    }
    SetPenState(&pen);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control) {
    VELMORA_STANDIN();
    *control = 0;
    ControlPartCode part = kControlNoPart;
    bars().foreach([&](ControlRef ref, scrollbar& b) {
        // The walk goes on after a match, so the test of *control keeps the first bar found. A bar
        // can be found with no part, as when it is inactive.
        if (*control || b.window != window || !b.visible || !PtInRect(where, &b.bounds)) return;
        *control = ref;
        part = partat(b, where);
    });
    return part;
}

ControlPartCode TrackControl(ControlRef control, Point where, ControlActionProcPtr action) {
    VELMORA_STANDIN();
    scrollbar* b = find(control);
    if (!b) return kControlNoPart;
    ControlPartCode part = partat(*b, where);
    if (part == kControlNoPart) return kControlNoPart;
    if (!action) action = b->action;
    if (part == kControlIndicatorPart) {
        // The thumb follows the mouse along the track until the button goes up.
        Rect t = trackrect(*b);
        bool v = vertical(*b);
        SInt16 w = v ? SInt16(b->bounds.right - b->bounds.left) : SInt16(b->bounds.bottom - b->bounds.top);
        // At least 1, as it divides the mouse movement below.
        SInt32 span = std::max(1, (v ? t.bottom - t.top : t.right - t.left) - w);
        SInt32 start = b->value;
        Point mouse = where;
        do {
            GetMouse(&mouse);
            SInt32 moved = v ? mouse.v - where.v : mouse.h - where.h;
            // Measured from the starting value and the whole movement, so rounding does not pile
            // up and returning the mouse restores the start. With a span of 68 and a range of 100,
            // 34 pixels add 50.
            SInt32 value = start + SInt32(std::int64_t(moved) * (b->maximum - b->minimum) / span);
            b->value = value;
            clampvalue(*b);
            if (action) action(control, part);
            b = find(control);
            if (!b) return kControlNoPart;
        } while (StillDown());
        return part;
    }
    // Arrows and pages: one step at once, then more while the button stays down over the part.
    Point mouse = where;
    bool first = true;
    do {
        // The first pass uses the press point itself, so a quick click still steps once.
        if (!first) GetMouse(&mouse);
        first = false;
        // The action has to change the value; nothing here does. The part is tested anew each
        // pass, so paging stops once the thumb arrives under the mouse.
        if (partat(*b, mouse) == part && action) action(control, part);
        b = find(control);
        if (!b) return kControlNoPart;
    } while (StillDown());
    return partat(*b, mouse) == part ? part : ControlPartCode(kControlNoPart);
}
