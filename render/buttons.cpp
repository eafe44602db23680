/*
 * Paints a rectangle or polygon button in layers: shadow, fill, frame or grey outline, then its
 * name and icon, and last its highlight. Both entry points hand their own paint and frame closures
 * to one shared shape routine, which ends by calling buttoname. There an icon family is tried
 * first, then a colour icon, then a black-and-white one, and a button with no icon gets its name
 * alone. Whichever routine draws the highlight reports it back, so the general highlight is not
 * laid over it a second time. Fonts, clip and pen are shared port state, so they are saved or
 * reset around the drawing.
 */
#include "render/buttons.h"

#include "foundation/texthand.h"
#include "foundation/flush.h"
#include "foundation/variables.h"
#include "platform/controls.h"
#include "platform/icons.h"
#include "platform/iconsdata.h"
#include "platform/windows.h"
#include "platform/quickdraw/modes.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/icons.h"
#include "render/pens.h"
#include "render/selection.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "state/statrec.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// The shape of a plain button: shadow, fill, frame or grey outline.
void buttonshape(spot& s, SInt16 mode, const std::function<void(SInt16 dh, SInt16 dv)>& paint,
                 const std::function<void()>& frame) {
    // The shadow goes first, because the fill at offset 0, 0 must cover all of it but the strip
    // that sticks out by d. An offset of 0 means no shadow, and an unfilled button gets none
    // either.
    if (spotfilled(s)) {
        if (SInt16 d = spotshadow(s)) {
            shadowpat(spotink(s));
            paint(d, d);
            PenNormal();
            restcolor();
        }
        Pattern p = spotfillpat(s);
        PenPat(&p);
        partfillcolors(s);
        paint(0, 0);
        mode = outlinenone;
    }
    if (spotframed(s)) {
        PenNormal();
        partframepen(s);
        frame();
    } else if (!spotfilled(s) && outlines(mode, classbutton)) {
        PenNormal();
        restcolor();
        PenPat(&mainglobals.graypat);
        frame();
    }
    PenNormal();
    restcolor();
    // This comes last so that name, icon and highlight lie on top of the shape; the pen and
    // colours are reset first so that the shape's pattern does not leak into them.
    buttoname(&s);
}

// The three lines are recorded into a polygon rather than drawn, then filled with the current pen
// pattern. The polygon belongs to this function and is killed here.
void painttriangle(Point a, Point b, Point c) {
    PolyHandle poly = OpenPoly();
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    LineTo(c.h, c.v);
    LineTo(a.h, a.v);
    ClosePoly();
    PaintPoly(poly);
    KillPoly(poly);
}

// The pop-up triangle of an icon button with popArrow.
void icontriangle(const spot& s) {
    // The triangle points down, 12 wide and 6 high, near the lower right corner. With right 100,
    // bottom 60 and a space 4 wide, h is 72, y is 48 and x is max(76, 84) = 84, giving corners at
    // 84, 96 and 90 across. The limits against left and top keep the start inside a button smaller
    // than 28 by 12. CharWidth measures in the port's current font, so the caller's font can shift
    // x.
    const Rect& r = s.rect;
    SInt16 h = std::max<SInt16>(r.left, SInt16(r.right - 28)), y = std::max<SInt16>(r.top, SInt16(r.bottom - 12));
    SInt16 x = std::max<SInt16>(SInt16(h + CharWidth(' ')), SInt16(r.right - 16));
    MoveTo(h, y);
    painttriangle(Point{y, x}, Point{y, SInt16(x + 12)}, Point{SInt16(y + 6), SInt16(x + 6)});
}

// Saves the port's font, size and face and puts them back at the end of a scope.
class FontGuard {
public:
    FontGuard() {
        GrafPtr port = GetQDPort();
        font_ = GetPortTextFont(port), size_ = GetPortTextSize(port), face_ = GetPortTextFace(port);
    }
    // Restores into whatever port is current at scope end, so the port must be the same one as at
    // construction.
    ~FontGuard() { TextFont(font_), TextSize(size_), TextFace(face_); }
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;

private:
    SInt16 font_, size_;
    Style face_;
};

