/*
 * Decides whether a point hits a part. lowinspot rejects hidden parts and distant points, then
 * tests by style, using rectangles, the distance to a line, or regions recorded from QuickDraw
 * outlines. With the browse tool passclickthruspot can still withdraw a hit. ptinspot and
 * topmostspot run lowinspot on the records of a list, and groups call it again for their children.
 * The region helpers change port and pen only under guards that put them back.
 */
#include "render/hittest.h"

#include "foundation/geometry.h"
#include "foundation/variables.h"
#include "platform/icons.h"
#include "platform/quickdraw.h"
#include "render/buttons.h"
#include "render/geometry.h"
#include "render/icons.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"

#include <functional>

namespace {

// Whether the point lies in the region made by make, which draws or
// computes it in the current port (a scratch one when there is none).
bool inmaderegion(Point pt, const std::function<RgnHandle()>& make) {
    // Recording a region needs a current port. One pixel is enough for the scratch world, since
    // only the region is wanted and no image.
    GrafPtr port = GetQDPort();
    GWorldPtr scratch = nullptr;
    if (!port) {
        Rect r{0, 0, 1, 1};
        if (NewGWorld(&scratch, 1, &r, CTabHandle{}, GDHandle{}, 0) != noErr) return false;
    }
    struct Disposer {
        GWorldPtr world;
        ~Disposer() {
            if (world) DisposeGWorld(world);
        }
    } disposer{scratch};
    // Locals are destroyed in reverse order, so pen and port are put back before disposer frees
    // the scratch world. Declared after the guards, disposer would free a world that is still the
    // current port.
    PortGuard guard(port ? port : scratch);
    PenStateGuard pen;
    PenNormal();
    RgnHandle rgn = make();
    if (!rgn) return false;
    bool inside = PtInRgn(pt, rgn);
    DisposeRgn(rgn);
    return inside;
}

} // namespace

bool inrecorded(Point pt, const std::function<void()>& draw) {
    return inmaderegion(pt, [&] {
        RgnHandle rgn = NewRgn();
        // Until CloseRgn the outlines are collected and not shown. When draw gives two outlines,
        // one inside the other, the region is the ring between them, so a point within the inner
        // one is a miss.
        OpenRgn();
        draw();
        CloseRgn(rgn);
        return rgn;
    });
}

// The polygon's region is closed back to its first vertex, whether or not
// its last point repeats the first.
bool inpolygon(const spot& s, Point pt) {
    return haspolygon(s) && inmaderegion(pt, [&] { return polytorgn(PolyHandle(s.contents)); });
}

bool nearpolygonedge(const spot& s, Point pt, SInt16 tolerance) {
    if (!haspolygon(s)) return false;
    // A header and 20 more bytes hold 5 vertices, which make 4 edges. Only neighbours in the list
    // are joined, so the edge back to the first vertex counts only when the last point repeats it.
    Size count = (GetHandleSize(s.contents) - polygonHeaderSize) / 4;
    const UInt8* base = deref(s.contents) + polygonHeaderSize;
    for (Size i = 0; i + 1 < count; ++i)
        if (ptinline(loadrec<Point>(base + 4 * i), loadrec<Point>(base + 4 * i + 4), pt, tolerance)) return true;
    return false;
}

namespace {

// A rectangle button that shows only an icon family: hit on the icon's image.
bool iconhit(const spot& s, Point pt) {
    // An icon family named by id is tried first, then the part's own iconData property. With
    // neither, the whole rectangle is the hit area.
    IconRef icon = 0;
    bool found = false;
    if (spoticonid(s) && (spotoptions(s) & optionicnsdrawn)) found = geticns(spoticonid(s), &icon) && icon;
    if (!found) {
        SInt16 index = 0;
        static const UInt8 name[] = {8, 'i', 'c', 'o', 'n', 'D', 'a', 't', 'a'};
        if (s.uprops && findprop(s.uprops, &index, name)) {
            Handle value = loadentry<upropentry>(s.uprops, index).value;
            found = value && GetHandleSize(value) > 0 && iconfamilyref(value, &icon) && icon;
        }
    }
    if (!found) return PtInRect(pt, &s.rect);
    Rect iconrect{};
    calcicnsrect(&s, nullptr, &iconrect, nullptr, icon);
    bool hit = PtInIconRef(&pt, &iconrect, icon);
    // Whichever way the icon was found, its reference is released here once the test is done.
    ReleaseIconRef(icon);
    return hit;
}

} // namespace

