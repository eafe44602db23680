// The ruler control of text fields: its state record, the geometry its
// drawing, hit testing and dragging share, its drawing, and the tracking of
// the indent indicators.
#include "richtext/ruler.h"

#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/helptags.h"
#include "platform/memory.h"
#include "platform/numbertexts.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/themesounds.h"
#include "platform/windows.h"
#include "textengine/we.h"
#include "state/werec.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <vector>

namespace {

// The control's state lives in a handle whose 32-bit id is kept as a control property under this
// creator and tag. The functions below work on copies of it: they load the record, change the copy
// and store it back whole, so a copy held across another store is stale.
constexpr OSType rulercreator = FOUR_CHAR_CODE("rucr");
constexpr OSType rulerrecordtag = FOUR_CHAR_CODE("ruda");
constexpr SInt16 autoscrollfeature = 0;

// A missing property or one of another size gives an empty handle, which load and store treat as
// no record.
Handle datarecord(ControlRef control) {
    UInt32 id = 0, size = 0;
    if (GetControlProperty(control, rulercreator, rulerrecordtag, sizeof id, &size, &id) != noErr ||
        size != sizeof id)
        return Handle();
    return Handle(id);
}

// The exact size check guards the copy into the struct. On failure rec is left untouched, so a
// caller that declares it without an initializer must return before reading it.
bool load(Handle h, RulerDataRec* rec) {
    if (!h || GetHandleSize(h) != Size(sizeof(RulerDataRec))) return false;
    std::memcpy(rec, derefread(h), sizeof *rec);
    return true;
}

// Writes the whole record and does nothing, without a report, when the handle is empty or has
// another size.
void store(Handle h, const RulerDataRec& rec) {
    if (h && GetHandleSize(h) == Size(sizeof(RulerDataRec))) std::memcpy(deref(h), &rec, sizeof rec);
}

WEReference textrecord(const RulerDataRec& rec) { return WEReference(rec.record); }

// The shift rounds towards minus infinity: 1.5 (0x18000) gives 1, but -0.5 gives -1.
SInt16 whole(Fixed value) { return SInt16(value >> 16); }

// The system's measurement setting: metric unless the locale measures in inches.
bool IsMetric() {
    // The empty name selects the locale set in the environment. If none can be made, the answer is
    // metric.
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", locale_t(nullptr));
    if (!loc) return true;
    const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    // The item is a single byte, not text, and 2 stands for inches. It belongs to the locale
    // object, so it is read before freelocale.
    const bool metric = !m || *m != 2;
    freelocale(loc);
    return metric;
}

Rect bounds(ControlRef control) {
    Rect r;
    GetControlBounds(control, &r);
    return r;
}

// The track and indicator rectangles, computed from a state copy.
Rect trackrect(const RulerDataRec& rec) {
    // The order is top, left, bottom, right: the track takes rows 6 to 24 of the control. Without
    // a text record it has no width.
    Rect r{6, 0, 24, 0};
    if (!rec.record) return r;
    // The text's offset inside its field: the record's 'RECT' information
    // holds the vertical offset in its upper half, the horizontal in its lower.
    SInt32 margin = 0;
    if (WEGetUserInfo(FOUR_CHAR_CODE("RECT"), &margin, textrecord(rec)) != noErr) margin = 0;
    LongRect dest;
    WEGetDestRect(&dest, textrecord(rec));
    // The lower half is taken as a signed 16-bit number, so a negative horizontal offset keeps its
    // sign.
    r.left = SInt16(UInt16(UInt32(margin) & 0xFFFF));
    // The width comes from the text's destination rectangle and not from the control, so the right
    // indent is measured from the text's own edge.
    r.right = SInt16(r.left + (dest.right - dest.left));
    return r;
}

// Gives the box of an indicator in control coordinates; callers add the control's origin. With the
// track at rows 6 to 24, the first-line indicator takes rows 6 to 14, the left and right ones 14
// to 24 and the mover 23 to 30, so the first-line and left indicators stay apart even at the same
// x.
Rect elementrect(const RulerDataRec& rec, SInt16 indicator) {
    const Rect t = trackrect(rec);
    SInt16 x, top, bottom;
    switch (indicator) {
    case rulerleftindicator:
        x = SInt16(t.left + whole(rec.left)), top = SInt16(t.top + 8), bottom = SInt16(t.top + 18);
        break;
    case rulerrightindicator:
        x = SInt16(t.right - whole(rec.right)), top = SInt16(t.top + 8), bottom = SInt16(t.top + 18);
        break;
    case rulerfirstindicator:
        // The first-line indent is relative to the left indent, hence the sum; a negative one puts
        // the indicator to the left of the left indicator.
        x = SInt16(t.left + whole(rec.left) + whole(rec.first)), top = t.top, bottom = SInt16(t.top + 8);
        break;
    case rulermoverindicator:
        x = SInt16(t.left + whole(rec.left)), top = SInt16(t.bottom - 1), bottom = SInt16(t.bottom + 6);
        break;
    default: return Rect{};
    }
    // The box is 11 pixels wide with x in the middle: x = 40 gives 35 to 46, the right edge being
    // exclusive. drawindicator relies on this when it puts the tip at left + 5.
    return Rect{top, SInt16(x - 5), bottom, SInt16(x + 6)};
}

void setpen(const RulerDataRec& rec) {
    SetThemePen(rec.active ? kThemeBrushPopupArrowActive : kThemeBrushPopupArrowInactive, 32, true);
}

void vline(SInt16 x, SInt16 top, SInt16 bottom) {
    MoveTo(x, top);
    LineTo(x, bottom);
}

// Distances are in points. small is the step from tick to tick, and the others are multiples of it
// that get longer ticks; 0 means the scale has no such tick. numberstep is what the printed number
// grows by at each numbered tick.
struct unitscale {
    SInt16 small, middle, larger, numbered;
    SInt32 numberstep;
};
// The ruler's unit is the index. The order must match the steps in MakeIndicatorDragDiscrete and
// the forms in GetPascalStringFromFixedValue, and the small values equal those steps, so that
// snapped indicators land on ticks.
constexpr unitscale scales[] = {
    {9, 18, 36, 72, 1}, // inches
    {7, 14, 0, 28, 1},  // centimetres
    {10, 50, 0, 100, 100},
    {12, 0, 0, 48, 4},  // picas
};

// The scale from the text's left edge less the scale offset to the control's
// right edge; dx, dy move control coordinates to the port's.
void drawscale(const RulerDataRec& rec, const Rect& t, SInt16 width, SInt16 dx, SInt16 dy) {
    // A unit outside the table falls back to the first row, inches.
    const unitscale& s = scales[rec.units < 4 ? rec.units : 0];
    // This can be negative when the scale offset exceeds the text's left edge; the loop then
    // starts outside the control and counts its way in.
    const SInt32 x0 = t.left - whole(rec.scaleoffset);
    FontInfo info;
    GetFontInfo(&info);
    SInt32 number = 0;
    for (SInt32 k = 0;; ++k) {
        const SInt32 offset = k * s.small;
        const SInt32 x = x0 + offset;
        // The loop's only way out: small is positive in every row, so x grows until it reaches the
        // width.
        if (x >= width) break;
        // The tests run from the longest tick to the shortest because the multiples overlap. In
        // inches, offset 72 also divides by 36 and 18 but gets 13, offset 36 gets 6, offset 18
        // gets 4 and offset 9 keeps 2.
        SInt16 length = 2;
        const bool numbered = offset % s.numbered == 0;
        if (numbered) length = 13;
        else if (s.larger && offset % s.larger == 0) length = 6;
        else if (s.middle && offset % s.middle == 0) length = 4;
        // Ticks left of the control are skipped, but their numbers below are still counted, so the
        // first visible number is right under a scale offset.
        if (x >= 0) vline(SInt16(x + dx), SInt16(t.top + 1 + dy), SInt16(t.top + length + dy));
        if (numbered) {
            const std::string text = std::to_string(number);
            Str255 p;
            // A Pascal string: the length goes in byte 0 and the characters follow without a
            // terminator.
            p[0] = UInt8(text.size());
            std::memcpy(p + 1, text.data(), text.size());
            const SInt16 bottom = SInt16(t.top + 19);
            // DrawString draws from the baseline, so the descent and leading are taken off the
            // line's bottom.
            MoveTo(SInt16(x + 2 + dx), SInt16(bottom - info.descent - info.leading + dy));
            DrawString(p);
            number += s.numberstep;
        }
    }
}

void separator(SInt16 x, SInt16 top, SInt16 bottom, const RulerDataRec& rec) {
    const Rect r{top, x, bottom, SInt16(x + 1)};
    DrawThemeSeparator(&r, rec.active ? kThemeStateActive : kThemeStateInactive);
}

// Takes the box from elementrect, moved to port coordinates. The first-line indicator is a
// triangle pointing down and the left and right ones point up; the left one also gets a short stem
// below, and the mover is a plain filled bar.
void drawindicator(const Rect& r, SInt16 indicator) {
    if (indicator == rulermoverindicator) {
        PaintRect(&r);
        return;
    }
    // Between OpenPoly and ClosePoly the lines are recorded and not drawn. The polygon is then
    // painted and framed, since painting alone leaves out the outline's right and lower pixels,
    // and it must be released with KillPoly.
    PolyHandle poly = OpenPoly();
    if (indicator == rulerfirstindicator) {
        MoveTo(r.left, r.top);
        LineTo(SInt16(r.left + 5), SInt16(r.bottom - 3));
        LineTo(SInt16(r.right - 1), r.top);
        LineTo(r.left, r.top);
    } else {
        MoveTo(r.left, SInt16(r.bottom - 3));
        LineTo(SInt16(r.right - 1), SInt16(r.bottom - 3));
        LineTo(SInt16(r.left + 5), SInt16(r.top + 2));
        LineTo(r.left, SInt16(r.bottom - 3));
    }
    ClosePoly();
    PaintPoly(poly);
    FramePoly(poly);
    KillPoly(poly);
    if (indicator == rulerleftindicator) vline(SInt16(r.left + 5), SInt16(r.bottom - 3), SInt16(r.bottom - 1));
}

// The system's help tags follow the ruler's setting; shown after 800 milliseconds.
void applyhelptags(const RulerDataRec& rec) {
    (void)HMSetHelpTagsDisplayed(rec.helptags != 0);
    (void)HMSetTagDelay(800);
}

OSErr initialize(ControlRef control) {
    // Cleared memory, then a full record: no text record, zero indents, and the unit taken from
    // the locale.
    Handle h = NewHandleClear(sizeof(RulerDataRec));
    if (!h) return memFullErr;
    RulerDataRec rec{};
    rec.units = IsMetric() ? rulercentimetres : rulerinches;
    rec.helptags = 1;
    rec.valueswindow = 1;
    rec.snap = 1;
    rec.kept = 1;
    rec.active = 1;
    rec.oneparagraph = 1;
    store(h, rec);
    SetControlAction(control, ControlActionProcPtr(-1));
    const UInt32 id = h.id;
    const OSStatus err = SetControlProperty(control, rulercreator, rulerrecordtag, sizeof id, &id);
    if (err) {
        // Until the property is set nothing else refers to the handle, so it is released here when
        // that fails.
        DisposeHandle(h);
        return OSErr(err);
    }
    (void)HMInstallControlContentCallback(control, RulerIndicatorHelpContentProc);
    applyhelptags(rec);
    return noErr;
}

void dispose(ControlRef control) {
    // The handle is found through the property, so it has to be disposed of before the property is
    // removed.
    if (Handle h = datarecord(control)) DisposeHandle(h);
    RemoveControlProperty(control, rulercreator, rulerrecordtag);
}

// The record's tab list at the selection, when it can be read.
OSErr readtabs(RulerDataRec& rec) {
    // The list is read into a local buffer first, so a failed read leaves the record's old tabs
    // whole.
    UInt8 tabs[sizeof rec.tabs];
    const OSErr err = WEGetOneAttribute(-1, FOUR_CHAR_CODE("tabs"), tabs, sizeof tabs, textrecord(rec));
    if (err == noErr) std::memcpy(rec.tabs, tabs, sizeof tabs);
    return err;
}

// Attaches a text record to the state copy; the caller stores it. A zero record detaches and
// leaves the tabs and the last text edge as they were. An unreadable tab list is reported, but the
// record stays attached and its left edge is still noted.
OSErr setrecord(RulerDataRec& rec, UInt32 record) {
    rec.record = record;
    if (!record) return noErr;
    const OSErr err = readtabs(rec);
    LongRect dest;
    WEGetDestRect(&dest, textrecord(rec));
    rec.lasttextleft = dest.left;
    return err;
}

// The size each tag's value has, 0 for an unknown tag.
Size tagsize(OSType tag) {
    // getdata and SetRulerData copy this many bytes from or to the address fieldof gives, so each
    // size must equal the width of that field. A new tag has to be added to both switches.
    switch (tag) {
    case FOUR_CHAR_CODE("RUwe"): case FOUR_CHAR_CODE("RUlm"): case FOUR_CHAR_CODE("Port"): return 4;
    case FOUR_CHAR_CODE("RUmt"): case FOUR_CHAR_CODE("RUrt"): case FOUR_CHAR_CODE("RUnt"): return 2;
    case FOUR_CHAR_CODE("RUps"): case FOUR_CHAR_CODE("RUsh"): case FOUR_CHAR_CODE("RUsv"):
    case FOUR_CHAR_CODE("RUdi"): case FOUR_CHAR_CODE("RUud"): case FOUR_CHAR_CODE("RUdc"): return 1;
    case kRulerControlDataTag: return Size(sizeof(rulercontroldata));
    default: return 0;
    }
}

// The field of a tag (the 'RUod' options have none).
void* fieldof(RulerDataRec& rec, OSType tag) {
    switch (tag) {
    case FOUR_CHAR_CODE("RUwe"): return &rec.record;
    case FOUR_CHAR_CODE("RUlm"): return &rec.scaleoffset;
    case FOUR_CHAR_CODE("Port"): return &rec.portvalue;
    case FOUR_CHAR_CODE("RUmt"): return &rec.mintextwidth;
    case FOUR_CHAR_CODE("RUrt"): return &rec.units;
    case FOUR_CHAR_CODE("RUnt"): return &rec.tabinset;
    case FOUR_CHAR_CODE("RUps"): return &rec.dragsounds;
    case FOUR_CHAR_CODE("RUsh"): return &rec.helptags;
    case FOUR_CHAR_CODE("RUsv"): return &rec.valueswindow;
    case FOUR_CHAR_CODE("RUdi"): return &rec.snap;
    case FOUR_CHAR_CODE("RUud"): return &rec.kept;
    case FOUR_CHAR_CODE("RUdc"): return &rec.kept2;
    default: return nullptr;
    }
}

// Applies the options whose bits are set in the mask and leaves the rest alone. The fields' names
// do not tell their use here: format is the mask, units carries the minimum text width, reserved
// the scale offset, spare bytes 2 to 6 the switches and bytes 0 and 1 the tab inset.
OSErr setoptions(ControlRef control, const rulercontroldata* options) {
    Handle h = datarecord(control);
    RulerDataRec rec;
    if (!load(h, &rec)) return -1;
    if (!options) return noErr;
    OSErr answer = noErr;
    const UInt32 mask = options->format;
    // Only attaching a record can set an error, and the remaining options are still applied and
    // stored after it.
    if (mask & rulermaskrecord) answer = setrecord(rec, options->textrecord);
    if (mask & rulermaskminwidth) rec.mintextwidth = UInt16(options->units);
    if (mask & rulermaskscaleoffset) rec.scaleoffset = Fixed(options->reserved);
    if (mask & rulermaskdragsounds) rec.dragsounds = options->spare[2];
    if (mask & rulermaskhelptags) {
        rec.helptags = options->spare[3];
        applyhelptags(rec);
    }
    if (mask & rulermaskvalueswindow) rec.valueswindow = options->spare[4];
    if (mask & rulermaskunits) rec.units = UInt16(options->rulerunit);
    if (mask & rulermasksnap) rec.snap = options->spare[5];
    if (mask & rulermaskkept) rec.kept = options->spare[6];
    if (mask & rulermasktabinset) std::memcpy(&rec.tabinset, options->spare, 2);
    store(h, rec);
    return answer;
}

OSErr getdata(ControlRef control, ControlDataAccessRec& access) {
    RulerDataRec rec;
    if (!load(datarecord(control), &rec)) return rulerdatanotsupported;
    // The combined options tag has a size but no field, so it can be set but not read back.
    const void* field = fieldof(rec, access.tag);
    if (!field) return rulerdatanotsupported;
    // With a null data pointer nothing is copied, and the answer tells just that the tag can be
    // read.
    if (access.data) std::memcpy(access.data, field, size_t(tagsize(access.tag)));
    return noErr;
}

// The drag's constraint, in window coordinates.
Rect constraint(ControlRef control, const RulerDataRec& rec, SInt16 indicator) {
    // The limits keep at least mintextwidth between the indents. With a track from 10 to 410, a
    // minimum of 72 and a right indent of 36, the left indicator stops at 410 - 72 - 36 = 302.
    Rect c = trackrect(rec);
    const Rect b = bounds(control);
    OffsetRect(&c, b.left, b.top);
    // A positive first-line indent narrows the first line further, so it counts when the right
    // indicator or the mover is limited. With 18 points of it, the mover in the example above
    // stops at 284.
    const SInt16 firstplus = rec.first > 0 ? whole(rec.first) : SInt16(0);
    switch (indicator) {
    case rulerleftindicator:
    case rulerfirstindicator: c.right = SInt16(c.right - rec.mintextwidth - whole(rec.right)); break;
    case rulerrightindicator: c.left = SInt16(c.left + rec.mintextwidth + whole(rec.left) + firstplus); break;
    case rulermoverindicator:
        c.right = SInt16(c.right - rec.mintextwidth - whole(rec.right) - firstplus);
        break;
    default: InsetRect(&c, SInt16(rec.tabinset), 0); break;
    }
    return c;
}

// The new indent values for a mouse at h, into rec.
void applyposition(RulerDataRec& rec, SInt16 indicator, const Rect& c, SInt16 h) {
    // Whole points become a Fixed value, rounded to the unit's step when snapping is on.
    auto snapped = [&](SInt32 points) {
        const Fixed v = Fixed(points * 65536);
        return rec.snap ? MakeIndicatorDragDiscrete(rec.units, v) : v;
    };
    switch (indicator) {
    case rulerleftindicator: {
        const Fixed left = snapped(h - c.left);
        // The first-line indent gives back what the left indent gains, so the first line stays
        // where it is. From left 36 and first 0, a drag to 54 gives first -18, and 54 - 18 is
        // again 36.
        rec.first += rec.left - left;
        rec.left = left;
        break;
    }
    // Measured back from c.right, which constraint leaves at the track's right edge for this
    // indicator.
    case rulerrightindicator: rec.right = snapped(c.right - h); break;
    case rulerfirstindicator: rec.first = snapped(h - c.left - whole(rec.left)); break;
    // The first-line indent is not touched, and being relative it moves along with the left
    // indent.
    case rulermoverindicator: rec.left = snapped(h - c.left); break;
    default: break;
    }
}

// The dotted guide line through the text under the dragged indicator, drawn
// and erased alike by inverting. It runs down the control's window past the
// field, whatever the field's clipping: the whole port is its clip.
class guideline {
public:
    explicit guideline(ControlRef control, const LongRect& view) : view_(view) {
        GetPortBounds(GetWindowPort(GetControlOwner(control)), &port_);
        // The width used unless the theme supplies its own.
        SInt32 scrollbar = 15;
        GetThemeMetric(kThemeMetricScrollBarWidth, &scrollbar);
        bottom_ = SInt16(port_.bottom - scrollbar - 2);
    }
    // Inverting the last line once more erases it.
    ~guideline() { frame(); }
    void moveto(SInt16 x) {
        // Erases the line at its old place. Before the first move line_ is empty and frame does
        // nothing.
        frame();
        line_ = Rect{SInt16(view_.top), x, bottom_, SInt16(x + 1)};
        frame();
    }

private:
    void frame() {
        if (EmptyRect(&line_)) return;
        PenStateGuard pen;
        PenNormal();
        Pattern gray;
        PenPat(GetQDGlobalsGray(&gray));
        // Exclusive-or with the same pattern over the same pixels restores them on the second
        // pass, so each drawing must be matched by one erasing at the same place.
        PenMode(patXor);
        ScopedRgn clip;
        GetClip(clip);
        ClipRect(&port_);
        FrameRect(&line_);
        SetClip(clip);
    }
    LongRect view_;
    Rect port_{};
    SInt16 bottom_;
    Rect line_{};
};

// The texts shown during the latest drag: TrackRuler empties the list when a drag begins, and
// every draw of the values window adds one.
std::vector<std::string>& valuestexts() {
    static std::vector<std::string> texts;
    return texts;
}

// The value the values window shows while an indicator is dragged.
Fixed shownvalue(const RulerDataRec& rec) {
    // pressed is set by TrackRuler before the drag. The left indicator and the mover share the
    // default case, as both move the left indent.
    switch (rec.pressed) {
    case rulerrightindicator: return rec.right;
    case rulerfirstindicator: return rec.first;
    default: return rec.left;
    }
}

// The small floating window beside the mouse that shows the dragged value
// in the ruler's units, drawn through a buffer of its size.
class valueswindow {
public:
    // If the window or its buffer cannot be made, both are left empty; show then returns at once
    // and the drag goes on without the window.
    valueswindow() {
        const Rect start{0, 0, 14, 80};
        if (CreateNewWindow(kHelpWindowClass, kWindowStandardHandlerAttribute, &start, &window_) != noErr) {
            window_ = WindowRef();
            return;
        }
        SInt16 font = 0, size = 0;
        Style face = 0;
        if (GetThemeFont(kThemeLabelFont, 0, &font, &size, &face) != noErr) size = 10;
        static const char sample[] = "-XX.XXX XX";
        // Wide enough for a sample with a sign, two digits, three decimals and a unit, plus 4
        // pixels; the - 1 leaves out the terminating zero.
        const SInt16 width = SInt16(TextWidth(sample, 0, SInt16(sizeof sample - 1)) + 4);
        bounds_ = Rect{0, 0, SInt16(size + 3), width};
        SizeWindow(window_, width, bounds_.bottom, false);
        SetThemeWindowBackground(window_, kThemeBrushNotificationWindowBackground, false);
        if (NewGWorld(&buffer_, 32, &bounds_, CTabHandle{}, GDHandle{}, 0) != noErr) {
            DisposeWindow(window_);
            window_ = WindowRef();
            buffer_ = GWorldPtr();
            return;
        }
        clear();
    }
    ~valueswindow() {
        if (buffer_) DisposeGWorld(buffer_);
        if (window_) DisposeWindow(window_);
    }
    valueswindow(const valueswindow&) = delete;
    valueswindow& operator=(const valueswindow&) = delete;