SInt16 buttontitlefont() {
    Handle stat = mainglobals.stat;
    // The size is checked before the record is read, so a missing or short handle falls back to
    // the system font instead of reading past its end.
    if (stat && GetHandleSize(stat) >= Size(sizeof(statrec))) return loadrec<statrec>(deref(stat)).word[statButtonFont];
    return systemFont;
}

// The user property "iconData" of a button, when it holds something.
Handle icondata(const spot& s) {
    Handle list = s.uprops;
    SInt16 index = 0;
    // A Pascal string: the leading 8 is the length of the name and must change along with it.
    static const UInt8 name[] = {8, 'i', 'c', 'o', 'n', 'D', 'a', 't', 'a'};
    if (!list || !findprop(list, &index, name)) return Handle{};
    Handle value = loadentry<upropentry>(list, index).value;
    // An empty value counts as no value, so buttoname does not treat the part as an icon button
    // because of it.
    return value && GetHandleSize(value) > 0 ? value : Handle{};
}

// Draws a black-and-white icon (32 rows of 4 bytes) into the rectangle:
// its mask clears, its bits are laid over. Answers whether its highlight was drawn.
bool drawbwicon(const spot& s, const UInt8 (&icon)[128], const Rect& at, bool deep, bool hilite) {
    UInt8 bits[128], mask[128];
    // The bits are copied because the thinning below changes them, while the caller's icon and the
    // mask must stay whole.
    std::memcpy(bits, icon, 128);
    CalcMask(icon, mask, 4, 4, 32, 2);
    const Rect bounds{0, 0, 32, 32};
    BitMap maskmap{Ptr(mask), 4, bounds}, iconmap{Ptr(bits), 4, bounds};
    const BitMap* dest = GetPortBitMapForCopyBits(GetQDPort());
    RGBColor fore;
    GetForeColor(&fore);
    // The mask is applied in the reset colours and the saved foreground is put back for the bits,
    // so a dimmed text colour set by the caller also tints the icon.
    restcolor();
    CopyBits(&maskmap, dest, &bounds, &at, srcBic, RgnHandle{});
    RGBForeColor(&fore);
    // Without deep drawing the icon is thinned to a checkerboard: 0xAA keeps pixels 0, 2, 4 and so
    // on in even rows, 0x55 keeps 1, 3, 5 in odd rows.
    if (!deep)
        for (int row = 0; row < 32; ++row)
            for (int b = 0; b < 4; ++b) bits[row * 4 + b] &= (row & 1) ? 0x55 : 0xAA;
    CopyBits(&iconmap, dest, &bounds, &at, srcOr, RgnHandle{});
    // Xor through the mask inverts just the icon's silhouette. A filled button is left to the
    // caller, which sees false and highlights the button as a whole.
    if (hilite && !spotfilled(s)) {
        restcolor();
        CopyBits(&maskmap, dest, &bounds, &at, srcXor, RgnHandle{});
        return true;
    }
    return false;
}

// Drawing that a picture records or a capture composites: icons are plotted
// into a world of their own and copied in, white as transparent.
bool recording() { return mainglobals.capturing || mainglobals.exporting; }

template <class Plot> void plotcopied(const Rect& at, Plot&& plot) {
    // The same size as the target but with its origin at 0, 0, so the plot closure must draw into
    // the rectangle it is passed, not into the one it may have captured.
    Rect local{0, 0, SInt16(at.bottom - at.top), SInt16(at.right - at.left)};
    GWorldPtr world = nullptr;
    // An empty rectangle or a failed allocation means that no icon is drawn; nothing is left to
    // dispose of.
    if (EmptyRect(&local) || NewGWorld(&world, 32, &local, CTabHandle{}, GDHandle{}, 0) != noErr || !world) return;
    // The destination is fetched before the world becomes the current port; the inner scope then
    // ends the guard before the copy and before the world is disposed of.
    GrafPtr port = GetQDPort();
    {
        PortGuard guard(world);
        EraseRect(&local);
        plot(local);
    }
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &local, &at, transparent, RgnHandle{});
    DisposeGWorld(world);
}

