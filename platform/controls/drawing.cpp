// Drawing of every kind of control into the current port, in the look of the
// desktop's windows and menus: light faces framed in dark grey, the blue
// highlight of menus for pressed and selected parts, grey text when inactive.
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls/internal.h"
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/icons.h"
#include "platform/iconsdata.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velcontrols {

namespace {

constexpr UInt32 black = 0x000000, white = 0xFFFFFF, face = 0xF8F8F8, frameactive = 0x555555,
                 frameinactive = 0xAAAAAA, highlight = 0x3366CC, pressedface = 0x8FA8D8, greytext = 0x999999,
                 track = 0xDDDDDD;

RGBColor rgb(UInt32 c) {
    return RGBColor{UInt16(((c >> 16) & 0xFF) * 0x101), UInt16(((c >> 8) & 0xFF) * 0x101), UInt16((c & 0xFF) * 0x101)};
}

void fore(UInt32 c) {
    RGBColor r = rgb(c);
    RGBForeColor(&r);
}

void fill(const Rect& r, UInt32 c) {
    fore(c);
    PaintRect(&r);
}

void frame(const Rect& r, UInt32 c) {
    fore(c);
    FrameRect(&r);
}

void fillround(const Rect& r, int radius, UInt32 c) {
    fore(c);
    PaintRoundRect(&r, SInt16(radius), SInt16(radius));
}

void frameround(const Rect& r, int radius, UInt32 c) {
    fore(c);
    FrameRoundRect(&r, SInt16(radius), SInt16(radius));
}

Rect rectof(int top, int left, int bottom, int right) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

// Inset by d on every side. Inset past its middle, a rectangle stays empty
// where it was: InsetRect would move it to 0,0, and what is drawn in it (a
// parked control's text and arrows) would land at the port's corner.
Rect inset(Rect r, int d) {
    Rect out = rectof(r.top + d, r.left + d, r.bottom - d, r.right - d);
    if (out.bottom < out.top) out.top = out.bottom = SInt16((r.top + r.bottom) / 2);
    if (out.right < out.left) out.left = out.right = SInt16((r.left + r.right) / 2);
    return out;
}

// A solid triangle inside a box, pointing 0 up, 1 down, 2 left, 3 right.
void triangle(const Rect& box, int direction, int size, UInt32 c) {
    fore(c);
    const int ch = (box.left + box.right) / 2, cv = (box.top + box.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        switch (direction) {
            case 0: MoveTo(SInt16(ch - i), SInt16(cv - size / 2 + i)), LineTo(SInt16(ch + i), SInt16(cv - size / 2 + i)); break;
            case 1: MoveTo(SInt16(ch - i), SInt16(cv + size / 2 - i)), LineTo(SInt16(ch + i), SInt16(cv + size / 2 - i)); break;
            case 2: MoveTo(SInt16(ch - size / 2 + i), SInt16(cv - i)), LineTo(SInt16(ch - size / 2 + i), SInt16(cv + i)); break;
            default: MoveTo(SInt16(ch + size / 2 - i), SInt16(cv - i)), LineTo(SInt16(ch + size / 2 - i), SInt16(cv + i)); break;
        }
    }
}

// Text on one line in a box, centred vertically; just 1 centre, -1 right, else left.
void text(const Control& c, const std::string& s, const Rect& box, int just, UInt32 color) {
    if (s.empty()) return;
    usefont(c);
    FontInfo info;
    GetFontInfo(&info);
    const SInt16 n = SInt16(std::min<size_t>(s.size(), 32767));
    const int w = TextWidth(s.data(), 0, n);
    int h = box.left;
    if (just == 1) h = (box.left + box.right - w) / 2;
    else if (just == -1) h = box.right - w;
    const int baseline = (box.top + box.bottom + info.ascent - info.descent) / 2;
    fore(color);
    MoveTo(SInt16(h), SInt16(baseline));
    DrawText(s.data(), 0, n);
}

// Active and enabled, itself and (for a real control) up its containers.
bool live(const Control& c) {
    if (!c.active || !c.enabled) return false;
    return !find(c.ref) || (IsControlActive(c.ref) && IsControlEnabled(c.ref));
}

UInt32 textcolor(const Control& c) { return live(c) ? black : greytext; }
UInt32 framecolor(const Control& c) { return live(c) ? frameactive : frameinactive; }

// Content of buttons, wells, tabs and segments, through the icon services:
// where it was drawn.
Rect content(const ControlButtonContentInfo& info, const Rect& box, bool enabled,
             IconAlignmentType align = kAlignAbsoluteCenter) {
    return drawcontent(info, box, enabled ? kTransformNone : kTransformDisabled, align);
}

// Where a bevel button's graphic alignment puts its content in a box.
IconAlignmentType graphicalignment(SInt16 align) {
    switch (align) {
        case kControlBevelButtonAlignSysDirection:
        case kControlBevelButtonAlignLeft: return kAlignCenterLeft;
        case kControlBevelButtonAlignRight: return kAlignCenterRight;
        case kControlBevelButtonAlignTop: return kAlignCenterTop;
        case kControlBevelButtonAlignBottom: return kAlignCenterBottom;
        case kControlBevelButtonAlignTopLeft: return kAlignTopLeft;
        case kControlBevelButtonAlignBottomLeft: return kAlignBottomLeft;
        case kControlBevelButtonAlignTopRight: return kAlignTopRight;
        case kControlBevelButtonAlignBottomRight: return kAlignBottomRight;
        default: return kAlignAbsoluteCenter;
    }
}

std::string menutext(MenuRef menu, SInt32 item) {
    if (!menu || item < 1 || item > CountMenuItems(menu)) return std::string();
    Str255 s;
    GetMenuItemText(menu, MenuItemIndex(item), s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void drawpush(const Control& c) {
    Rect r = c.bounds;
    const bool pressed = c.hilite == kControlButtonPart || c.hilite == kControlCheckBoxPart;
    if (c.isdefault) {
        // The default ring pulses between two blues while it animates.
        const UInt32 step = c.animating ? ((TickCount() - c.animstart) / 8) % 2 : 0;
        Rect ring = inset(r, -3);
        frameround(ring, 12, live(c) ? (step ? 0x6688CC : 0x223366) : frameinactive);
        frameround(inset(ring, 1), 10, live(c) ? (step ? 0x6688CC : 0x223366) : frameinactive);
    }
    const int radius = c.kind == ControlKindCode::roundbutton ? std::min(r.right - r.left, r.bottom - r.top) : 10;
    if (c.kind == ControlKindCode::roundbutton) {
        fore(pressed ? pressedface : face);
        PaintOval(&r);
        fore(framecolor(c));
        FrameOval(&r);
    } else {
        fillround(r, radius, pressed ? highlight : face);
        frameround(r, radius, framecolor(c));
    }
    Rect inner = inset(r, 4);
    if (c.content.contentType != kControlContentTextOnly) {
        const int iconsize = std::min(16, inner.bottom - inner.top);
        Rect icon = inner;
        if (!c.title.empty()) {
            if (c.iconalign == kControlPushButtonIconOnRight) icon.left = SInt16(inner.right - iconsize), inner.right = SInt16(icon.left - 2);
            else icon.right = SInt16(inner.left + iconsize), inner.left = SInt16(icon.right + 2);
        }
        content(c.content, icon, live(c));
    }
    // A title too long for the button loses its end to an ellipsis.
    usefont(c);
    std::string title = c.title;
    SInt16 length = SInt16(std::min<std::size_t>(title.size(), 32767));
    (void)TruncText(SInt16(inner.right - inner.left), title.data(), &length, truncEnd);  // what fits is drawn
    title.resize(std::size_t(length));
    text(c, title, inner, 1, pressed ? white : textcolor(c));
}

void drawcheck(const Control& c) {
    const int box = textsize(c) <= 10 ? 10 : 12;
    const int top = (c.bounds.top + c.bounds.bottom - box) / 2;
    Rect r = rectof(top, c.bounds.left + 1, top + box, c.bounds.left + 1 + box);
    const bool pressed = c.hilite != 0;
    const bool radio = c.kind == ControlKindCode::radiobutton;
    fore(pressed ? pressedface : white);
    if (radio) PaintOval(&r); else PaintRect(&r);
    fore(framecolor(c));
    if (radio) FrameOval(&r); else FrameRect(&r);
    const UInt32 mark = live(c) ? black : greytext;
    if (c.value == kControlCheckBoxMixedValue) {
        fill(rectof((r.top + r.bottom) / 2 - 1, r.left + 3, (r.top + r.bottom) / 2 + 1, r.right - 3), mark);
    } else if (c.value == kControlCheckBoxCheckedValue) {
        if (radio) {
            Rect dot = inset(r, box / 3);
            fore(mark);
            PaintOval(&dot);
        } else {
            fore(mark);
            PenSize(2, 2);
            MoveTo(SInt16(r.left + 2), SInt16(r.top + box / 2 - 1));
            LineTo(SInt16(r.left + box / 2 - 2), SInt16(r.bottom - 4));
            LineTo(SInt16(r.right - 3), SInt16(r.top + 2));
            PenNormal();
        }
    }
    Rect label = c.bounds;
    label.left = SInt16(r.right + 5);
    text(c, c.title, label, -2, textcolor(c));
}

void drawbevel(const Control& c) {
    Rect r = c.bounds;
    const bool down = c.hilite != 0 || ((c.behavior & 0x0300) && c.value != c.minimum);
    const int radius = c.bevelkind == kControlRoundedBevelButton ? 8 : 0;
    const UInt32 body = c.hilite ? 0x999999 : down ? 0xBBBBBB : 0xEEEEEE;
    if (radius) fillround(r, radius, body); else fill(r, body);
    // The bevel: light along the top and left, dark along the bottom and right, as thick as asked.
    const int thickness = std::clamp<int>(c.thickness + 1, 1, 3);
    for (int i = 0; i < thickness && !radius; ++i) {
        Rect b = inset(r, i + 1);
        fore(down ? 0x888888 : white);
        MoveTo(b.left, SInt16(b.bottom - 1)), LineTo(b.left, b.top), LineTo(SInt16(b.right - 1), b.top);
        fore(down ? white : 0x888888);
        LineTo(SInt16(b.right - 1), SInt16(b.bottom - 1)), LineTo(b.left, SInt16(b.bottom - 1));
    }
    if (radius) frameround(r, radius, framecolor(c)); else frame(r, framecolor(c));
    Rect inner = inset(r, 3);
    if (c.menu || c.menuid) {
        Rect arrow = inner;
        arrow.left = SInt16(inner.right - 10);
        triangle(arrow, 1, 4, textcolor(c));
        inner.right = SInt16(arrow.left - 1);
    }
    const bool hasgraphic = c.content.contentType != kControlContentTextOnly;
    if (hasgraphic) {
        // The graphic at its own size where its alignment puts it; a title
        // beside it takes the room the graphic leaves.
        const bool titled = !c.title.empty();
        Rect g = inner;
        if (titled && c.textplace == kControlBevelButtonPlaceBelowGraphic) g.bottom = SInt16(g.bottom - 14), inner.top = g.bottom;
        else if (titled && c.textplace == kControlBevelButtonPlaceAboveGraphic) g.top = SInt16(g.top + 14), inner.bottom = g.top;
        const Rect drawn = content(c.content, g, live(c), graphicalignment(c.graphicalign));
        if (titled && drawn.right > drawn.left) {
            if (c.textplace == kControlBevelButtonPlaceToRightOfGraphic) inner.left = SInt16(drawn.right + 2);
            else if (c.textplace == kControlBevelButtonPlaceToLeftOfGraphic) inner.right = SInt16(drawn.left - 2);
        }
    }
    int just = 1;
    if (c.textalign == kControlBevelButtonAlignTextFlushLeft) just = -2, inner.left = SInt16(inner.left + c.textoffset);
    if (c.textalign == kControlBevelButtonAlignTextFlushRight) just = -1, inner.right = SInt16(inner.right - c.textoffset);
    text(c, c.title, inner, just, textcolor(c));
}

// Where a popup's title goes, at the left of its bounds (empty without one).
Rect popuptitle(const Control& c, const Rect& bounds, bool withtitle) {
    Rect label = bounds;
    label.right = label.left;
    if (withtitle && !c.title.empty()) {
        usefont(c);
        const int w = TextWidth(c.title.data(), 0, SInt16(std::min<size_t>(c.title.size(), 32767)));
        label.right = SInt16(bounds.left + w + 2);
    }
    return label;
}

// A popup's button: its bounds right of its title.
Rect popupbutton(const Rect& bounds, const Rect& title) {
    Rect r = bounds;
    if (title.right > title.left) r.left = SInt16(title.right + 4);
    return r;
}

void drawpopup(const Control& c, const Rect& bounds, bool withtitle) {
    const Rect title = popuptitle(c, bounds, withtitle);
    if (title.right > title.left) text(c, c.title, title, -2, textcolor(c));
    Rect r = popupbutton(bounds, title);
    const bool pressed = c.hilite != 0;
    fillround(r, 8, pressed ? pressedface : face);
    frameround(r, 8, framecolor(c));
    // The arrows' strip at the right in the highlight blue.
    Rect strip = r;
    strip.left = SInt16(std::max<int>(r.left, r.right - 18));
    fillround(inset(strip, 1), 6, live(c) ? highlight : 0xCCCCCC);
    Rect up = strip, down = strip;
    up.bottom = SInt16((strip.top + strip.bottom) / 2);
    down.top = up.bottom;
    triangle(inset(up, 1), 0, 4, white);
    triangle(inset(down, 1), 1, 4, white);
    Rect label = inset(r, 2);
    label.left = SInt16(label.left + 6);
    label.right = SInt16(strip.left - 2);
    text(c, menutext(c.menu, c.value), label, -2, textcolor(c));
}

void drawscrollbar(const Control& c) {
    const ScrollBarGeometry g = scrollgeometry(c);
    Rect r = c.bounds;
    fill(r, white);
    frame(r, black);
    if (!live(c) || c.maximum <= c.minimum) return;
    Rect t = g.track;
    if (g.vertical) InsetRect(&t, 1, 0); else InsetRect(&t, 0, 1);
    fill(t, track);
    for (bool first : {true, false}) {
        Rect a = first ? g.up : g.down;
        const bool pressed = c.hilite == (first ? kControlUpButtonPart : kControlDownButtonPart);
        fill(inset(a, 1), pressed ? 0x999999 : face);
        frame(a, black);
        triangle(a, g.vertical ? (first ? 0 : 1) : (first ? 2 : 3), 4, black);
    }
    if (c.hilite == kControlPageUpPart || c.hilite == kControlPageDownPart) {
        Rect page = t;
        if (g.hasthumb) {
            if (g.vertical) (c.hilite == kControlPageUpPart ? page.bottom = g.thumb.top : page.top = g.thumb.bottom);
            else (c.hilite == kControlPageUpPart ? page.right = g.thumb.left : page.left = g.thumb.right);
        }
        fill(page, 0xBBBBBB);
    }
    if (g.hasthumb) {
        fill(g.thumb, c.hilite == kControlIndicatorPart ? pressedface : face);
        frame(g.thumb, black);
    }
}

void drawslider(const Control& c) {
    const SliderGeometry g = slidergeometryof(c);
    fillround(g.track, 4, live(c) ? 0xBBBBBB : 0xDDDDDD);
    frameround(g.track, 4, framecolor(c));
    if (c.ticks > 1) {
        fore(framecolor(c));
        for (int i = 0; i < c.ticks; ++i) {
            if (g.vertical) {
                const int v = g.track.top + (g.track.bottom - g.track.top - 1) * i / (c.ticks - 1);
                const int h = c.orientation == kControlSliderPointsUpOrLeft ? c.bounds.left : c.bounds.right - 5;
                MoveTo(SInt16(h), SInt16(v)), LineTo(SInt16(h + 4), SInt16(v));
            } else {
                const int h = g.track.left + (g.track.right - g.track.left - 1) * i / (c.ticks - 1);
                const int v = c.orientation == kControlSliderPointsUpOrLeft ? c.bounds.top : c.bounds.bottom - 5;
                MoveTo(SInt16(h), SInt16(v)), LineTo(SInt16(h), SInt16(v + 4));
            }
        }
    }
    const bool pressed = c.hilite == kControlIndicatorPart;
    fillround(g.thumb, 4, pressed ? highlight : face);
    frameround(g.thumb, 4, framecolor(c));
}

void drawtabs(const Control& c) {
    const TabsGeometry g = tabsgeometryof(c);
    const RGBColor panecolor = themebackgroundcolor(kThemeBackgroundTabPane, live(c) ? kThemeStateActive : kThemeStateInactive);
    RGBForeColor(&panecolor);
    PaintRect(&g.pane);
    frame(g.pane, framecolor(c));
    for (size_t i = 0; i < g.tabs.size(); ++i) {
        const bool selected = SInt32(i + 1) == c.value;
        const bool pressed = c.hilite == ControlPartCode(i + 1);
        const bool enabled = c.tabs[i].enabled && live(c);
        Rect t = g.tabs[i];
        fill(t, pressed ? pressedface : selected ? (live(c) ? highlight : 0xBBBBBB) : face);
        frame(t, enabled ? frameactive : frameinactive);
        Rect label = inset(t, 2);
        if (c.tabs[i].content.contentType != kControlContentTextOnly) {
            Rect icon = label;
            icon.right = SInt16(std::min<int>(label.right, label.left + 18));
            content(c.tabs[i].content, icon, enabled);
            label.left = icon.right;
        }
        text(c, c.tabs[i].name, label, 1, selected && live(c) ? white : enabled ? black : greytext);
    }
}

void drawsegments(const Control& c) {
    const std::vector<Rect> rects = segmentsof(c);
    if (rects.empty()) return;
    fillround(c.bounds, 8, face);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Segment& s = c.segments[i];
        const bool on = s.value != 0;
        const bool pressed = c.hilite == ControlPartCode(i + 1);
        const bool enabled = s.enabled && live(c);
        Rect r = rects[i];
        if (pressed || on) {
            Rect f = inset(r, 1);
            fill(f, pressed ? pressedface : live(c) ? highlight : 0xBBBBBB);
        }
        if (i > 0) {
            fore(framecolor(c));
            MoveTo(r.left, r.top), LineTo(r.left, SInt16(r.bottom - 1));
        }
        if (s.image.contentType != kControlContentTextOnly) content(s.image, inset(r, 2), enabled);
        else text(c, s.label, r, 1, on && live(c) ? white : enabled ? black : greytext);
    }
    frameround(c.bounds, 8, framecolor(c));
}

void drawprogress(const Control& c) {
    Rect r = c.bounds;
    fill(r, 0xEEEEEE);
    Rect inner = inset(r, 1);
    if (c.indeterminate || c.kind == ControlKindCode::chasingarrows) {
        // Diagonal stripes that move one pixel each animation step.
        const int step = c.animating ? int((TickCount() - c.animstart) / 2 % 16) : 0;
        fill(inner, live(c) ? 0xAFC3EA : 0xDDDDDD);
        fore(live(c) ? highlight : 0xBBBBBB);
        PenSize(4, 1);
        ScopedRgn saved, box, both;
        GetClip(saved);
        RectRgn(box, &inner);
        SectRgn(saved, box, both);
        SetClip(both);
        for (int h = inner.left - (inner.bottom - inner.top) - 16 + step; h < inner.right; h += 16) {
            MoveTo(SInt16(h), inner.bottom), LineTo(SInt16(h + (inner.bottom - inner.top)), inner.top);
        }
        SetClip(saved);
        PenNormal();
    } else {
        const std::int64_t range = std::int64_t(c.maximum) - c.minimum;
        const int width = inner.right - inner.left;
        const std::int64_t done = std::clamp<std::int64_t>(std::int64_t(c.value) - c.minimum, 0, range);
        const int filled = range > 0 ? int(std::int64_t(width) * done / range) : 0;
        Rect bar = inner;
        bar.right = SInt16(inner.left + filled);
        if (filled > 0) fill(bar, c.kind == ControlKindCode::relevancebar ? (live(c) ? 0x777777 : 0xBBBBBB)
                                                                        : (live(c) ? highlight : 0xBBBBBB));
    }
    frame(r, framecolor(c));
}

void drawlittlearrows(const Control& c) {
    Rect up = c.bounds, down = c.bounds;
    up.bottom = SInt16((c.bounds.top + c.bounds.bottom) / 2);
    down.top = up.bottom;
    const bool canup = c.value < c.maximum, candown = c.value > c.minimum;
    fillround(up, 6, c.hilite == kControlUpButtonPart ? pressedface : face);
    fillround(down, 6, c.hilite == kControlDownButtonPart ? pressedface : face);
    frameround(up, 6, framecolor(c));
    frameround(down, 6, framecolor(c));
    triangle(up, 0, 4, live(c) && canup ? black : greytext);
    triangle(down, 1, 4, live(c) && candown ? black : greytext);
}

void drawchasing(const Control& c) {
    const int step = c.animating ? int((TickCount() - c.animstart) / 4 % 8) : 0;
    const double ch = (c.bounds.left + c.bounds.right) / 2.0, cv = (c.bounds.top + c.bounds.bottom) / 2.0;
    const double radius = std::min(c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top) / 2.0 - 2;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265358979 / 4;
        const int h = int(std::lround(ch + radius * std::sin(a))), v = int(std::lround(cv - radius * std::cos(a)));
        Rect dot = rectof(v - 2, h - 2, v + 2, h + 2);
        // The dot of the step is darkest, those behind it fade.
        const int age = (step - i + 8) % 8;
        const UInt8 level = UInt8(std::min(0xDD, 0x33 + age * 0x18));
        fore(live(c) ? (UInt32(level) << 16 | UInt32(level) << 8 | level) : 0xCCCCCC);
        PaintOval(&dot);
    }
}

void drawtriangle(const Control& c) {
    Rect box = c.bounds;
    box.right = SInt16(std::min<int>(box.right, box.left + 12));
    const bool open = c.value != 0;
    int direction = open ? 1 : (c.orientation == kControlDisclosureTrianglePointLeft ? 2 : 3);
    triangle(box, direction, 5, c.hilite ? highlight : textcolor(c) == black ? 0x555555 : greytext);
    if (c.drawtitle && !c.title.empty()) {
        Rect label = c.bounds;
        label.left = SInt16(box.right + 4);
        text(c, c.title, label, -2, textcolor(c));
    }
}

void drawdisclosurebutton(const Control& c) {
    Rect r = c.bounds;
    fillround(r, 6, c.hilite ? pressedface : face);
    frameround(r, 6, framecolor(c));
    triangle(r, c.value ? 0 : 1, 4, textcolor(c));
}

void drawgroup(Control& c) {
    const ThemeDrawState state = live(c) ? kThemeStateActive : kThemeStateInactive;
    Rect box = c.bounds;
    const bool titled = !c.title.empty() || c.kind != ControlKindCode::groupbox;
    if (titled) box.top = SInt16(box.top + 9);
    if (c.primary) DrawThemePrimaryGroup(&box, state);
    else DrawThemeSecondaryGroup(&box, state);
    Rect title = rectof(c.bounds.top, c.bounds.left + 8, c.bounds.top + 18, c.bounds.right - 8);
    if (c.kind == ControlKindCode::groupbox) {
        if (c.title.empty()) return;
        usefont(c);
        const int w = TextWidth(c.title.data(), 0, SInt16(std::min<size_t>(c.title.size(), 32767))) + 6;
        title.right = SInt16(std::min<int>(title.right, title.left + w));
        EraseRect(&title);
        text(c, c.title, inset(title, 0), 1, textcolor(c));
    } else if (c.kind == ControlKindCode::checkboxgroupbox) {
        usefont(c);
        title.right = SInt16(std::min<int>(title.right, title.left + TextWidth(c.title.data(), 0, SInt16(std::min<size_t>(c.title.size(), 32767))) + 24));
        EraseRect(&title);
        Control check = c;
        check.kind = ControlKindCode::checkbox;
        check.bounds = title;
        drawcheck(check);
    } else {
        usefont(c);
        int w = 40;
        std::string current = menutext(c.menu, c.value);
        w = std::max(w, TextWidth(current.data(), 0, SInt16(std::min<size_t>(current.size(), 32767))) + 34);
        title.right = SInt16(std::min<int>(title.right, title.left + w));
        title.bottom = SInt16(title.top + 20);
        EraseRect(&title);
        drawpopup(c, title, false);
    }
}

void drawheader(const Control& c) {
    const ThemeDrawState state = live(c) ? kThemeStateActive : kThemeStateInactive;
    RGBColor bg = themebackgroundcolor(c.kind == ControlKindCode::placard ? kThemeBackgroundPlacard
                                       : c.kind == ControlKindCode::listviewheader ? kThemeBackgroundListViewWindowHeader
                                                                                   : kThemeBackgroundWindowHeader,
                                       c.hilite ? kThemeStatePressed : state);
    RGBForeColor(&bg);
    PaintRect(&c.bounds);
    if (c.kind == ControlKindCode::placard) {
        frame(c.bounds, framecolor(c));
    } else {
        fore(framecolor(c));
        MoveTo(c.bounds.left, SInt16(c.bounds.bottom - 1)), LineTo(SInt16(c.bounds.right - 1), SInt16(c.bounds.bottom - 1));
    }
}

void drawbrowser(const Control& c) {
    Rect r = c.bounds;
    fill(r, white);
    if (c.browserframe) DrawThemeListBoxFrame(&r, live(c) ? kThemeStateActive : kThemeStateInactive);
    usefont(c);
    FontInfo info;
    GetFontInfo(&info);
    const int row = std::max(16, info.ascent + info.descent + info.leading + 2);
    if (c.browserstyle == kDataBrowserColumnView) {
        // Three columns side by side.
        fore(0xCCCCCC);
        for (int i = 1; i < 3; ++i) {
            const int h = r.left + (r.right - r.left) * i / 3;
            MoveTo(SInt16(h), r.top), LineTo(SInt16(h), SInt16(r.bottom - 1));
        }
        return;
    }
    if (c.columns.empty()) return;
    Rect header = rectof(r.top, r.left, r.top + row, r.right);
    RGBColor hb = themebackgroundcolor(kThemeBackgroundListViewWindowHeader, live(c) ? kThemeStateActive : kThemeStateInactive);
    RGBForeColor(&hb);
    PaintRect(&header);
    fore(framecolor(c));
    MoveTo(header.left, SInt16(header.bottom - 1)), LineTo(SInt16(header.right - 1), SInt16(header.bottom - 1));
    const int width = (r.right - r.left) / int(c.columns.size());
    ScopedRgn saved, box, both;
    GetClip(saved);
    RectRgn(box, &r);
    SectRgn(saved, box, both);
    SetClip(both);
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const auto& col = c.columns[i];
        const int colwidth = std::clamp<int>(width, col.minimumWidth, std::max(col.minimumWidth, col.maximumWidth));
        Rect cell = rectof(header.top, r.left + int(i) * width + 4, header.bottom, r.left + int(i) * width + colwidth - 2);
        text(c, col.title, cell, col.just == 1 ? 1 : col.just == -1 ? -1 : -2, textcolor(c));
        fore(0xCCCCCC);
        if (i > 0) MoveTo(SInt16(cell.left - 4), header.top), LineTo(SInt16(cell.left - 4), SInt16(header.bottom - 2));
        for (size_t k = 0; k < c.items.size(); ++k) {
            const int top = header.bottom + int(k) * row;
            if (top >= r.bottom) break;
            std::string value;
            if (c.callbacks.itemData) c.callbacks.itemData(c.ref, c.items[k], col.propertyID, &value, false);
            Rect vcell = rectof(top, cell.left, top + row, cell.right);
            if (col.propertyType == kDataBrowserCheckboxType) {
                Control check = c;
                check.kind = ControlKindCode::checkbox;
                check.bounds = vcell;
                check.title.clear();
                check.value = value == "1" ? 1 : value == "2" ? 2 : 0;
                check.hilite = 0;
                drawcheck(check);
            } else if (col.propertyType == kDataBrowserProgressBarType || col.propertyType == kDataBrowserRelevanceRankType) {
                Control bar = c;
                bar.kind = col.propertyType == kDataBrowserProgressBarType ? ControlKindCode::progressbar : ControlKindCode::relevancebar;
                bar.bounds = inset(vcell, 3);
                bar.minimum = 0, bar.maximum = 100, bar.value = std::atoi(value.c_str());
                bar.indeterminate = false;
                drawprogress(bar);
            } else {
                text(c, value, vcell, col.just == 1 ? 1 : col.just == -1 ? -1 : -2, textcolor(c));
            }
        }
    }
    SetClip(saved);
}

