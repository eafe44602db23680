/*
 * Works out the area a part draws in, and moves or resizes a part together with its shape data.
 * lowcalc grows one part's rectangle to its drawn bounds, and calcspot, calcbounds and invalspot
 * build on it for lists. mapspot loads a copy of a record, changes it and the data in its handles
 * according to the style, and stores the copy with putspot as its last step; groups recurse into
 * their child list. The current card's colour tables and the current window come from mainglobals.
 */
#include "render/geometry.h"

#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The edges are the wrong way round at the limits of the coordinate range, so the first rectangle
// added replaces all four.
constexpr Rect invertedrect{32767, 32767, -32768, -32768};

void addpoint(Rect* r, Point p) {
    r->top = std::min(r->top, p.v);
    r->bottom = std::max(r->bottom, p.v);
    r->left = std::min(r->left, p.h);
    r->right = std::max(r->right, p.h);
}

void addrect(Rect* r, const Rect& b) {
    r->top = std::min(r->top, b.top);
    r->left = std::min(r->left, b.left);
    r->bottom = std::max(r->bottom, b.bottom);
    r->right = std::max(r->right, b.right);
}

// Rows are padded to 32 bits for eight-bit pixels and to 16 bits for one-bit pixels: a width of 17
// gives 20 bytes in colour and 4 in black and white. The drawing code computes the same sizes, and
// the two must stay in step.
SInt16 rowbytesfor(const spot& s) {
    int width = s.rect.right - s.rect.left;
    return SInt16(spotcolorflag(s) ? (width + 3) / 4 * 4 : (width + 15) / 16 * 2);
}

// A new pixel buffer of the part's bitmap at the new rectangle, its pixels
// copied (scaled or in place) from the old one; false when a buffer, a
// world or the old pixels are missing.
bool remapbitmap(spot& s, const Rect& newrect, bool scale) {
    bool colour = spotcolorflag(s) != 0;
    if (colour && !mainglobals.colorworld) return false;
    const Rect old = s.rect;
    SInt16 depth = colour ? 8 : 1;
    SInt16 oldrow = rowbytesfor(s);
    Size oldsize = Size(oldrow) * (old.bottom - old.top);
    // The old buffer must hold all rows of the old rectangle, since the copy below reads that far.
    // Nothing in s has changed yet, so the caller can simply drop the attempt.
    if (!s.contents || GetHandleSize(s.contents) < oldsize || EmptyRect(&old) || EmptyRect(&newrect)) return false;
    spot sized = s;
    sized.rect = newrect;
    SInt16 newrow = rowbytesfor(sized);
    Handle buffer = NewHandleClear(Size(newrow) * (newrect.bottom - newrect.top));
    if (!buffer) return false;
    CTabHandle table = colour ? CTabHandle(offscreenclut()) : CTabHandle{};
    GWorldPtr from = nullptr, to = nullptr;
    // The bit maps and worlds hold raw pointers into both handles, so the handles stay locked
    // until the copy is done and the worlds are gone.
    HLock(s.contents);
    HLock(buffer);
    // One-bit rows are whole 16-bit words, which plain bit maps take;
    // eight-bit rows are whole 32-bit words, which worlds take.
    BitMap oldbits{Ptr(deref(s.contents)), oldrow, old}, newbits{Ptr(deref(buffer)), newrow, newrect};
    bool ok = !colour ||
              (NewGWorldFromPtr(&from, depth, &old, table, {}, 0, Ptr(deref(s.contents)), oldrow) == noErr &&
               NewGWorldFromPtr(&to, depth, &newrect, table, {}, 0, Ptr(deref(buffer)), newrow) == noErr);
    if (ok && colour) {
        // CopyBits tints by the port's colours, so they are set to black on white first. The erase
        // gives white to whatever an unscaled copy leaves uncovered, as a zero byte need not mean
        // white in the table.
        PortGuard port(to);
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&newrect);
        CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &old, scale ? &newrect : &old, srcCopy,
                 RgnHandle{});
    } else if (ok) {
        // Without scaling the destination is the old rectangle, so each pixel keeps its
        // coordinates and those outside the new bounds are clipped. Moving the left edge from 10
        // to 20, for example, drops the ten leftmost columns.
        CopyBits(&oldbits, &newbits, &old, scale ? &newrect : &old, srcCopy, RgnHandle{});
    }
    // The second world can fail after the first was made, so each is tested on its own, whether or
    // not the copy took place.
    if (from) DisposeGWorld(from);
    if (to) DisposeGWorld(to);
    HUnlock(s.contents);
    HUnlock(buffer);
    if (!ok) {
        DisposeHandle(buffer);
        return false;
    }
    // From here on the record stored in the list names a disposed handle, until mapspot writes s
    // back.
    DisposeHandle(s.contents);
    s.contents = buffer;
    s.rect = newrect;
    return true;
}