bool windowactive() {
    WindowRef window = mainglobals.curwind.window;
    return IsValidWindowPtr(window) && IsWindowHilited(window);
}

// Draws a colour icon centred on the 32 by 32 rectangle by its own size:
// dimmed when the button is disabled (or autoDim in an inactive window),
// selected when highlighted. Answers whether its highlight was drawn.
bool drawcolouricon(const spot& s, CIconHandle icon, Rect at) {
    const bool hilite = s.flags & spothilite;
    IconTransformType transform = kTransformNone;
    // Dimming wins over highlighting. The function still answers true for a highlighted, dimmed
    // button, so no other highlight is added to it.
    if ((s.flags & spotdisabled) || ((s.flags & spotautodim) && !windowactive()))
        transform = kTransformDisabled;
    else if (hilite)
        transform = kTransformSelected;
    iconsdata::CIconParts parts;
    Rect bounds{0, 0, 32, 32};
    if (iconsdata::ciconparts(std::span<const UInt8>(derefread(icon), size_t(GetHandleSize(icon))), parts)) {
        // The first rectangle that is not empty sets the size, tried in the order pixels, bits,
        // mask. Data that cannot be parsed leaves the 32 by 32 default.
        for (const Rect& r : {parts.pixelbounds, parts.bitsbounds, parts.maskbounds})
            if (!EmptyRect(&r)) {
                bounds = r;
                break;
            }
    }
    const SInt16 w = SInt16(bounds.right - bounds.left), h = SInt16(bounds.bottom - bounds.top);
    // Half the difference is taken off each side: a width of 16 moves left in by 8 and right in by
    // 8. For a width of 48 the half is -8, so the rectangle grows by 8 on each side instead of
    // shrinking the icon.
    if (w != 32) at.left = SInt16(at.left + (32 - w) / 2), at.right = SInt16(at.right - (32 - w) / 2);
    if (h != 32) at.top = SInt16(at.top + (32 - h) / 2), at.bottom = SInt16(at.bottom - (32 - h) / 2);
    auto plot = [&](const Rect& r) {
        if (transform == kTransformNone)
            PlotCIcon(&r, icon);
        else
            (void)PlotCIconHandle(&r, kAlignNone, transform, icon);  // an icon without pixels draws nothing
    };
    if (recording())
        plotcopied(at, plot);
    else
        plot(at);
    return hilite;
}

} // namespace

void spotname(const spot& s, Str255 name) { handtostring(s.name, name); }

void LowDrawRectBtn(spot* part, SInt16 mode) {
    spot& s = *part;
    buttonshape(
        s, mode,
        [&](SInt16 dh, SInt16 dv) {
            Rect r = s.rect;
            OffsetRect(&r, dh, dv);
            PaintRect(&r);
        },
        [&] { FrameRect(&s.rect); });
}

void LowDrawPolygonBtn(spot* part, SInt16 mode) {
    spot& s = *part;
    // Without a polygon there is no shape to paint, but the name, icon and highlight are still
    // drawn.
    if (!haspolygon(s)) {
        buttoname(&s);
        return;
    }
    buttonshape(
        s, mode,
        [&](SInt16 dh, SInt16 dv) {
            if (dh == 0 && dv == 0) {
                PaintPoly(PolyHandle(s.contents));
                return;
            }
            // The shadow is painted from an offset duplicate, so the polygon stored in the part
            // never moves. HandToHand replaces the handle in copy with the new one; if it fails,
            // the shadow is skipped and the fill still follows.
            Handle copy = s.contents;
            if (HandToHand(&copy) != noErr) return;
            OffsetPoly(PolyHandle(copy), dh, dv);
            PaintPoly(PolyHandle(copy));
            DisposeHandle(copy);
        },
        [&] { FramePoly(PolyHandle(s.contents)); });
}