void drawedittext(const Control& c) {
    Rect r = c.bounds;
    fill(r, white);
    DrawThemeEditTextFrame(&r, live(c) ? kThemeStateActive : kThemeStateInactive);
    std::string shown = c.password ? std::string(c.text.size(), '\xA5') : c.text;
    Rect inner = inset(r, 2);
    ScopedRgn saved, box, both;
    GetClip(saved);
    RectRgn(box, &inner);
    SectRgn(saved, box, both);
    SetClip(both);
    text(c, shown, inner, -2, textcolor(c));
    SetClip(saved);
}

} // namespace

void drawcontrol(Control& c) {
    if (!GetQDPort() || !c.drawing) return;
    ThemeDrawingStateGuard state;
    NormalizeThemeDrawingState();
    // The port's background stays the caller's, unless a colour procedure or container sets it.
    SetUpControlBackground(c.ref, 32, true);
    switch (c.kind) {
        case ControlKindCode::root:
        case ControlKindCode::radiogroup: break;
        case ControlKindCode::userpane:
            if (c.paneDraw) c.paneDraw(c.ref, c.hilite);
            break;
        case ControlKindCode::custom:
            if (c.defproc) c.defproc(c.varcode, c.ref, drawCntl, c.hilite);
            break;
        case ControlKindCode::pushbutton:
        case ControlKindCode::roundbutton: drawpush(c); break;
        case ControlKindCode::checkbox:
        case ControlKindCode::radiobutton: drawcheck(c); break;
        case ControlKindCode::bevelbutton: drawbevel(c); break;
        case ControlKindCode::popupbutton: drawpopup(c, c.bounds, true); break;
        case ControlKindCode::slider: drawslider(c); break;
        case ControlKindCode::tabs: drawtabs(c); break;
        case ControlKindCode::imagewell: {
            Rect r = c.bounds;
            fill(r, white);
            frame(r, framecolor(c));
            frame(inset(r, 1), 0xCCCCCC);
            content(c.content, inset(r, 3), live(c));
            break;
        }
        case ControlKindCode::disclosurebutton: drawdisclosurebutton(c); break;
        case ControlKindCode::scrollbar: drawscrollbar(c); break;
        case ControlKindCode::progressbar:
        case ControlKindCode::relevancebar: drawprogress(c); break;
        case ControlKindCode::littlearrows: drawlittlearrows(c); break;
        case ControlKindCode::chasingarrows: drawchasing(c); break;
        case ControlKindCode::disclosuretriangle: drawtriangle(c); break;
        case ControlKindCode::groupbox:
        case ControlKindCode::checkboxgroupbox:
        case ControlKindCode::popupgroupbox: drawgroup(c); break;
        case ControlKindCode::popuparrow: {
            static constexpr int directions[] = {3, 2, 0, 1};
            triangle(c.bounds, directions[c.orientation & 3], c.size == kControlSizeSmall ? 3 : 5, textcolor(c));
            break;
        }
        case ControlKindCode::placard:
        case ControlKindCode::windowheader:
        case ControlKindCode::listviewheader: drawheader(c); break;
        case ControlKindCode::separator: DrawThemeSeparator(&c.bounds, live(c) ? kThemeStateActive : kThemeStateInactive); break;
        case ControlKindCode::databrowser: drawbrowser(c); break;
        case ControlKindCode::segmentedview: drawsegments(c); break;
        case ControlKindCode::edittext: drawedittext(c); break;
        case ControlKindCode::statictext: {
            usefont(c);
            SInt16 just = (c.font.flags & kControlUseJustMask) ? c.font.just : SInt16(0);
            DrawThemeTextBox(c.text, kThemeCurrentPortFont, live(c) ? kThemeStateActive : kThemeStateInactive, true,
                             &c.bounds, just);
            break;
        }
        case ControlKindCode::listbox: drawlistbox(c, live(c)); break;
    }
    if (hasfocus(c)) DrawThemeFocusRect(&c.bounds, IsWindowHilited(c.window));
    for (ControlRef child : std::vector<ControlRef>(c.children))
        if (IsControlVisible(child)) Draw1Control(child);
}