    // Beside the mouse (window coordinates of the control's window): 10
    // pixels right of it, 12 below the control's top, kept on the desktop.
    void show(Point mouse, ControlRef control, const RulerDataRec& rec) {
        if (!window_ || !rec.valueswindow) return;
        const Rect b = bounds(control);
        Point at{SInt16(b.top + 12), SInt16(mouse.h + 10)};
        // Converts from the current port, so the control's window must be the port here;
        // TrackRuler sets it before the drag.
        LocalToGlobal(&at);
        BitMap screen;
        const Rect desk = GetQDGlobalsScreenBits(&screen)->bounds;
        const SInt16 width = bounds_.right - bounds_.left;
        // The right edge is handled first and the left edge second, so the left wins on a desktop
        // narrower than the window. For a width of 70 and a desktop ending at 1024, a position of
        // 1010 becomes 954.
        if (at.h + width > desk.right) at.h = SInt16(desk.right - width);
        if (at.h < desk.left) at.h = desk.left;
        MoveWindow(window_, at.h, at.v, false);
        if (!IsWindowVisible(window_)) ShowWindow(window_);
        draw(rec);
    }

private:
    void clear() {
        PortGuard guard(buffer_);
        SetThemeBackground(kThemeBrushNotificationWindowBackground, 32, true);
        EraseRect(&bounds_);
    }
    void draw(const RulerDataRec& rec) {
        // Background and text go to the buffer first and reach the window in one copy, so the
        // window does not flicker between erasing and drawing.
        clear();
        Str255 text{};
        std::string shown;
        if (GetPascalStringFromFixedValue(shownvalue(rec), rec.units, text) == noErr) {
            shown.assign(reinterpret_cast<const char*>(text + 1), text[0]);
            PortGuard guard(buffer_);
            DrawThemeTextBox(shown, kThemeLabelFont, kThemeStateActive, false, &bounds_, teFlushLeft);
        }
        // A value that could not be turned into text shows as a blank window and is recorded as an
        // empty string.
        valuestexts().push_back(shown);
        PortGuard guard(GetWindowPort(window_));
        CopyBits(GetPortBitMapForCopyBits(buffer_), GetPortBitMapForCopyBits(GetWindowPort(window_)), &bounds_,
                 &bounds_, srcCopy, RgnHandle{});
    }

