// The creation tools: a rubber band in the grey exclusive-or pen follows the
// mouse through the tool's mouse source until the button goes up, then a new
// part is built from the drawing settings and appended at the top of the
// list. Polygons are placed click by click.
#include "card/creation.h"

#include "card/cardwindow.h"
#include "card/drawgeometry.h"
#include "card/objectids.h"
#include "card/tools.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Both callers leave the list as it was: lastcreate takes the part out again before answering
// this, and createfieldrect answers it before any record is built.
constexpr SInt16 nothingmade = -993;
// A polygon starts with its own length in a signed 16-bit word, so no record may be longer than
// this. The tools test for room before adding a further 4-byte point.
constexpr SInt32 polylimit = 32767;

// Compares raw bytes, which works because Point, Rect and arcshape hold 16-bit members only and so
// have no padding. A shape with padding could differ from an equal one and be redrawn for nothing.
template <class T> bool same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Drawing goes to the port's buffer, so without this flush the rubber band would not follow the
// mouse on screen.
void flushwindow() {
    if (WindowRef w = mainglobals.curwind.window; IsValidWindowPtr(w)) QDFlushPortBuffer(GetWindowPort(w), nullptr);
}

// Follows the mouse while the button is down: each new shape replaces the
// last one drawn (drawn twice in exclusive-or, the old one goes). The last
// shape drawn is the result; the mouse is not read after the release.
template <class Shape, class Make, class Draw>
Shape rubberband(Shape last, Point* lastmouse, Make make, Draw draw) {
    // The first pass also draws the seed the caller gave, so the seed must paint nothing, as an
    // empty rectangle does. If the button is already up the seed itself is the result. The last
    // outline is still on screen on return.
    while (stilldown()) {
        Point m;
        getmouse(&m);
        // Stored before the shape is compared, so the caller gets the newest reading even when it
        // changes nothing. With no reading at all the caller's starting value stays.
        if (lastmouse) *lastmouse = m;
        const Shape now = make(m);
        if (same(now, last)) continue;
        draw(last);
        draw(now);
        flushwindow();
        // Two ticks, about a thirtieth of a second, keep each outline visible long enough to be
        // seen between erasures.
        Delay(2, nullptr);
        last = now;
    }
    return last;
}

void segment(Point a, Point b) {
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
}

// Pattern n of the project's pattern list (a count, then 8-byte patterns).
bool listpattern(SInt16 n, UInt8 out[8]) {
    // Answers false without touching out, so the record's default pattern survives a missing list,
    // a negative number or one past the end.
    Handle list = mainglobals.patlist;
    if (!list || n < 0 || GetHandleSize(list) < 2) return false;
    const UInt8* p = derefread(list);
    const SInt16 count = SInt16(p[0] << 8 | p[1]);
    // The count alone is not relied on: the handle must really hold the pattern. For n = 3 the
    // count must be at least 4 and the handle at least 2 + 4 * 8 = 34 bytes.
    if (n >= count || GetHandleSize(list) < 2 + Size(n + 1) * 8) return false;
    std::memcpy(out, p + 2 + n * 8, 8);
    return true;
}

} // namespace

// The list is used here only to choose the ID. The record is not part of it until lastcreate
// appends it, so two records made before an append would be numbered from the same list.
spot newgraphicrecord(Handle parts, UInt16 style, const Rect& r) {
    spot s{};
    defaultspot(&s);
    s.style = style;
    s.cls = classgraphic;
    s.select = 1;
    s.id = uniqueid(parts, 0);
    s.flags = 0x08000001;
    s.rect = r;
    setspotbyte(s, spotfield::showpen, UInt8(mainglobals.showpen));
    setspotbyte(s, spotfield::showfill, UInt8(mainglobals.filled));
    setspotbyte(s, spotfield::penfore, UInt8(mainglobals.penfore));
    setspotbyte(s, spotfield::fillfore, UInt8(mainglobals.fillfore));
    setspotbyte(s, spotfield::penback, UInt8(mainglobals.penback));
    setspotbyte(s, spotfield::fillback, UInt8(mainglobals.fillback));
    (void)listpattern(mainglobals.penpat, s.penpat);  // an unknown number keeps the default
    (void)listpattern(mainglobals.fillpat, s.fillpat);
    s.pen[0] = mainglobals.penwidth;
    s.pen[1] = mainglobals.penheight;
    s.pen[2] = s.pen[3] = 0;
    return s;
}