int lowinspot(const spot* part, Point pt) {
    if (!part) return 0;
    const spot& s = *part;
    if (!spotshown(s)) return 0;
    // This limits all the tests below as well: even a wide line tolerance cannot reach more than 2
    // pixels beyond the rectangle.
    Rect outset = s.rect;
    InsetRect(&outset, -2, -2);
    if (!PtInRect(pt, &outset)) return 0;
    // A part with neither fill nor frame counts as solid, as it would otherwise have no edge to
    // hit.
    bool solid = spotfilled(s) || !spotframed(s);
    SInt16 pw = spotpenwidth(s), ph = spotpenheight(s);
    // A pen of 1 by 1 gives 3, one of 4 by 2 gives 5.
    SInt16 tolerance = SInt16((pw + ph) / 2 + 2);
    // The hollow of a framed, unfilled shape. For a rectangle from 0 to 100 with a pen of 1 it
    // runs from 3 to 97, so a point at 2 hits and one in the middle misses. In a small part it can
    // be empty, and then the whole shape is hit.
    Rect inner = s.rect;
    InsetRect(&inner, SInt16(pw + 2), SInt16(ph + 2));
    bool browse = mainglobals.curwind.tool == toolbrowse;
    bool hit = false;
    switch (s.style) {
        case stylerect: hit = solid || !PtInRect(pt, &inner); break;
        case styleroundrect:
        case styleoval: {
            SInt16 ow = spotovalwidth(s), oh = spotovalheight(s);
            auto shape = [&](const Rect& r) {
                if (s.style == styleoval)
                    FrameOval(&r);
                else
                    FrameRoundRect(&r, ow, oh);
            };
            hit = inrecorded(pt, [&] {
                shape(outset);
                if (!solid) shape(inner);
            });
            break;
        }
        case styleline: hit = ptinline(spotlinestart(s), spotlineend(s), pt, tolerance); break;
        case stylepolygon:
            hit = (solid && inpolygon(s, pt)) || (spotframed(s) && nearpolygonedge(s, pt, tolerance));
            break;
        case stylebitmap:
        case styletextgraphic: hit = true; break;
        case stylearc: {
            Rect oval = spotoval(s), ring = oval, hole = oval;
            InsetRect(&ring, -2, -2);
            InsetRect(&hole, SInt16(pw + 2), SInt16(ph + 2));
            bool inring = inrecorded(pt, [&] {
                FrameOval(&ring);
                if (!solid) FrameOval(&hole);
            });
            SInt16 angle = 0;
            PtToAngle(&oval, pt, &angle);
            int start = spotstartangle(s), end = start + spotarcangle(s);
            // The ring runs all round the oval, so the angle narrows it to the wedge. An arc past
            // 359 wraps through the top: start 300 with length 120 ends at 420, and angles from
            // 300 up or down from 60 are inside.
            bool inarc = end > 359 ? (angle >= start || angle <= end - 360) : (start <= angle && angle <= end);
            hit = inring && inarc;
            break;
        }
        case stylegroup:
            // The first child hit ends the search. A point in a gap between the children misses
            // the group, although it lies in the group's rectangle.
            for (Size i = 0, n = spotcount(s.contents); i < n && !hit; ++i) {
                spot child = getspot(s.contents, i);
                hit = lowinspot(&child, pt);
            }
            break;
        case stylerectbutton: {
            Str255 name;
            spotname(s, name);
            // Only under the browse tool does a button that shows nothing but an icon shrink to
            // the icon's image; the other tools take its whole rectangle.
            bool plain = !browse || ((s.flags & spotshowname) && name[0]) || spotfilled(s) || spotframed(s);
            hit = plain ? PtInRect(pt, &s.rect) : iconhit(s, pt);
            break;
        }
        case stylepushbutton: {
            // The corner ovals are half the height across, so a button 20 high gets corners of 10
            // by 10.
            SInt16 h = SInt16(s.rect.bottom - s.rect.top);
            hit = inrecorded(pt, [&] { FrameRoundRect(&s.rect, SInt16(h / 2), SInt16(h / 2)); });
            break;
        }
        case stylepolybutton: hit = inpolygon(s, pt); break;
        case styleroundbutton: hit = inrecorded(pt, [&] { FrameOval(&outset); }); break;
        default:
            // The remaining button styles and the fields take their full rectangle, and an unknown
            // style leaves hit false.
            if ((s.style >= styleradio && s.style <= stylelastbutton && s.style != styleunused) || isfieldstyle(s.style))
                hit = PtInRect(pt, &s.rect);
            break;
    }
    // Children of a group pass through here on their own, so a click can go through one child and
    // still hit another.
    if (hit && browse && passclickthruspot(&s, pt)) hit = false;
    return hit ? 1 : 0;
}

int ptinspot(Handle list, SInt16 index, Point pt) {
    if (!list || index < 0 || index >= spotcount(list)) return 0;
    spot s = getspot(list, index);
    return lowinspot(&s, pt);
}

// The part must not be null, unlike in lowinspot. Only a graphic with a nonempty alts handle can
// let a click through.
bool passclickthruspot(const spot* part, Point pt) {
    const spot& s = *part;
    if (s.cls != classgraphic || !s.alts || GetHandleSize(s.alts) == 0) return false;
    Rect test = s.rect;
    if (spotframed(s)) InsetRect(&test, spotpenwidth(s), spotpenheight(s));
    // With a frame, a point outside the inset rectangle counts as on the frame, which stops the
    // click. Without one it lies in the margin lowinspot allows around the part, and the click
    // goes on.
    if (!PtInRect(pt, &test)) return !spotframed(s);
    return pictureclickthrough(&s, pt);
}

// The icon stays the caller's and is not released here. Font measures are passed to calcicnsrect
// only when a name is really shown, so that the icon is tested where the name leaves it.
int testicnsbtn(Point pt, const spot* part, IconRef icon) {
    if (!icon) return 0;
    Rect iconrect{};
    Str255 name;
    spotname(*part, name);
    if ((part->flags & spotshowname) && name[0]) {
        FontInfo info{};
        (void)FetchFontInfo(spottextfont(*part), spottextsize(*part), spottextstyle(*part), &info);  // unknown fonts measure as zero
        calcicnsrect(part, &info, &iconrect, nullptr, icon);
    } else {
        calcicnsrect(part, nullptr, &iconrect, nullptr, icon);
    }
    return PtInIconRef(&pt, &iconrect, icon) ? 1 : 0;
}

SInt16 topmostspot(Handle list, Point pt) {
    // Going from the end makes the highest index win where parts overlap. For an empty list i
    // starts at -1, so the loop is skipped and -1 is returned.
    for (Size i = spotcount(list) - 1; i >= 0; --i) {
        spot s = getspot(list, i);
        if (lowinspot(&s, pt)) return SInt16(i);
    }
    return -1;
}