    WindowRef window_{};
    GWorldPtr buffer_{};
    Rect bounds_{};
};

// Where the guide line of an indicator stands for the values of rec.
SInt16 guidex(const RulerDataRec& rec, SInt16 indicator) {
    // Works in the text's own coordinates, those of the window, and not in the control's as
    // elementrect does.
    LongRect dest;
    WEGetDestRect(&dest, textrecord(rec));
    switch (indicator) {
    case rulerrightindicator: return SInt16(dest.right - whole(rec.right));
    case rulerfirstindicator: return SInt16(dest.left + whole(rec.left) + whole(rec.first));
    default: return SInt16(dest.left + whole(rec.left));
    }
}

// Follows the mouse until the button is released, then writes the changed indent to the text. rec
// is a working copy that is stored after each step. The result is the indicator when the text took
// a new value, otherwise 0.
SInt16 drag(ControlRef control, Handle h, RulerDataRec rec, SInt16 indicator, Point start) {
    valueswindow values;
    values.show(start, control, rec);
    const RulerDataRec before = rec;
    const Rect c = constraint(control, rec, indicator);
    SInt16 lower = c.left;
    // With a hanging first line the mover must stop early, or the first line would leave the
    // track. For a first-line indent of -18 and a track starting at 10 the limit is 28: left
    // becomes 18, and 18 - 18 is 0.
    if (indicator == rulermoverindicator && rec.first < 0) lower = SInt16(c.left + whole(-rec.first));
    LongRect view;
    WEGetViewRect(&view, textrecord(rec));
    {
    // The guide line lives only in this block, so it is erased before the attributes below change
    // the text. Inverting over redrawn text would leave dots behind.
    guideline guide(control, view);
    guide.moveto(guidex(rec, indicator));
    for (;;) {
        // The button is read before the mouse, and the loop is left only at its end, so the
        // position at release is still applied.
        const bool down = StillDown();
        Point where;
        GetMouse(&where);
        SInt16 x = where.h;
        if (x < lower) x = lower;
        if (x > c.right) x = c.right;
        // Outside the visible part of the text the last values stay in force.
        if (x >= view.left && x <= view.right) {
            applyposition(rec, indicator, c, x);
            // Must come before Draw1Control, as DrawRuler reads the state from the handle and not
            // from this copy.
            store(h, rec);
            values.show(where, control, rec);
            Draw1Control(control);
            guide.moveto(guidex(rec, indicator));
        }
        if (!down) break;
    }
    }
    SInt16 answer = 0;
    const WEReference we = textrecord(rec);
    switch (indicator) {
    case rulerleftindicator:
        // Compared with the values at the start, so dragging an indicator away and back writes
        // nothing to the text.
        if (rec.left != before.left || rec.first != before.first) {
            const FourCharCode tags[] = {FOUR_CHAR_CODE("lein"), FOUR_CHAR_CODE("fidt")};
            const void* values[] = {&rec.left, &rec.first};
            // Moving the left indicator also changed the first-line indent, so both go in one
            // call; each is a 4-byte Fixed.
            const Size sizes[] = {4, 4};
            if (WESetAttributes(-1, -1, 2, tags, values, sizes, we) == noErr) answer = indicator;
        }
        break;
    case rulerrightindicator:
        if (rec.right != before.right) {
            if (WESetOneAttribute(-1, -1, FOUR_CHAR_CODE("riin"), &rec.right, 4, we) == noErr) answer = indicator;
        }
        break;
    case rulerfirstindicator:
        if (rec.first != before.first) {
            if (WESetOneAttribute(-1, -1, FOUR_CHAR_CODE("fidt"), &rec.first, 4, we) == noErr) answer = indicator;
        }
        break;
    case rulermoverindicator:
        if (rec.left != before.left) {
            if (WESetOneAttribute(-1, -1, FOUR_CHAR_CODE("lein"), &rec.left, 4, we) == noErr) answer = indicator;
        }
        break;
    default: break;
    }
    return answer;
}

} // namespace