namespace {

spot newgraphic(Handle parts, UInt16 style, const Rect& r) { return newgraphicrecord(parts, style, r); }

// A polygon record of the points: size word, bounding box, points.
PolyHandle makepoly(const std::vector<Point>& points) {
    // Each point takes 4 bytes after the header, so three points need the header plus 12.
    const Size size = polygonHeaderSize + Size(points.size() * sizeof(Point));
    const PolyHandle poly(NewHandle(size));
    if (!poly) return poly;
    // The box starts inside out so that the first point sets all four sides: after h 10, v 20 it
    // is 20, 10, 20, 10. The points must not be empty, or it would stay inside out; the callers
    // put the first point in at once.
    Rect box{32767, 32767, -32768, -32768};
    for (Point p : points) {
        box.top = std::min(box.top, p.v), box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v), box.right = std::max(box.right, p.h);
    }
    UInt8* b = deref(poly);
    // The cast loses nothing because the callers stop adding points before the size passes
    // polylimit.
    storerec(b, SInt16(size));
    storerec(b + 2, box);
    std::memcpy(b + polygonHeaderSize, points.data(), points.size() * sizeof(Point));
    return poly;
}

// Skips the 2-byte size word to reach the box makepoly stored. The handle must not be none.
Rect polybox(PolyHandle poly) { return loadrec<Rect>(derefread(poly) + 2); }

// Frees what a record that never reached a list owns.
void dropowned(spot* s) {
    // Each slot is cleared once its handle is freed, so calling this twice on a record does not
    // free anything twice.
    for (hslot* h : {&s->name, &s->contents, &s->script, &s->blob82, &s->blob90})
        if (*h) DisposeHandle(*h), *h = Handle();
    if (s->uprops) dumprop(s->uprops), s->uprops = Handle();
    if (s->alts) dumpalt(s->alts), s->alts = Handle();
}

// True when no further press can come: a simulated click or drag is over
// once its button is up, and a host whose input ended gives none.
bool nomorepresses() {
    // linepoly asks this while the button is up; without it a polygon begun by a simulated click
    // would wait for a next press without end.
    if (velevents::mousesource()) return true;
    velhost::Host* host = velhost::current();
    return !host || host->inputended();
}

// A metric the theme cannot give counts as 0. standardsize puts fixed sizes in place of a 0 for
// kinds 18 and 20.
SInt32 metric(ThemeMetric which) {
    SInt32 v = 0;
    return GetThemeMetric(which, &v) == noErr ? v : 0;
}

// The style of a button kind and its standard size (width, height); false
// for no standard size.
UInt16 buttonstyle(SInt16 kind) {
    // Indexed by kind, with entry 0 as filler. The styles do not run in step with the kinds: 7
    // gives 222 and 8 gives 207, 25 gives 226 and 26 gives 225. Kind 9 and numbers outside 1 to 30
    // give 200.
    static const UInt16 styles[] = {0,   200, 201, 203, 204, 205, 206, 222, 207, 200, 209, 210, 211, 212, 213, 214,
                                    215, 216, 217, 218, 219, 220, 221, 223, 224, 226, 225, 228, 229, 230, 200};
    return kind >= 1 && kind <= 30 && kind != 9 ? styles[kind] : 200;
}

bool standardsize(SInt16 kind, SInt16* width, SInt16* height) {
    SInt32 w = 0, h = 0;
    switch (kind) {
        case 1: case 2: w = 69, h = 20; break;
        case 3: w = 100, h = metric(kThemeMetricRadioButtonHeight); break;
        case 4: w = 100, h = metric(kThemeMetricCheckBoxHeight); break;
        case 5: w = h = 32; break;
        case 6: w = 100, h = metric(kThemeMetricPopupButtonHeight); break;
        case 7: w = h = 11; break;
        case 8: w = h = 42; break;
        case 10: w = 100, h = metric(ThemeMetric(41)) + metric(ThemeMetric(42)); break;
        case 11: case 12: case 21: case 22: w = h = 100; break;
        case 13: w = metric(kThemeMetricDisclosureButtonWidth) + 2, h = metric(kThemeMetricDisclosureButtonHeight) + 2; break;
        case 14: w = 100, h = metric(kThemeMetricScrollBarWidth); break;
        case 15: case 16: w = 100, h = metric(ThemeMetric(58)) + metric(ThemeMetric(60)); break;
        case 17: w = 100, h = metric(kThemeMetricRelevanceIndicatorHeight); break;
        case 18: {
            const SInt32 mw = metric(kThemeMetricLittleArrowsWidth), mh = metric(kThemeMetricLittleArrowsHeight);
            // A measured side gets 2 added, so 13 becomes 15, while a missing metric gives the
            // fixed 14 or 22 with nothing added.
            w = mw ? mw + 2 : 14, h = mh ? mh + 2 : 22;
            break;
        }
        case 19: w = h = 18; break;
        case 20: {
            const SInt32 mw = metric(kThemeMetricDisclosureTriangleWidth), mh = metric(kThemeMetricDisclosureTriangleHeight);
            w = mw ? mw : 14, h = mh ? mh : 14;
            break;
        }
        case 23: w = 100, h = 20; break;
        // Width and height are left untouched, so the caller may use them only after a true
        // answer.
        default: return false;
    }
    *width = SInt16(w), *height = SInt16(h);
    return true;
}