void buttoname(spot* part) {
    spot& s = *part;
    bool hilite = s.flags & spothilite;
    // Icons are considered for styles up to stylepolybutton. A nonzero icon number takes
    // precedence, and the property is looked up just when there is none.
    UInt32 iconid = s.style <= stylepolybutton ? spoticonid(s) : 0;
    Handle family = s.style <= stylepolybutton && !iconid ? icondata(s) : Handle{};
    Str255 name;
    spotname(s, name);
    bool showname = (s.flags & spotshowname) && name[0] > 0;
    bool iconbutton = s.style <= stylepolybutton && (iconid || family);
    bool handled = false;
    if (showname || iconbutton) {
        DrawStateGuard state;
        FontGuard font;
        PenNormal();
        parttextcolors(s);
        bool deep = deepdrawing();
        if (deep && (s.flags & spotdisabled)) disabledforecolor();
        RgnHandle savedclip = NewRgn(), clip = NewRgn();
        GetClip(savedclip);
        // The clip is the polygon itself, or the rectangle less 1 pixel on each side, so long
        // names and large icons cannot spill over the button's edge.
        if (s.style == stylepolybutton && haspolygon(s)) {
            OpenRgn();
            FramePoly(PolyHandle(s.contents));
            CloseRgn(clip);
        } else {
            Rect inner = s.rect;
            InsetRect(&inner, 1, 1);
            RectRgn(clip, &inner);
        }
        if (mainglobals.capturing) {
            RgnHandle capture = NewRgn();
            Rect cr = mainglobals.capturerect;
            RectRgn(capture, &cr);
            SectRgn(clip, capture, clip);
            DisposeRgn(capture);
        }
        // Intersecting with the caller's clip means that drawing can narrow the visible area but
        // never widen it. The saved clip must be set back before both regions are disposed of.
        SectRgn(clip, savedclip, clip);
        SetClip(clip);
        const Rect& r = s.rect;
        SInt16 cv = SInt16((r.top + r.bottom) / 2), ch = SInt16((r.left + r.right) / 2);
        SInt16 align = spottextalign(s);
        bool done = false;
        if (iconbutton) {
            // The option bit is cleared before the attempt and set again after an icon family was
            // drawn, so it tells which kind of icon the latest drawing used.
            setspotbyte(s, spotfield::options, UInt8(spotoptions(s) & ~optionicnsdrawn));
            IconRef ref = 0;
            bool found = iconid ? geticns(iconid, &ref) : iconfamilyref(family, &ref);
            if (found && ref) {
                Str255 empty{0};
                // drawicnsbtn takes care of label, triangle and selected look itself, hence both
                // handled and done. The reference is released here, after its last use.
                drawicnsbtn(&s, showname ? name : empty, ref);
                setspotbyte(s, spotfield::options, UInt8(spotoptions(s) | optionicnsdrawn));
                ReleaseIconRef(ref);
                handled = true;
                done = true;
            }
        }
        if (!done && iconbutton) {
            // With a vertical centre of 30 the icon spans 14 to 46. A name moves it up 6, to 8 to
            // 40, so that it ends exactly where the label's box begins, at cv + 10 = 40.
            Rect iconrect{SInt16(cv - 16), SInt16(ch - 16), SInt16(cv + 16), SInt16(ch + 16)};
            if (showname) {
                TextFont(buttontitlefont()), TextSize(9), TextFace(normal);
                OffsetRect(&iconrect, 0, -6);
                SInt16 width = StringWidth(name);
                // Alignment -2 is left and -1 is right, each with a 7 pixel margin; other values
                // centre. For a button from 0 to 100 and a name 40 wide, h is 7, 53 or 30.
                SInt16 h = align == -2 ? SInt16(r.left + 7) : align == -1 ? SInt16(r.right - width - 7) : SInt16(ch - width / 2);
                Rect labelrect{SInt16(cv + 10), SInt16(h - 2), SInt16(cv + 22), SInt16(h + width + 2)};
                MoveTo(h, SInt16(cv + 19));
                DrawString(name);
                if (!deep) {
                    EraseRect(&labelrect);
                    MoveTo(h, SInt16(cv + 19));
                    DrawString(name);
                    PenPat(&mainglobals.graypat);
                    PenMode(patBic);
                    PaintRect(&labelrect);
                    PenNormal();
                }
                // The label is inverted apart from the icon, whose own highlight is drawn by the
                // icon routines below.
                if (hilite) InvertRect(&labelrect);
            }
            CIconHandle colour{};
            if (getcicon(iconid, &colour)) {
                if (drawcolouricon(s, colour, iconrect)) handled = true;
                DisposeCIcon(colour);
            } else {
                UInt8 icon[128];
                geticon(iconid, icon);
                if (drawbwicon(s, icon, iconrect, deep, hilite)) handled = true;
            }
            if (s.style == stylerectbutton && (s.flags & spotpoparrow)) icontriangle(s);
        } else if (!done && showname) {
            TextFont(spottextfont(s)), TextSize(spottextsize(s)), TextFace(Style(spottextstyle(s)));
            FontInfo info;
            GetFontInfo(&info);
            bool arrow = s.style == stylerectbutton && (s.flags & spotpoparrow);
            SInt16 mwidth = CharWidth('m'), spacewidth = CharWidth(' ');
            // The triangle and one space count towards the width, so a centred or right-aligned
            // name leaves room for them.
            SInt16 width = SInt16(StringWidth(name) + (arrow ? mwidth + spacewidth : 0));
            SInt16 left = s.style <= stylepolybutton
                              ? (align == -2 ? SInt16(r.left + 7) : align == -1 ? SInt16(r.right - width - 7) : SInt16(ch - width / 2))
                              : SInt16(r.left + 19);
            // Centres the line of text on the button: with cv 30, ascent 12 and descent 3 the
            // baseline is 30 - 1 + 12 - 7 = 34, so the text runs from 22 to 37.
            SInt16 baseline = SInt16(cv - 1 + info.ascent - (info.ascent + info.descent) / 2);
            MoveTo(left, baseline);
            DrawString(name);
            if (arrow) {
                Point pen;
                GetPen(&pen);
                // The triangle sits 7 pixels from the right edge unless the name reaches that far,
                // in which case it follows one space after it. With right 100, an m of 10 and a
                // space of 4, a name ending at 60 gives 83 and one ending at 85 gives 89.
                SInt16 x = std::max<SInt16>(SInt16(pen.h + spacewidth), SInt16(r.right - mwidth - 7));
                SInt16 top = SInt16(pen.v - (2 * info.ascent) / 3 + 1);
                painttriangle(Point{top, x}, Point{top, SInt16(x + mwidth)},
                              Point{SInt16(top + info.ascent / 2), SInt16(x + mwidth / 2)});
            }
            if (!deep) {
                Rect namerect{SInt16(baseline - info.ascent - 2), SInt16(left - 2), SInt16(baseline + info.descent + 2),
                              SInt16(left + width + 2)};
                PenPat(&mainglobals.graypat);
                PenMode(patBic);
                PaintRect(&namerect);
                PenNormal();
            }
        }
        SetClip(savedclip);
        DisposeRgn(savedclip);
        DisposeRgn(clip);
    }
    // Runs after the clip is restored, so this highlight is not confined to the inner area used
    // for the name.
    if (hilite && !handled) hilitespotcolor(&s);
}