// The vertical scroll of a scrolling field kept within its text.
void clampfieldscroll(spot& s) {
    if (!fieldcanscroll(&s) || s.style != stylescrollfield) return;
    Rect dest, view, margins;
    ldestview(&s, &dest, &view);
    fldmargins(&s, &margins);
    parttextlayout layout;
    layoutparttext(s, dest, dest, !(s.flags & spotdontwrap), false, &layout);
    SInt32 height = layout.height;
    SInt32 room = (view.bottom - view.top) - margins.top - margins.bottom;
    // A text height of 300 in a room of 100 allows a scroll from 0 to 200. Text shorter than the
    // room gives a maximum of 0, which takes the field back to its top.
    SInt32 maximum = std::max<SInt32>(0, height - room);
    setspotfieldscroll(s, std::clamp<SInt32>(spotfieldscroll(s), 0, maximum));
}

} // namespace

// A vertex takes 4 bytes after the header, so this is the least size at which a first vertex can
// be read.
bool haspolygon(const spot& s) { return s.contents && GetHandleSize(s.contents) >= polygonHeaderSize + 4; }

bool showinvisibles() { return showinvisibles(mainglobals.curwind.wind); }

bool showinvisibles(Handle wind) {
    // The size is checked before the record is read, so a missing or short handle counts as not
    // showing invisible parts.
    return wind && GetHandleSize(wind) >= Size(sizeof(windrec)) && (loadrec<windrec>(deref(wind)).flags & 0x80);
}

bool spotshown(const spot& part) { return (part.flags & spotvisible) || showinvisibles(); }

// The result is the stored handle itself and not a copy, so callers must not dispose of it.
Handle offscreenclut() {
    const windloc& w = mainglobals.curwind;
    if (w.editback || !w.cardclut) return w.backclut;
    return w.cardclut;
}

void lowcalc(const spot* part, Rect* bounds) {
    if (!part) {
        *bounds = Rect{};
        return;
    }
    const spot& s = *part;
    Rect r = s.rect;
    bool buttonorfield = s.cls == classbutton || s.cls == classfield;
    // A shadow falls to the lower right, so only those two edges move: with a shadow of 3, a right
    // edge of 100 becomes 103.
    if (buttonorfield && spotfilled(s) && s.style != styleradio && s.style != stylecheckbox) {
        r.bottom = SInt16(r.bottom + spotshadow(s));
        r.right = SInt16(r.right + spotshadow(s));
    }
    // The QuickDraw pen hangs below and to the right of the points it passes, so lines and
    // polygons reach past their rectangle by the pen size. Framed rectangles and ovals keep the
    // pen inside and need no allowance.
    if (spotframed(s) && (s.style == styleline || s.style == stylepolygon || s.style == stylepolybutton)) {
        r.bottom = SInt16(r.bottom + spotpenheight(s));
        r.right = SInt16(r.right + spotpenwidth(s));
    }
    if ((s.flags & spotfocushilite) || s.cls == classfield) {
        InsetRect(&r, -4, -4);
    } else if (isversion4button(s)) {
        r.top -= 5;
        if (s.style == styletabs)
            r.left -= 16, r.right += 16, r.bottom += 16;
        else if (s.style == stylepushbutton)
            r.left -= 6, r.right += 6, r.bottom += 5;
        else if (s.style != stylebevel)
            r.left -= 2, r.right += 2, r.bottom += 3;
    }
    *bounds = r;
}

void calcspot(Handle list, SInt16 index, Rect* bounds) {
    if (!list || index < 0 || index >= spotcount(list)) {
        *bounds = Rect{};
        return;
    }
    spot s = getspot(list, index);
    lowcalc(&s, bounds);
}

void calcbounds(Handle list, Rect* bounds, SInt16 mode) {
    Rect all = invertedrect;
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        spot s = getspot(list, i);
        // Outside boundsall the two tests must agree: for boundsselected both are true on a
        // selected part, for boundsunselected both are false on an unselected one.
        bool chosen = mode == boundsall || (mode == boundsselected) == (s.select != 0);
        if (!chosen) continue;
        Rect r;
        lowcalc(&s, &r);
        addrect(&all, r);
    }
    *bounds = all;
}

// The current port must belong to a window, because the window to redraw is found from it.
void invalspot(Handle list, SInt16 index) {
    Rect r;
    calcspot(list, index, &r);
    InsetRect(&r, -3, -3);
    InvalWindowRect(GetWindowFromPort(GetQDPort()), &r);
}

void arcpoint(const Rect* oval, SInt16 angle, Point* pt) {
    int a = angle;
    if (a > 359) a %= 360;
    // Sine and cosine start at 3 o'clock, so the angle is turned back a quarter: 0 becomes 270,
    // whose sine of -1 gives v -2000, the top, and 90 becomes 0, the right edge. The point is made
    // on a large square to keep precision in whole coordinates and then mapped onto the oval.
    a = a > 89 ? a - 90 : a + 270;
    double radians = a * 3.141592653589793 / 180.0;
    Point p{SInt16(std::trunc(std::sin(radians) * 2000)), SInt16(std::trunc(std::cos(radians) * 2000))};
    Rect unit{-2000, -2000, 2000, 2000};
    MapPt(&p, &unit, oval);
    *pt = p;
}