RulerDataRec rulerdata(Handle data) {
    // An unusable handle gives a zeroed record, for which the track is empty and the indents are
    // 0.
    RulerDataRec rec{};
    load(data, &rec);
    return rec;
}

void GetIndicatorTrackRect(Handle data, Rect* track) { *track = trackrect(rulerdata(data)); }

void GetRulerElementRect(Handle data, SInt16 indicator, Rect* r) { *r = elementrect(rulerdata(data), indicator); }

// The point is in the window's coordinates, like the control's bounds. The answer is 0 outside the
// control or between indicators. Where boxes overlap the lowest number wins, so the left indicator
// takes precedence over the mover in the row they share.
SInt16 GetPartPointedTo(ControlRef control, Point where) {
    RulerDataRec rec;
    if (!load(datarecord(control), &rec)) return 0;
    const Rect b = bounds(control);
    if (!PtInRect(where, &b)) return 0;
    for (SInt16 n = rulerleftindicator; n <= rulermoverindicator; ++n) {
        Rect r = elementrect(rec, n);
        OffsetRect(&r, b.left, b.top);
        if (PtInRect(where, &r)) return n;
    }
    return 0;
}

// For positive values this gives the nearest multiple of the unit's step. With inches (9 points)
// 13 leaves 4 and becomes 9, while 14 leaves 5, more than 4.5, and becomes 18; exactly half stays
// at the lower step.
Fixed MakeIndicatorDragDiscrete(UInt16 units, Fixed value) {
    static constexpr SInt32 steps[] = {9, 7, 10, 12};
    const SInt32 step = SInt32(steps[units < 4 ? units : 0]) << 16;
    const SInt32 remainder = value % step;
    SInt32 result = value / step * step;
    if (remainder > step / 2) result += step;
    return Fixed(result);
}