void calcicnsrect(const spot* part, const FontInfo* info, Rect* iconrect, SInt16* labelgap, IconRef icon) {
    const Rect& r = part->rect;
    SInt16 s = icon ? iconfamilysize(icon) : 32;
    SInt16 height = SInt16(r.bottom - r.top), width = SInt16(r.right - r.left);
    // Limits the icon to between 0 and its own size: it may shrink to fit but is never enlarged,
    // and a negative space becomes 0, which means no room.
    auto clamp = [s](int v) { return SInt16(std::clamp(v, 0, int(s))); };
    if (info) {
        int h = info->ascent + info->descent;
        // For a button 70 high and 60 wide, text 15 high and an icon of 32, the limits are 39 and
        // 52, so the size stays 32. The gap is 70 - 47 = 23, a third of it is 7, and the icon runs
        // from 11 to 43 below the top.
        SInt16 size = std::min(clamp(height - h - 16), clamp(width - 8));
        if (size == 0) return;
        int gap = std::max(0, height - (h + size));
        if (labelgap) *labelgap = SInt16(gap / 3);
        iconrect->top = SInt16(r.top + gap / 3 + 4);
        iconrect->left = SInt16(r.left + (width - size) / 2);
        iconrect->bottom = SInt16(iconrect->top + size);
        iconrect->right = SInt16(iconrect->left + size);
    } else {
        // Without a label at least 4 pixels stay free on each side: a height of 30 allows an icon
        // of 22, placed 4 below the top.
        SInt16 size = std::min(clamp(height - 8), clamp(width - 8));
        if (size == 0) return;
        iconrect->top = SInt16(r.top + (height - size) / 2);
        iconrect->left = SInt16(r.left + (width - size) / 2);
        iconrect->bottom = SInt16(iconrect->top + size);
        iconrect->right = SInt16(iconrect->left + size);
    }
}