void arcbounds(const Rect* oval, SInt16 start, SInt16 arc, Rect* bounds) {
    SInt16 cv = SInt16((oval->top + oval->bottom) / 2), ch = SInt16((oval->left + oval->right) / 2);
    // A wedge has its tip at the centre, so the rectangle starts there and grows to take in both
    // ends of the arc.
    Rect r{cv, ch, cv, ch};
    Point p;
    arcpoint(oval, start, &p);
    addpoint(&r, p);
    arcpoint(oval, SInt16(start + arc), &p);
    addpoint(&r, p);
    if (arc >= 0) {
        // Between its ends an arc reaches furthest where it crosses an axis, so each multiple of
        // 90 after the start, up to the end, adds the oval's edge there. Start 300 with arc 120
        // visits 360 and adds the top; start 45 with arc 30 would run from 90 to 0 and adds
        // nothing.
        for (int a = (start / 90) * 90 + 90, last = ((start + arc) / 90) * 90; a <= last; a += 90) {
            switch (a % 360) {
                case 0: addpoint(&r, Point{oval->top, ch}); break;
                case 90: addpoint(&r, Point{cv, oval->right}); break;
                case 180: addpoint(&r, Point{oval->bottom, ch}); break;
                default: addpoint(&r, Point{cv, oval->left}); break;
            }
        }
    }
    *bounds = r;
}

// The rectangle given is the part's own, not its drawn bounds. Each early return leaves the stored
// record as it was.
void mapspot(Handle list, SInt16 index, const Rect* newrect, SInt16 scale) {
    if (!list || index < 0 || index >= spotcount(list)) return;
    spot s = getspot(list, index);
    const Rect old = s.rect;
    const UInt16 style = s.style;
    if (style < stylefirstgraphic || style == styleunused || (style > stylelastbutton && style < stylefirstfield) ||
        style > stylelastfield)
        return;
    switch (style) {
        case stylerect:
        case styleroundrect:
        case styleoval:
        case styletextgraphic:
            offsetpicturerects(&s, &old, newrect);
            s.rect = *newrect;
            break;
        case styleline: {
            Point a = spotlinestart(s), b = spotlineend(s);
            for (Point* p : {&a, &b}) {
                // An end is taken to lie on a side of the old rectangle and goes to the same side
                // of the new one: with old edges 10 and 50, an end at 50 moves to the new right
                // edge.
                p->h = p->h == old.left ? newrect->left : newrect->right;
                p->v = p->v == old.top ? newrect->top : newrect->bottom;
            }
            setspotline(s, a, b);
            s.rect = *newrect;
            break;
        }
        case stylepolygon:
        case stylepolybutton: {
            // MapPoly scales by the ratio of the two rectangles, so a flat side is widened to 1 to
            // keep a zero out of the division. The widened copies serve the points alone; the
            // picture and the record use the real rectangles.
            Rect from = old, to = *newrect;
            for (Rect* r : {&from, &to}) {
                if (r->right == r->left) r->right = SInt16(r->left + 1);
                if (r->bottom == r->top) r->bottom = SInt16(r->top + 1);
            }
            if (s.contents && GetHandleSize(s.contents) >= polygonHeaderSize) MapPoly(PolyHandle(s.contents), &from, &to);
            offsetpicturerects(&s, &old, newrect);
            s.rect = *newrect;
            break;
        }
        case stylebitmap:
            // A plain move keeps the pixel buffer, whose layout depends on the size and not on the
            // position.
            if ((old.bottom - old.top) == (newrect->bottom - newrect->top) &&
                (old.right - old.left) == (newrect->right - newrect->left)) {
                s.rect = *newrect;
            } else if (!remapbitmap(s, *newrect, scale != 0)) {
                return;
            }
            break;
        case stylearc: {
            // The oval goes through the map that takes the old rectangle to the new one. The
            // part's rectangle is then computed from the arc, so rounding can make it differ
            // slightly from newrect.
            Rect ov = spotoval(s);
            MapRect(&ov, &old, newrect);
            setspotoval(s, ov);
            arcbounds(&ov, spotstartangle(s), spotarcangle(s), &s.rect);
            break;
        }
        case stylegroup: {
            // Each child is mapped and stored in the child list by the recursive call. It gets
            // scale 1, so bitmaps inside a group are scaled even when the caller passed 0.
            Handle children = s.contents;
            for (Size i = 0, n = spotcount(children); i < n; ++i) {
                Rect r = getspot(children, i).rect;
                MapRect(&r, &old, newrect);
                mapspot(children, SInt16(i), &r, 1);
            }
            // The union takes in the children's shadows, pens and focus rings, so the group can
            // end up larger than newrect.
            calcbounds(children, &s.rect, boundsall);
            break;
        }
        case stylelistfield:
        case stylescrolllist:
            s.rect = *newrect;
            break;
        default:
            s.rect = *newrect;
            // A shown field's text record follows its rectangle.
            resyncwerects(&s);
            // Text wraps anew at a new width and the view may be taller, so the old scroll can now
            // lie past the end.
            if (s.style == stylescrollfield) clampfieldscroll(s);
            break;
    }
    putspot(list, index, s);
}