OSErr SetRulerData(OSType tag, const void* data, Size size, ControlRef control) {
    Handle h = datarecord(control);
    RulerDataRec rec;
    if (!load(h, &rec)) return rulerdatanotsupported;
    const Size want = tagsize(tag);
    if (!want) return rulerdatanotsupported;
    if (size != want || !data) return rulerdatasizemismatch;
    // setoptions loads and stores its own copy, so this branch has to return before the store
    // below, which would put the old state back.
    if (tag == kRulerControlDataTag) {
        rulercontroldata options;
        std::memcpy(&options, data, sizeof options);
        setoptions(control, &options);
        return noErr;
    }
    // A new text record goes through setrecord, not a plain copy, because the tabs and the text's
    // left edge must be read from it as well.
    if (tag == FOUR_CHAR_CODE("RUwe")) {
        UInt32 record;
        std::memcpy(&record, data, 4);
        setrecord(rec, record);
    } else {
        std::memcpy(fieldof(rec, tag), data, size_t(size));
    }
    // Stored before the redraw below, which loads the state from the handle again.
    store(h, rec);
    if (tag == FOUR_CHAR_CODE("RUsh")) applyhelptags(rec);
    if (tag == FOUR_CHAR_CODE("RUrt") && IsControlVisible(control)) Draw1Control(control);
    return noErr;
}