// The user property a new button of the kind starts with.
const char* startproperty(SInt16 kind) {
    switch (kind) {
        case 6: case 7: return "popupData";
        case 11: return "tabData";
        case 29: return "segmentData";
        default: return nullptr;
    }
}

// The frame rubber band of the button and field tools over the dragged rectangle.
Rect dragrect(Point where, Point* lastmouse, SInt16 roundcorners, SInt16 kind) {
    SInt16 w = 0, h = 0;
    // Fields pass kind 0 and so never get a standard size; for them the option key changes
    // nothing.
    const bool sized = kind > 0 && standardsize(kind, &w, &h);
    return rubberband(
        Rect{}, lastmouse,
        [&](Point m) {
            if (sized && option()) {
                // Centres the standard size on the first press and ignores the mouse. For kind 1
                // (69 by 20) pressed at h 100, v 50 the top is 40, the left 100 - 34 = 66, the
                // bottom 60 and the right 135. The key is read on each pass, so it can be pressed
                // or let go during the drag.
                const SInt16 top = SInt16(where.v - h / 2), left = SInt16(where.h - w / 2);
                return Rect{top, left, SInt16(top + h), SInt16(left + w)};
            }
            Rect r = pointsrect(where, m);
            shiftrect(&r, where, m);
            return r;
        },
        [&](const Rect& r) {
            if (roundcorners) {
                // A corner of half the height follows the drag: a rectangle 20 high is drawn with
                // corners of 10.
                const SInt16 corner = SInt16((r.bottom - r.top) / 2);
                FrameRoundRect(&r, corner, corner);
            } else {
                FrameRect(&r);
            }
        });
}

} // namespace

// Takes over the handles in the record whether it succeeds or not: they pass to the list or are
// freed. A caller must not free them afterwards, nor use its own copy of the record as the part.
SInt16 lastcreate(Handle parts, spot* record) {
    // Drops clicks and keys that queued up during the drag, which would otherwise be handled as
    // new input once the tool is done.
    FlushEvents(everyEvent, 0);
    const Size n = spotcount(parts);
    // Both the result and the new count are checked. With 4 parts before, the count must become 5,
    // and the new part has index 4.
    if (!parts || PtrAndHand(record, parts, sizeof(spot)) != noErr || spotcount(parts) != n + 1) {
        // Cuts the list back to whole records if it grew by only part of one.
        if (parts && spotcount(parts) != n) SetHandleSize(parts, n * spotsize);
        dropowned(record);
        return errnomemory;
    }
    const SInt16 index = SInt16(n);
    spot s = getspot(parts, index);
    // From here on s is a copy of the list's entry, so changes reach the list only through
    // putspot.
    if (typeisversion4(s.style)) {
        std::memset(s.fillpat, 0, sizeof s.fillpat);
        std::memset(s.penpat, 0, sizeof s.penpat);
        s.flags |= spotversion4;
        switch (s.style) {
            // The starting values put these controls mid-range: 50 of 100, here with 5 tick marks.
            // Styles 212 and 219 instead get the range up to 1 and start at 0.
            case 209: setspotctlvalue(s, 50), setspotctlmaximum(s, 100), setspottickmarks(s, 5); break;
            case 212: case 219: setspotctlvalue(s, 0), setspotctlmaximum(s, 1); break;
            case 213: case 214: case 216: case 217: setspotctlvalue(s, 50), setspotctlmaximum(s, 100); break;
            default: break;
        }
        putspot(parts, index, s);
        // spotparent takes both by address and may change them, so it is given copies; parts and
        // index must still name the new part for the putspot that follows.
        Handle list = parts;
        SInt16 at = index;
        if (spotparent(&list, &at)) {
            s.flags |= 0x01000000;
            putspot(parts, index, s);
        }
    }
    invalspot(parts, index);
    drawinval();
    // Both sides must be empty. A horizontal line has a height of 0 and a width, and has to be
    // kept; only a click without any extent is removed.
    if (s.rect.right <= s.rect.left && s.rect.bottom <= s.rect.top) {
        squashutil(parts, index);
        return nothingmade;
    }
    return 0;
}