namespace {

// Content is placed at its own size, shrunk only when it does not fit the box.
Rect placedsquare(const Rect& box, SInt16 side, IconAlignmentType align) {
    return iconsdata::placerect(box, side, side, align);
}

SInt16 boxside(const Rect& box) { return SInt16(std::min(box.right - box.left, box.bottom - box.top)); }

// A picture's own size is its frame's.
Rect placedpicture(PicHandle picture, const Rect& box, IconAlignmentType align) {
    Rect frame{};
    QDGetPictureBounds(picture, &frame);
    return iconsdata::placerect(box, frame.right - frame.left, frame.bottom - frame.top, align);
}

} // namespace

Rect drawcontent(const ControlButtonContentInfo& info, const Rect& box, IconTransformType transform,
                 IconAlignmentType align) {
    const Rect none{box.top, box.left, box.top, box.left};
    if (info.contentType == kControlContentTextOnly || box.right <= box.left || box.bottom <= box.top) return none;
    constexpr SInt16 iconside = 32;  // of black-and-white icons
    const IconAlignmentType centre = kAlignAbsoluteCenter;
    const BlackOnWhite plain;  // not the frame's or the title's colour
    // Content whose data cannot be drawn leaves the button without it.
    switch (info.contentType) {
        case kControlContentIconSuiteRes: {
            IconSuiteRef suite;
            if (GetIconSuite(&suite, info.resID, kSelectorAllAvailableData) != noErr) return none;
            Rect at = placedsquare(box, iconsuiteownsize(suite, boxside(box)), align);
            if (PlotIconSuite(&at, centre, transform, suite) != noErr) at = none;
            DisposeIconSuite(suite, true);
            return at;
        }
        case kControlContentIconSuiteHandle: {
            if (!info.handle) return none;
            const IconSuiteRef suite(info.handle);
            Rect at = placedsquare(box, iconsuiteownsize(suite, boxside(box)), align);
            return PlotIconSuite(&at, centre, transform, suite) == noErr ? at : none;
        }
        case kControlContentCIconRes:
        case kControlContentCIconHandle: {
            const bool owned = info.contentType == kControlContentCIconRes;
            CIconHandle icon = owned ? GetCIcon(info.resID) : CIconHandle(info.handle);
            SInt16 w = 0, h = 0;
            Rect at = none;
            if (icon && ciconsize(icon, &w, &h)) {
                at = iconsdata::placerect(box, w, h, align);
                if (PlotCIconHandle(&at, centre, transform, icon) != noErr) at = none;
            }
            if (owned && icon) DisposeCIcon(icon);
            return at;
        }
        case kControlContentPictRes: {
            Handle picture = GetResource(FOUR_CHAR_CODE("PICT"), info.resID);
            if (!picture) return none;
            const Rect at = placedpicture(PicHandle(picture), box, align);
            DrawPicture(PicHandle(picture), &at);
            ReleaseResource(picture);
            return at;
        }
        case kControlContentPictHandle: {
            if (!info.handle) return none;
            const Rect at = placedpicture(PicHandle(info.handle), box, align);
            DrawPicture(PicHandle(info.handle), &at);
            return at;
        }
        case kControlContentICONRes:
        case kControlContentICON: {
            const bool owned = info.contentType == kControlContentICONRes;
            Handle icon = owned ? GetIcon(info.resID) : Handle(info.handle);
            if (!icon) return none;
            Rect at = placedsquare(box, iconside, align);
            if (PlotIconHandle(&at, centre, transform, icon) != noErr) at = none;
            if (owned) DisposeHandle(icon);
            return at;
        }
        case kControlContentIconRef: {
            const IconRef icon(info.handle);
            Rect at = placedsquare(box, iconrefownsize(icon, boxside(box)), align);
            return PlotIconRef(&at, centre, transform, 0, icon) == noErr ? at : none;
        }
        default: return none;
    }
}