void drawicnsbtn(spot* part, ConstStr255Param name, IconRef icon) {
    spot& s = *part;
    const bool hilite = s.flags & spothilite;
    // The root control counts as active when there is no valid window or no root can be fetched,
    // so a failed lookup does not dim the button.
    bool rootactive = true;
    if (IsValidWindowPtr(mainglobals.curwind.window)) {
        ControlRef root{};
        rootactive = GetRootControl(mainglobals.curwind.window, &root) != noErr || IsControlActive(root);
    }
    IconTransformType transform = kTransformNone;
    // An inactive root dims a button that is not highlighted; the disabled and autoDim cases dim
    // it even when it is.
    if ((s.flags & spotdisabled) || ((s.flags & spotautodim) && !windowactive()) || (!hilite && !rootactive))
        transform = kTransformDisabled;
    else if (hilite)
        transform = kTransformSelected;
    FontGuard font;
    // Starts out empty because calcicnsrect leaves it untouched when there is no room; the
    // EmptyRect test below then skips the icon while the label is still drawn.
    Rect iconrect{};
    SInt16 gap = 0;
    FontInfo info{};
    if (name && name[0]) {
        TextFont(spottextfont(s)), TextSize(spottextsize(s)), TextFace(Style(spottextstyle(s)));
        GetFontInfo(&info);
        calcicnsrect(&s, &info, &iconrect, &gap, icon);
        const Rect& r = s.rect;
        SInt16 width = StringWidth(name), align = spottextalign(s);
        SInt16 h = align == -2   ? SInt16(r.left + 4)
                   : align == -1 ? SInt16(r.right - width - 4)
                                 : SInt16((r.left + r.right) / 2 - width / 2);
        // Uses the same gap as the icon's position. In a button 70 high with gap 7 and descent 3
        // the baseline is 70 - 14 + 3 = 59, below an icon that ends at 43.
        const SInt16 baseline = SInt16(r.bottom - (gap + 4 + info.descent) + 3);
        MoveTo(h, baseline);
        DrawString(name);
        if (!deepdrawing()) {
            // Below 8 bits a pixel the label is greyed.
            const Rect label{SInt16(baseline - info.ascent - 2), SInt16(h - 2), SInt16(baseline + info.descent + 2),
                             SInt16(h + width + 2)};
            PenPat(&mainglobals.graypat);
            PenMode(patBic);
            PaintRect(&label);
            PenNormal();
        }
    } else {
        calcicnsrect(&s, nullptr, &iconrect, nullptr, icon);
    }
    if (icon && !EmptyRect(&iconrect)) {
        // The icon's own erasing is the standard one, also in a metal window.
        GrafPtr port = GetQDPort();
        // Asked once and kept, so the switch to standard erasing and the switch back after
        // plotting always come as a pair.
        const bool metal = IsMetalWindow(mainglobals.curwind.window);
        if (metal) setstandarderaseprocs(port);
        // An icon without data for the size draws nothing.
        if (recording())
            plotcopied(iconrect, [&](const Rect& r) { (void)PlotIconRef(&r, kAlignAbsoluteCenter, transform, 0, icon); });
        else
            (void)PlotIconRef(&iconrect, kAlignAbsoluteCenter, transform, 0, icon);
        if (metal) setmetaleraseprocs(port);
    }
    if (s.style == stylerectbutton && (s.flags & spotpoparrow)) icontriangle(s);
    PenNormal();
}