SInt16 createdrawrect(Handle parts, Point where, SInt16 kind) {
    // Memory is checked before the drag, so a refusal comes before anything is drawn or built.
    if (nomemory(1000)) return errnomemory;
    const Rect r = rubberband(
        Rect{}, nullptr,
        [&](Point m) {
            Rect shape = pointsrect(where, m);
            shiftrect(&shape, where, m);
            return shape;
        },
        [&](const Rect& shape) {
            // The corners of 15 by 15 are the same numbers that go into the record after the drag.
            if (kind == 2)
                FrameRoundRect(&shape, 15, 15);
            else if (kind == 3)
                FrameOval(&shape);
            else
                FrameRect(&shape);
        });
    spot s = newgraphic(parts, kind == 2 ? 101 : kind == 3 ? 102 : 100, r);
    setspotarea(s, 0, SInt16(15));
    setspotarea(s, 2, SInt16(15));
    return lastcreate(parts, &s);
}

SInt16 createdrawline(Handle parts, Point where, SInt16 kind) {
    if (nomemory(1000)) return errnomemory;
    Point end = where;
    // A segment without length still paints a dot the size of the pen, unlike an empty rectangle.
    // This flag keeps the first pass from erasing a segment that was never drawn, which is why
    // rubberband is not used here.
    bool drawn = false;
    while (stilldown()) {
        Point m;
        getmouse(&m);
        // Kind 1 forces a horizontal or vertical line without the shift key. The point is changed
        // before the comparison, so mouse moves that leave the straightened end in place cause no
        // redraw.
        shiftpoint(where, &m, kind == 1);
        if (same(m, end)) continue;
        if (drawn) segment(where, end);
        segment(where, m);
        drawn = true;
        flushwindow();
        Delay(2, nullptr);
        end = m;
    }
    if (drawn) segment(where, end);
    spot s = newgraphic(parts, styleline, pointsrect(where, end));
    s.select = 3;
    // The rectangle cannot tell which diagonal the line takes: 10,10 to 50,40 and 10,40 to 50,10
    // have the same one. So both ends are stored as well.
    setspotline(s, where, end);
    return lastcreate(parts, &s);
}

// Makes a quarter oval that runs between the press s and the mouse m. The oval's centre is at s.h,
// m.v, and angles count clockwise from the top. From h 10, v 20 to h 40, v 60 the oval is top 20,
// left -20, bottom 100, right 40, and start 0 sweeps from its top, the press, to its right side,
// the mouse.
static void arcfor(Point s, Point m, Rect* oval, SInt16* start) {
    const SInt16 w = SInt16(std::abs(m.h - s.h)), h = SInt16(std::abs(m.v - s.v));
    *oval = Rect{SInt16(m.v - h), SInt16(s.h - w), SInt16(m.v + h), SInt16(s.h + w)};
    const bool right = m.h >= s.h, above = m.v < s.v;
    *start = right ? (above ? 90 : 0) : (above ? 180 : 270);
}

SInt16 createdrawarc(Handle parts, Point where) {
    if (nomemory(1000)) return errnomemory;
    struct arcshape {
        Rect oval;
        SInt16 start;
    };
    const arcshape a = rubberband(
        arcshape{}, nullptr,
        [&](Point m) {
            arcshape shape{};
            arcfor(where, m, &shape.oval, &shape.start);
            if (shift()) {
                // With shift the visible quarter must become square, not the drag rectangle's oval
                // directly. Its bounds are squared, then the whole oval is scaled by the same
                // mapping: a quarter of 30 by 40 becomes 30 by 30.
                Rect bounds, squared;
                arcbounds(&shape.oval, shape.start, 90, &bounds);
                squared = bounds;
                shiftrect(&squared, where, m);
                // Empty bounds give no scale to map from, so a drag with no width or height keeps
                // its oval.
                if (bounds.right > bounds.left && bounds.bottom > bounds.top) MapRect(&shape.oval, &bounds, &squared);
            }
            return shape;
        },
        [](const arcshape& shape) { FrameArc(&shape.oval, shape.start, 90); });
    // The part's rectangle covers only the quarter that shows; the full oval and the angles are
    // kept apart in the record, since they cannot be worked out from the rectangle.
    Rect bounds;
    arcbounds(&a.oval, a.start, 90, &bounds);
    spot s = newgraphic(parts, stylearc, bounds);
    setspotarea(s, 0, a.start);
    setspotarea(s, 2, SInt16(90));
    setspotoval(s, a.oval);
    return lastcreate(parts, &s);
}