void drawscrollbar(const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum, SInt32 viewsize, bool active,
                   ControlPartCode hilite) {
    if (!GetQDPort()) return;
    Control c;
    c.ref = 0;
    c.kind = ControlKindCode::scrollbar;
    c.bounds = bounds;
    c.minimum = minimum, c.maximum = std::max(minimum, maximum);
    c.value = std::clamp(value, c.minimum, c.maximum);
    c.viewsize = viewsize;
    c.proportional = viewsize > 0;
    c.active = active;
    c.hilite = hilite;
    ThemeDrawingStateGuard state;
    NormalizeThemeDrawingState();
    drawscrollbar(c);
}

void redraw(ControlRef control) {
    Control* c = find(control);
    if (!c || !IsControlVisible(control)) return;
    GrafPtr port = GetWindowPort(c->window);
    if (!port) return;
    PortGuard guard(port);
    Draw1Control(control);
}

void redrawhilite(ControlRef control) {
    Control* c = find(control);
    if (!c || c->kind != ControlKindCode::popupbutton || c->title.empty()) {
        redraw(control);
        return;
    }
    if (!IsControlVisible(control)) return;
    GrafPtr port = GetWindowPort(c->window);
    if (!port) return;
    PortGuard guard(port);
    Rect button;
    {
        ThemeDrawingStateGuard state;  // the font of the measuring goes with it
        button = popupbutton(c->bounds, popuptitle(*c, c->bounds, true));
    }
    // The highlight shows on the button; the title, drawn again over
    // itself, would only thicken.
    ScopedRgn saved, box, both;
    GetClip(saved);
    RectRgn(box, &button);
    SectRgn(saved, box, both);
    SetClip(both);
    Draw1Control(control);
    SetClip(saved);
}

} // namespace velcontrols