// Draws from the background up: the erased area and bottom line, the track's group box, the scale,
// the text edges and tab marks, and last the indicators, so that nothing covers them. The track is
// in control coordinates, hence the b.left and b.top added throughout.
void DrawRuler(ControlRef control) {
    RulerDataRec rec;
    if (!IsControlVisible(control) || !load(datarecord(control), &rec)) return;
    const Rect b = bounds(control);
    const SInt16 width = SInt16(b.right - b.left);
    const Rect t = trackrect(rec);
    // The port's pen and colours come back as they were.
    PenState pen;
    GetPenState(&pen);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    PenNormal();
    SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
    EraseRect(&b);
    setpen(rec);
    MoveTo(b.left, SInt16(b.bottom - 1));
    LineTo(SInt16(b.right - 1), SInt16(b.bottom - 1));
    const ThemeDrawState state = rec.active ? kThemeStateActive : kThemeStateInactive;
    const Rect group{SInt16(b.top + t.top), b.left, SInt16(b.top + t.bottom - 1), b.right};
    DrawThemeSecondaryGroup(&group, state);
    // Set again because the theme drawing just before may have changed the pen.
    setpen(rec);
    drawscale(rec, t, width, b.left, b.top);
    if (rec.record) {
        // The text's edges, from window to control coordinates.
        LongRect dest;
        WEGetDestRect(&dest, textrecord(rec));
        separator(SInt16(dest.left), SInt16(b.bottom - 6), SInt16(b.bottom - 2), rec);
        separator(SInt16(dest.right - 1), SInt16(b.bottom - 6), SInt16(b.bottom - 2), rec);
        if (WEIsTabHooks(textrecord(rec))) {
            SInt32 tab = WEGetTabSize(textrecord(rec));
            // The loop below advances by this value and would not end with 0, so a size that is
            // not positive becomes 36. With the track starting at 4, marks then stand at 40, 76
            // and so on, short of the right edge.
            if (tab <= 0) tab = 36;
            for (SInt32 x = t.left + tab; x < t.right; x += tab)
                separator(SInt16(b.left + x), SInt16(b.top + 2), SInt16(b.top + 5), rec);
        }
    }
    setpen(rec);
    for (SInt16 n = rulerleftindicator; n <= rulermoverindicator; ++n) {
        Rect r = elementrect(rec, n);
        OffsetRect(&r, b.left, b.top);
        drawindicator(r, n);
    }
    SetPenState(&pen);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Runs a whole press: marks the indicator as pressed, drags it, then clears the mark. A press
// outside the indicators just redraws the ruler twice and returns 0.
SInt16 TrackRuler(ControlRef control, Point start) {
    Handle h = datarecord(control);
    RulerDataRec rec;
    if (!IsControlVisible(control) || !load(h, &rec)) return 0;
    const WindowRef window = GetControlOwner(control);
    if (!window) return 0;
    // GetMouse and LocalToGlobal work in the current port, so the whole drag needs the control's
    // window as port.
    PortGuard port(GetWindowPort(window));
    const SInt16 indicator = GetPartPointedTo(control, start);
    rec.pressed = UInt16(indicator);
    store(h, rec);
    Draw1Control(control);
    const WEReference we = textrecord(rec);
    // Noted so that the feature is switched on again afterwards only for a text that had it on.
    const bool autoscroll = rec.record && WEFeatureFlag(autoscrollfeature, weBitTest, we) == 1;
    if (autoscroll) WEFeatureFlag(autoscrollfeature, weBitClear, we);
    SInt16 answer = 0;
    if (indicator >= rulerleftindicator && indicator <= rulermoverindicator) {
        valuestexts().clear();
        if (rec.dragsounds) (void)BeginThemeDragSound(kThemeDragSoundSliderThumb);
        answer = drag(control, h, rec, indicator, start);
        // rec is not reloaded until after this, so the same switch decides both begin and end, and
        // the two stay paired.
        if (rec.dragsounds) (void)EndThemeDragSound();
    }
    if (autoscroll) WEFeatureFlag(autoscrollfeature, weBitSet, we);
    // drag changed its own copy and stored that in the handle. Storing this older rec without
    // reloading would undo the new indents.
    rec = rulerdata(h);
    rec.pressed = 0;
    store(h, rec);
    Draw1Control(control);
    return answer;
}

// The control's entry point for Control Manager messages. The meaning of param depends on the
// message: a packed point, a region handle's id, a pointer to a record or a flag.
intptr_t RulerControlDefProc(SInt16, ControlRef control, SInt16 message, intptr_t param) {
    switch (message) {
    case drawCntl: DrawRuler(control); return 0;
    case testCntl: {
        Point where;
        where.v = SInt16(param >> 16);
        where.h = SInt16(param & 0xFFFF);
        return GetPartPointedTo(control, where);
    }
    case initCntl:
        // The control starts out hidden, and DrawRuler and TrackRuler do nothing until it is
        // shown.
        SetControlVisibility(control, false, false);
        return initialize(control);
    case dispCntl: dispose(control); return 0;
    case calcCntlRgn: {
        Rect b = bounds(control);
        RectRgn(RgnHandle(Handle(UInt32(param))), &b);
        return 0;
    }
    case kControlMsgHandleTracking:
        if (!param) return 0;
        return TrackRuler(control, reinterpret_cast<const ControlTrackingRec*>(param)->startPt);
    case kControlMsgGetFeatures: return 0x200070 | intptr_t(kControlSupportsDataAccess);
    case kControlMsgSetData: {
        if (!param) return paramErr;
        const auto& access = *reinterpret_cast<const ControlDataAccessRec*>(param);
        return SetRulerData(access.tag, access.data, access.size, control);
    }
    case kControlMsgGetData:
        if (!param) return paramErr;
        return getdata(control, *reinterpret_cast<ControlDataAccessRec*>(param));
    case kControlMsgActivate: {
        Handle h = datarecord(control);
        RulerDataRec rec;
        if (load(h, &rec)) {
            // Only the state changes here; the new look appears when the ruler is next drawn.
            rec.active = param == 1;
            store(h, rec);
        }
        return 0;
    }
    // The fixed reply by which a control definition tells the Control Manager that it understands
    // the newer messages.
    case kControlMsgTestNewMsgSupport: return intptr_t(FOUR_CHAR_CODE(" ok "));
    default: return 0;
    }
}

Handle GetRulerDataRec(ControlRef control) { return datarecord(control); }

// Copies the selection's indents from the text to the ruler and tells whether one differed.
// Nothing is drawn, so the caller decides on a redraw.
Boolean UpdateRulerIndents(Handle data) {
    RulerDataRec rec;
    if (!load(data, &rec) || !rec.record) return false;
    const WEReference we = textrecord(rec);
    auto read = [&](FourCharCode tag) {
        Fixed v = 0;
        // An indent that cannot be read counts as 0.
        if (WEGetOneAttribute(-1, tag, &v, sizeof v, we) != noErr) v = 0;
        return v;
    };
    const Fixed left = read(FOUR_CHAR_CODE("lein")), right = read(FOUR_CHAR_CODE("riin")),
                first = read(FOUR_CHAR_CODE("fidt"));
    const bool changed = left != rec.left || right != rec.right || first != rec.first;
    rec.left = left, rec.right = right, rec.first = first;
    store(data, rec);
    return changed;
}

Boolean UpdateRulerTabs(Handle data) {
    RulerDataRec rec;
    if (!load(data, &rec) || !rec.record) return false;
    const WEReference we = textrecord(rec);
    UInt8 tabs[sizeof rec.tabs];
    bool changed = false;
    // Unlike the indents, a tab list that cannot be read leaves the old one in place and does not
    // count as a change.
    if (WEGetOneAttribute(-1, FOUR_CHAR_CODE("tabs"), tabs, sizeof tabs, we) == noErr &&
        std::memcmp(tabs, rec.tabs, sizeof tabs) != 0) {
        std::memcpy(rec.tabs, tabs, sizeof tabs);
        changed = true;
    }
    SInt32 start, end, p1s, p1e, p2s, p2e;
    WEGetSelection(&start, &end, we);
    WEFindParagraph(start, kTrailingEdge, &p1s, &p1e, we);
    WEFindParagraph(end, kLeadingEdge, &p2s, &p2e, we);
    // Two ends in the same paragraph have the same paragraph start, so comparing the starts is
    // enough. A change of this flag is reported too, even when the tabs are equal.
    const UInt8 one = p1s == p2s;
    if (one != rec.oneparagraph) changed = true;
    rec.oneparagraph = one;
    store(data, rec);
    return changed;
}

// Changes the stored state without drawing; the ruler looks different only at its next drawing.
void ActivateRuler(ControlRef control, Boolean active) {
    Handle h = datarecord(control);
    RulerDataRec rec;
    if (!load(h, &rec)) return;
    rec.active = active ? 1 : 0;
    store(h, rec);
}

OSErr GetPascalStringFromFixedValue(Fixed value, UInt16 units, Str255 text) {
    // Emptied first, so a caller that ignores the error still has a valid, empty string.
    text[0] = 0;
    velnumbers::separators separators;
    if (!velnumbers::localeseparators(&separators)) return 13;
    struct unitform {
        double points;  // points per unit
        int decimals;
        const char* suffix;
    };
    // The points per unit agree with the numbered ticks of the scale, for instance 28 for a
    // centimetre, so a dragged value matches the mark it stands on.
    static constexpr unitform forms[] = {{72, 3, " in"}, {28, 3, " cm"}, {1, 0, " pt"}, {12, 2, " pi"}};
    const unitform& f = forms[units < 4 ? units : 0];
    const double amount = double(value) / 65536.0 / f.points;
    const double scale = std::pow(10.0, f.decimals);
    // The amount is rounded as a whole number of its last decimals and split afterwards, so a
    // carry reaches the integer part. 36 points in inches are 0.5, scaled 500, printed as 0, the
    // locale's separator, 500 and the unit.
    const long long scaled = std::llround(std::fabs(amount) * scale);
    char digits[64];
    // The sign is printed apart because the integer part of -0.5 is 0 and would lose it; a value
    // that rounds to zero gets none. The fraction is padded with zeros, and points, without
    // decimals, need the form with no separator.
    if (f.decimals)
        std::snprintf(digits, sizeof digits, "%s%lld%c%0*lld%s", scaled && amount < 0 ? "-" : "",
                      scaled / (long long)scale, char(separators.decimal), f.decimals, scaled % (long long)scale,
                      f.suffix);
    else
        std::snprintf(digits, sizeof digits, "%s%lld%s", scaled && amount < 0 ? "-" : "", scaled, f.suffix);
    const size_t n = std::min<size_t>(std::strlen(digits), 255);
    text[0] = UInt8(n);
    std::memcpy(text + 1, digits, n);
    return noErr;
}

std::vector<std::string> rulervaluestexts() { return valuestexts(); }

OSStatus RulerIndicatorHelpContentProc(ControlRef control, Point globalMouse, SInt16 request, SInt16* provided,
                                       HMHelpContentRec* content) {
    // Requests other than supplying content need no work, as nothing is allocated for a tag.
    if (request != kHMSupplyContent) return noErr;
    RulerDataRec rec;
    if (!load(datarecord(control), &rec)) return errHMIllegalContentForMinimumState;
    const WindowRef window = GetControlOwner(control);
    if (!window) return errHMIllegalContentForMinimumState;
    // GlobalToLocal and the LocalToGlobal calls below convert through the current port, which must
    // be the control's window.
    PortGuard port(GetWindowPort(window));
    Point where = globalMouse;
    GlobalToLocal(&where);
    const SInt16 indicator = GetPartPointedTo(control, where);
    if (indicator < rulerleftindicator || indicator > rulermoverindicator) {
        if (provided) *provided = kHMContentNotProvided;
        return noErr;
    }
    if (content) {
        Rect r = elementrect(rec, indicator);
        const Rect b = bounds(control);
        OffsetRect(&r, b.left, b.top);
        // A Rect is two points in a row, top-left and bottom-right, so each half is converted in
        // place.
        LocalToGlobal(reinterpret_cast<Point*>(&r.top));
        LocalToGlobal(reinterpret_cast<Point*>(&r.bottom));
        content->version = kMacHelpVersion;
        content->absHotRect = r;
        content->tagSide = kHMOutsideBottomCenterAligned;
        // The string list holds the short texts at the indicator numbers and the expanded ones 5
        // places later: indicator 2 uses strings 2 and 7.
        content->content[kHMMinimumContentIndex] = HMHelpContent{kHMStringResContent, rulerhelpstrings, indicator};
        content->content[kHMMaximumContentIndex] =
            HMHelpContent{kHMStringResContent, rulerhelpstrings, SInt16(indicator + 5)};
    }
    if (provided) *provided = kHMContentProvided;
    return noErr;
}