SInt16 createdrawfree(Handle parts, Point where) {
    if (nomemory(polylimit)) return errnomemory;
    // The trace is painted once and not erased while tracking, so it needs the plain copy mode; in
    // exclusive-or a stroke crossing itself would leave gaps.
    PenMode(patCopy);
    std::vector<Point> points{where};
    SInt32 size = polygonHeaderSize + 4;
    MoveTo(where.h, where.v);
    while (stilldown()) {
        Point m;
        getmouse(&m);
        // Readings close to the last point are dropped, so a resting mouse does not fill the
        // polygon with equal points.
        if (localpt(points.back(), m, 4)) continue;
        // Ends the stroke even with the button still down; the points gathered so far become the
        // polygon.
        if (size + 4 > polylimit) break;
        LineTo(m.h, m.v);
        flushwindow();
        Delay(2, nullptr);
        size += 4;
        points.push_back(m);
    }
    // With filling on, the outline is closed back to the press, provided one more point still
    // fits.
    if (mainglobals.filled && size + 4 <= polylimit) {
        LineTo(where.h, where.v);
        points.push_back(where);
    }
    PolyHandle poly = makepoly(points);
    if (!poly) return errnomemory;
    spot s = newgraphic(parts, stylepolygon, polybox(poly));
    // The record now owns the polygon, and lastcreate frees it if the list cannot grow.
    s.contents = Handle(poly);
    return lastcreate(parts, &s);
}

PolyHandle linepoly(Point first, SInt16 close) {
    std::vector<Point> points{first};
    Point previous = first;
    // Asks whether one more point would pass the limit. It is tested after each corner, so there
    // is always room left for the closing point.
    auto full = [&] { return polygonHeaderSize + SInt32(points.size() + 1) * 4 > polylimit; };
    for (bool done = false; !done;) {
        // Track the rubber segment while the button stays down, then while it
        // stays up, until it is pressed again.
        Point rubber = previous;
        bool drawn = false, released = false, pressed = false;
        for (;;) {
            // Once up, the button itself tells of the next press (the
            // releases before it are still queued).
            const bool down = released ? Button() : stilldown() != 0;
            if (!down) released = true;
            // Only a press that follows a release counts as a new corner. The press that began the
            // polygon, or placed the last corner, is still held when the loop starts and must be
            // let go first.
            if (down && released) {
                pressed = true;
                // Clears the queued presses and releases, so that tracking the next segment is not
                // cut short by an old release.
                FlushEvents(mDownMask | mUpMask, 0);
                break;
            }
            // Leaves pressed false, which ends the outline with the corners placed so far.
            if (!down && nomorepresses()) break;
            Point m;
            getmouse(&m);
            shiftpoint(previous, &m, 0);
            if (!same(m, rubber)) {
                if (drawn) segment(previous, rubber);
                segment(previous, m);
                drawn = true;
                rubber = m;
                flushwindow();
                // The empty event mask takes nothing from the queue; the call only gives the
                // system time while the loop runs.
                EventRecord e;
                (void)WaitNextEvent(0, &e, 1, nullptr);
                Delay(2, nullptr);
            }
        }
        // The rubber segment is erased first because the mouse is read anew for the corner and may
        // have moved since.
        if (drawn) segment(previous, rubber);
        if (!pressed) break;
        Point at;
        getmouse(&at);
        shiftpoint(previous, &at, 0);
        // Tested before the double click, so a quick second press near the start closes the
        // outline whatever close says. At least one corner besides the first must exist, or a
        // press at the starting place would end the polygon at once.
        if (localpt(first, at, 6) && points.size() > 1) {
            segment(previous, first);
            points.push_back(first);
            done = true;
        } else if (dclick(at, TickCount())) {
            // The second press of a double click adds no corner of its own, as the press before it
            // already placed one there.
            if (close) {
                segment(previous, first);
                points.push_back(first);
            }
            done = true;
        } else {
            segment(previous, at);
            points.push_back(at);
            previous = at;
            done = full();
        }
    }
    FlushEvents(everyEvent, 0);
    PolyHandle poly = makepoly(points);
    if (!poly) return poly;
    const Rect box = polybox(poly);
    // Stricter than lastcreate: a polygon flat in either direction is refused, so three corners on
    // one horizontal line give none.
    if (box.right <= box.left || box.bottom <= box.top) {
        DisposeHandle(poly);
        return PolyHandle();
    }
    // The tracked segments were drawn straight into the window; marking the box for redrawing
    // replaces them with the window's real contents.
    if (WindowRef w = mainglobals.curwind.window; IsValidWindowPtr(w)) InvalWindowRect(w, &box);
    return poly;
}