using velcontrols::Control;

void Draw1Control(ControlRef control) {
    Control* c = velcontrols::find(control);
    if (!c || !IsControlVisible(control) || !GetQDPort()) return;
    // Handlers of the control's draw event go first; the control's own handler, last in line, draws it.
    OSStatus status = velhandlers::send(GetControlEventTarget(control), kEventClassControl, kEventControlDraw,
                                        [&](EventRef e) {
                                            SetEventParameter(e, kEventParamDirectObject, typeControlRef,
                                                              sizeof control, &control);
                                        });
    if (status == eventNotHandledErr) {
        if ((c = velcontrols::find(control))) velcontrols::drawcontrol(*c);
    }
}

void DrawControls(WindowRef window) {
    for (ControlRef ref : velcontrols::windowcontrols(window)) {
        Control* c = velcontrols::find(ref);
        // Children are drawn by their containers.
        if (c && !c->parent) Draw1Control(ref);
    }
}

void UpdateControls(WindowRef window, RgnHandle updateRegion) {
    for (ControlRef ref : velcontrols::windowcontrols(window)) {
        Control* c = velcontrols::find(ref);
        if (!c || c->parent) continue;
        if (!updateRegion || c->kind == ControlKindCode::root || RectInRgn(&c->bounds, updateRegion)) Draw1Control(ref);
    }
}

void IdleControls(WindowRef window) {
    for (ControlRef ref : velcontrols::windowcontrols(window)) {
        Control* c = velcontrols::find(ref);
        if (c && c->animating && IsControlVisible(ref)) velcontrols::redraw(ref);
        c = velcontrols::find(ref);
        if (c && c->kind == ControlKindCode::userpane && c->paneIdle && (c->features & kControlWantsIdle) &&
            IsControlVisible(ref))
            c->paneIdle(ref);
    }
}