SInt16 createdrawpoly(Handle parts, Point where) {
    if (nomemory(polylimit)) return errnomemory;
    // With filling on, a double click also closes the outline; without it the polygon stays open.
    PolyHandle poly = linepoly(where, mainglobals.filled);
    if (!poly) return errnopolygon;
    spot s = newgraphic(parts, stylepolygon, polybox(poly));
    s.contents = Handle(poly);
    return lastcreate(parts, &s);
}

namespace {

spot newbutton(Handle parts, UInt16 style, const Rect& r) {
    spot s{};
    defaultspot(&s);
    s.style = style;
    s.cls = classbutton;
    s.id = uniqueid(parts, 0);
    s.rect = r;
    // The record owns this script from here on, so it must be handed to lastcreate, which frees it
    // on failure.
    s.script = newscript(1);
    s.flags |= spotautodim;
    setspotarea(s, 0, SInt16(0));
    setspotarea(s, 2, SInt16(typeisversion4(style) ? 0 : 12));
    setspotarea(s, 4, SInt16(0));
    setspotarea(s, 6, SInt16(1));
    setspotarea(s, 8, UInt32(0));
    return s;
}

} // namespace

SInt16 createbutrect(Handle parts, Point where, SInt16 kind) {
    if (nomemory(1000)) return errnomemory;
    const Rect r = dragrect(where, nullptr, kind == 2, kind);
    spot s = newbutton(parts, buttonstyle(kind), r);
    if (const char* property = startproperty(kind)) {
        // Builds a Pascal string: for tabData the first byte is 7 and the letters follow without
        // an ending zero.
        Str255 name;
        name[0] = UInt8(std::strlen(property));
        std::memcpy(name + 1, property, name[0]);
        spotdefineprop(&s, name);
    }
    return lastcreate(parts, &s);
}

SInt16 createbutpoly(Handle parts, Point where) {
    if (nomemory(polylimit)) return errnomemory;
    // A button's outline is closed on a double click whatever the fill setting.
    PolyHandle poly = linepoly(where, 1);
    if (!poly) return errnopolygon;
    spot s = newbutton(parts, stylepolybutton, polybox(poly));
    s.contents = Handle(poly);
    return lastcreate(parts, &s);
}

SInt16 createfieldrect(Handle parts, Point where, SInt16 tool) {
    if (nomemory(1000)) return errnomemory;
    // Starts at the press, so a button released before any reading counts as no movement.
    Point last = where;
    const Rect r = dragrect(where, &last, 0, 0);
    // Draws the outline once more in exclusive-or to erase it. This comes before the distance
    // test, so a drag that is too short leaves no frame behind.
    FrameRect(&r);
    if (localpt(where, last, 16)) return nothingmade;
    spot s{};
    defaultspot(&s);
    s.style = tool == 501 ? stylescrollfield : stylerectfield;
    s.cls = classfield;
    s.select = 0;
    s.id = uniqueid(parts, 0);
    s.flags = 0x08000007 | 0x00100000 | spotshowframe;
    s.rect = r;
    setspotbyte(s, spotfield::showpen, 0);
    s.contents = newfieldtext();
    if (!s.contents) return errnomemory;
    // The list tools start from stylerectfield above and get their own style here, before
    // setlistmode is called on the record. Tool 503 ends as stylescrolllist.
    if (tool == 502 || tool == 503) {
        s.style = tool == 502 ? stylelistfield : stylescrolllist;
        setlistmode(&s, true);
    }
    return lastcreate(parts, &s);
}

SInt16 PcreateRTweautotext() { return 1; }
