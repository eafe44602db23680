// The pointer and object tools. Every outline is drawn in exclusive-or with
// the 1-pixel grey pen, so drawing it again erases it; every loop reads the
// mouse through the tool's mouse source (card/tools.h), so the click and
// drag commands and the drag speed work here as the hand does.
#include "card/objecttools.h"

#include "card/cardwindow.h"
#include "card/drawgeometry.h"
#include "card/tools.h"
#include "foundation/geometry.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "render/controlmenus.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The result of dragspot for a finished move; selectspot and hyperdrag turn it into dragmessage. A
// result of 0 means that nothing was moved, and other values come from the "pointerDown" send and
// are passed on as they are.
constexpr SInt16 moveddone = -1;

WindowRef curwindow() { return mainglobals.curwind.window; }
// Part indexes run from 0 to count - 1. A null list fails before spotcount is asked, and -1, which
// marquee uses for "no part", fails too.
bool validindex(Handle parts, SInt16 n) { return parts && n >= 0 && n < spotcount(parts); }

// Text over 255 bytes is cut, since the length byte can hold no more. No terminator is written.
void pstring(const char* text, Str255 out) {
    out[0] = UInt8(std::min<size_t>(std::strlen(text), 255));
    std::memcpy(out + 1, text, out[0]);
}
OSErr sendpart(Handle parts, SInt16 n, const char* message) {
    Str255 m;
    pstring(message, m);
    return spotsend(0, parts, n, m, curwindow());
}
OSErr sendcardmessage(const char* message) {
    Str255 m;
    pstring(message, m);
    return cardsend(m, 0, curwindow());
}

// What a "pointerDown" handler may change under the click: the order of the
// part lists (the layer serial: parts deleted, cut or re-layered),
// the card shown and the window. After such a change the clicked index names
// another part, or none, and the click ends where it is.
struct clickwatch {
    // The three values are taken when the watch is made, so it has to be declared before the
    // message is sent; made afterwards it would compare the new state with itself.
    UInt16 serial = mainglobals.layerserial;
    WindowRef window = curwindow();
    UInt32 windstamp = mainglobals.curwind.windstamp;
    bool changed() const {
        return mainglobals.layerserial != serial || curwindow() != window ||
               mainglobals.curwind.windstamp != windstamp;
    }
};

// Sets the pen of the current port, so the right port must be set first. Anything that resets the
// pen during a drag would leave outlines that a second drawing no longer erases.
void greypen() {
    PenNormal();
    PenPat(&mainglobals.graypat);
    PenMode(patXor);
}

// Called after an outline is redrawn: the flush brings it to the screen, and the wait of 2 ticks
// (about 1/30 second) keeps the tracking loop from spinning and the outline from flickering.
void settle() {
    if (WindowRef w = curwindow(); IsValidWindowPtr(w)) QDFlushPortBuffer(GetWindowPort(w), nullptr);
    Delay(2, nullptr);
}

bool samept(Point a, Point b) { return a.v == b.v && a.h == b.h; }
// Comparing the bytes is enough because a Rect is four 16-bit numbers with no padding between
// them.
bool samerect(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Reads the modifiers kept in the global event record, not the keyboard at this moment.
bool isshift() { return mainglobals.event.modifiers & shiftKey; }

// The button as the hand holds it, whatever mouse source is installed.
bool realbuttondown() {
    const velevents::MouseSource* source = velevents::mousesource();
    // With no source installed StillDown asks the hardware. The source is put back before
    // returning, or the rest of a replayed drag would follow the hand.
    velevents::setmousesource(nullptr);
    const bool down = StillDown();
    velevents::setmousesource(source);
    return down;
}

// Marks the record that owns the list as changed. The handle itself decides which: the window's
// background list means backrec, and another handle is taken as the card's. Nothing is marked when
// no project is open.
void changelist(Handle parts) {
    const windloc& w = mainglobals.curwind;
    if (w.proj) noteerr(changevir(w.proj, parts == w.backspots ? w.backrec : w.cardrec));
}

// Common end of the drag, resize and double-click messages: picks the message by the part's class
// and sends it. The result is 0 when nothing is sent, which is the case for a bad index, a class
// without a message, or a locked part with skiplocked set.
SInt16 classmessage(Handle parts, SInt16 n, const char* button, const char* field, const char* graphic,
                    bool skiplocked) {
    if (!validindex(parts, n)) return 0;
    // Ends the exclusive-or pen of the tracking before a handler can draw.
    PenNormal();
    changelist(parts);
    const spot s = getspot(parts, n);
    if (skiplocked && (s.flags & spotlocked)) return 0;
    const char* message = s.cls == classbutton ? button : s.cls == classfield ? field
                          : s.cls == classgraphic ? graphic : nullptr;
    return message ? SInt16(sendpart(parts, n, message)) : 0;
}

// The points of a polygon handle (after its size word and bounding box).
SInt32 polycount(PolyHandle poly) {
    // The count comes from the handle's size, not from the polygon's own size word. With a 10-byte
    // header and 4-byte points, a handle of 26 bytes holds (26 - 10) / 4 = 4 points. A null handle
    // has none.
    return poly ? SInt32((GetHandleSize(poly) - polygonHeaderSize) / Size(sizeof(Point))) : 0;
}
Point polypoint(PolyHandle poly, SInt32 i) {
    // The index is not checked here; callers keep it below polycount. Point 2 starts 8 bytes after
    // the header.
    return loadrec<Point>(derefread(poly) + polygonHeaderSize + i * Size(sizeof(Point)));
}
void setpolypoint(PolyHandle poly, SInt32 i, Point p) {
    storerec(deref(poly) + polygonHeaderSize + i * Size(sizeof(Point)), p);
}
// Sets the polygon's bounding box from its points; the box.
Rect polyfit(PolyHandle poly) {
    // The box starts inside out, so the first point sets all four sides.
    Rect box{32767, 32767, -32768, -32768};
    for (SInt32 i = 0, n = polycount(poly); i < n; ++i) {
        const Point p = polypoint(poly, i);
        box.top = std::min(box.top, p.v), box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v), box.right = std::max(box.right, p.h);
    }
    // The box lies after the 2-byte size word. Without points the stored box is left alone and the
    // inside-out one is returned, so callers should have at least one point.
    if (polycount(poly)) storerec(deref(poly) + 2, box);
    return box;
}
PolyHandle copypoly(PolyHandle poly) {
    Handle copy = poly;
    // HandToHand replaces the handle in the variable by a new one with the same bytes. The caller
    // owns the copy and must dispose of it or pass it on; a failure gives null.
    return HandToHand(&copy) == noErr ? PolyHandle(copy) : PolyHandle();
}

// The 5-pixel hit square of a handle at the point.
bool nearhandle(Point p, Point where) {
    // PtInRect leaves out the bottom and right edges, hence +3 against -2: a handle at 10 is hit
    // from 8 to 12.
    const Rect r{SInt16(p.v - 2), SInt16(p.h - 2), SInt16(p.v + 3), SInt16(p.h + 3)};
    return PtInRect(where, &r);
}

// Redraws the union of the rectangles outset by 3 and the part now.
void redrawmoved(Handle parts, SInt16 n, const Rect& before, const Rect& after) {
    Rect both;
    UnionRect(&before, &after, &both);
    // The corner handles reach 3 pixels outside the rectangle, so a smaller margin would leave
    // traces of them.
    InsetRect(&both, -3, -3);
    if (WindowRef w = curwindow(); IsValidWindowPtr(w)) InvalWindowRect(w, &both);
    invalspot(parts, n);
    drawinval();
}

// Ends the tracking of a polygon object's new outline: the last rubber frame
// taken away, the outline made the object's (its old one freed), its rectangle
// fitted and the object redrawn where it was and where it is.
void newoutline(Handle parts, SInt16 n, Rect old, PolyHandle outline) {
    FramePoly(outline);
    // The old place is invalidated while the part still has its old shape; redrawmoved later does
    // the same for the new one. The part is then read afresh before it is changed.
    invalspot(parts, n);
    spot s = getspot(parts, n);
    DisposeHandle(s.contents);
    // The part now owns the outline, so the caller must not dispose of it.
    s.contents = Handle(outline);
    // The points are in window coordinates, so the box fitted around them serves as the part's
    // rectangle too, and the two stay equal.
    s.rect = polyfit(outline);
    putspot(parts, n, s);
    redrawmoved(parts, n, old, s.rect);
}

// Size limits of native controls while resized.
struct limits {
    // When false the size is free, and resizespot applies procon instead of these limits.
    bool apply = false;
    // In pixels. With fixedheight the height is exact and limit leaves the width alone; otherwise
    // both are maximums.
    SInt16 height = 0, width = 0;
    bool fixedheight = false;  // else upper limits
    bool byshape = false;      // scroll bars: height limit when wider than tall, else width
};

// A metric that can't be read gives 0, which several of the styles below replace by a fixed size.
SInt32 metric(int which) {
    SInt32 v = 0;
    return GetThemeMetric(ThemeMetric(which), &v) == noErr ? v : 0;
}

limits controllimits(const spot& s) {
    limits l;
    // Limits exist only for version 4 buttons that are popups or have a style from 212 to 219;
    // other parts get the default with apply false.
    if (!isversion4button(s) || !(s.style == stylepopup || (s.style >= 212 && s.style <= 219))) return l;
    l.apply = true;
    const SInt16 size = getTabOrArrowOrBtnSize(&s);
    const bool known = size >= 0 && size <= 2;
    auto set = [&](SInt32 h, SInt32 w) { l.height = SInt16(h), l.width = SInt16(w); };
    switch (s.style) {
        case stylepopup: {
            // Starts as the part's own rectangle, so without a valid control the present size
            // counts as the natural one.
            Rect natural = s.rect;
            if (ControlRef c = ControlRef(spotcontrol(s)); IsValidControlHandle(c)) {
                // OverrideControlFont takes a pointer it may write through, so it gets a copy and
                // the caller's part stays untouched.
                spot part = s;
                ControlFontStyleRec style{};
                style.font = spottextfont(s);
                style.size = spottextsize(s);
                style.style = spottextstyle(s);
                OverrideControlFont(&part, &style);
                CalculateOurOwnControlRect(c, &natural, style.font, style.size);
            }
            set(natural.bottom - natural.top + 2, std::max<SInt32>(natural.right - natural.left, 24));
            // The height set above includes 2 extra pixels: a natural height of 20 gives 22. The
            // width, at least 24, is not used by limit; resizespot takes it for popups with
            // spotautowidth.
            l.fixedheight = true;
            break;
        }
        case 212:
            if (known) set((size == 1 ? metric(23) : metric(17)) + 2, (size == 1 ? metric(24) : metric(22)) + 2);
            else set(2, 2);
            break;
        case 213:
            if (known) set(metric(size == 1 ? 1 : 0), metric(size == 1 ? 1 : 0));
            // Only the thickness is limited, so the bar can be made as long as wanted in either
            // direction.
            l.byshape = true;
            break;
        case 214: case 215:
            if (known) set(size == 2 ? 20 : 15, size == 2 ? 20 : 15);
            l.fixedheight = true;
            break;
        case 216: {
            const SInt32 m = metric(37);
            set(m ? m : 16, m ? m : 16);
            l.fixedheight = true;
            break;
        }
        case 217: {
            const SInt32 h = metric(27), w = metric(28);
            set(h ? h + 2 : 24, w ? w + 2 : 14);
            break;
        }
        case 218: set(32, 32); break;
        case 219: {
            const SInt32 h = metric(25), w = metric(26);
            set(h ? h : 14, w ? w : 14);
            break;
        }
        default: break;
    }
    return l;
}

// Applies the limits to a rectangle whose moving corner is that of handle h.
void limit(const limits& l, SInt16 h, Rect* r) {
    // Handles are numbered clockwise from the top left: 1 top left, 2 top right, 3 bottom right, 4
    // bottom left. The side that moves is the one to adjust, so the opposite corner keeps its
    // place.
    const bool topmoves = h == 1 || h == 2, leftmoves = h == 1 || h == 4;
    // With top 10, bottom 50 and a height of 20, handle 1 gives top 30, while handle 3 gives
    // bottom 30.
    auto setheight = [&](SInt16 height) {
        if (topmoves) r->top = SInt16(r->bottom - height);
        else r->bottom = SInt16(r->top + height);
    };
    auto setwidth = [&](SInt16 width) {
        if (leftmoves) r->left = SInt16(r->right - width);
        else r->right = SInt16(r->left + width);
    };
    const SInt16 height = SInt16(r->bottom - r->top), width = SInt16(r->right - r->left);
    // A fixed height is also forced on a rectangle that is too low: 5 pixels become 16 if the
    // limit says 16.
    if (l.fixedheight) {
        setheight(l.height);
    } else if (l.byshape) {
        // A bar 100 wide and 30 high with a limit of 15 becomes 15 high and stays 100 wide. A
        // square one is treated as upright, so its width is limited. The choice is made anew for
        // each mouse position, so a bar can turn during the drag.
        if (width > height) {
            if (height > l.height) setheight(l.height);
        } else if (width > l.width) {
            setwidth(l.width);
        }
    } else {
        if (height > l.height) setheight(l.height);
        if (width > l.width) setwidth(l.width);
    }
}

// The numbering matches the order of the hit areas in ptinhand; a change to one needs the other
// changed as well.
Point corner(const Rect& r, SInt16 h) {
    switch (h) {
        case 1: return Point{r.top, r.left};
        case 2: return Point{r.top, r.right};
        case 3: return Point{r.bottom, r.right};
        default: return Point{r.bottom, r.left};
    }
}

// Resizing by corner handle h: the opposite corner stays.
void resizespot(Handle parts, SInt16 n, Point where, SInt16 h) {
    spot s = getspot(parts, n);
    const Rect old = s.rect;
    const limits l = controllimits(s);
    Rect start = old;
    if (l.apply) {
        Rect around = old;
        InsetRect(&around, -3, -3);
        if (WindowRef w = curwindow(); IsValidWindowPtr(w)) InvalWindowRect(w, &around);
        if (s.style == stylepopup) {
            // The popup first takes its natural height, a pixel off the edge held.
            const SInt16 height = SInt16(l.height - 2);
            // With top 100, bottom 130 and l.height 22 the first outline is 20 high: handle 1
            // gives 109 to 129, handle 3 gives 101 to 121. In each branch the side that moves is
            // computed first, from the old value of the side held.
            if (h == 1 || h == 2) start.top = SInt16(start.bottom - 1 - height), start.bottom = SInt16(start.bottom - 1);
            else start.bottom = SInt16(start.top + 1 + height), start.top = SInt16(start.top + 1);
            if (s.flags & spotautowidth) start.right = SInt16(start.left + l.width);
        }
    }
    // The formula gives the opposite corner: 1 and 3 go to each other, and so do 2 and 4.
    const Point moving = corner(start, h), fixed = corner(start, SInt16((h + 1) % 4 + 1));
    // The click may be a few pixels off the corner. Subtracting this distance from each mouse
    // position keeps the corner from jumping to the pointer at the start of the drag.
    const Point offset{SInt16(where.v - moving.v), SInt16(where.h - moving.h)};
    // Takes the selection handles off the screen while the outline is tracked.
    drawhand(parts, n);
    greypen();
    Rect shown = start;
    displayspot(parts, n, &shown);
    Point last = where;
    // Lasts for the whole drag, because procon gets it by pointer on each pass and may keep its
    // choice of axis there.
    SInt16 axis = axisopen;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        if (samept(p, last)) continue;
        last = p;
        Point c{SInt16(p.v - offset.v), SInt16(p.h - offset.h)};
        if (!l.apply) procon(fixed, moving, &c, &axis);
        Rect r = pointsrect(c, fixed);
        if (l.apply) limit(l, h, &r);
        // An empty rectangle is passed over, so the last outline with a real size stands and the
        // part can't be dragged down to nothing.
        if (EmptyRect(&r) || samerect(r, shown)) continue;
        displayspot(parts, n, &shown);
        displayspot(parts, n, &r);
        shown = r;
        settle();
    }
    // Has to come before mapspot: displayspot scales lines, polygons and arcs from the part's
    // stored rectangle, so after the change it would draw another outline and not erase this one.
    displayspot(parts, n, &shown);
    invalspot(parts, n);
    mapspot(parts, n, &shown, option() ? 1 : 0);
    if (s.style == stylepopup && l.apply) {
        // Read again because mapspot has changed the stored part. If the mouse never moved, the
        // outline still has the height less 2, so the full height is set here, measured from the
        // side that was held.
        s = getspot(parts, n);
        if (h == 1 || h == 2) s.rect.top = SInt16(s.rect.bottom - l.height);
        else s.rect.bottom = SInt16(s.rect.top + l.height);
        if (s.flags & spotautowidth) s.rect.right = SInt16(s.rect.left + l.width);
        putspot(parts, n, s);
    }
    redrawmoved(parts, n, old, getspot(parts, n).rect);
}

// Dragging line end e: the other end stays.
void lineend(Handle parts, SInt16 n, SInt16 e) {
    const spot s = getspot(parts, n);
    // End 1 is the start of the line and 2 its end, as ptinhand numbers them.
    const Point fixed = e == 1 ? spotlineend(s) : spotlinestart(s);
    Point moving = e == 1 ? spotlinestart(s) : spotlineend(s);
    drawhand(parts, n);
    greypen();
    auto line = [&](Point to) {
        MoveTo(fixed.h, fixed.v);
        LineTo(to.h, to.v);
    };
    line(moving);
    // A point the mouse won't be at, so the first pass is worked through even if the mouse has not
    // moved.
    Point last{-32768, -32768};
    while (stilldown()) {
        Point p;
        getmouse(&p);
        if (samept(p, last)) continue;
        last = p;
        shiftpoint(fixed, &p, 0);
        // Different mouse positions can give the same point once shiftpoint has adjusted them;
        // then there is nothing to redraw.
        if (samept(p, moving)) continue;
        line(moving);
        line(p);
        moving = p;
        settle();
    }
    line(moving);
    const Rect old = s.rect;
    // Invalidates the old line before the new ends are stored.
    invalspot(parts, n);
    spot now = getspot(parts, n);
    setspotline(now, moving, fixed);
    now.rect = pointsrect(moving, fixed);
    putspot(parts, n, now);
    redrawmoved(parts, n, old, now.rect);
}

// The pointer-tool click on a part's handle: "pointerDown", then the reshaping
// while the hand holds the button. The button asked is the real one, not the
// replayed mouse, so a click or drag command on a handle sends "pointerDown"
// alone and leaves the part as it was.
SInt16 handleclick(Handle parts, SInt16 n, Point where, SInt16 state, SInt16 which) {
    GrafPtr port = GetQDPort();
    // Made before the send, so that it holds the state the click was aimed at.
    const clickwatch watch;
    if (SInt16 err = sendpointerdown(0, parts, n)) return err;
    if (mainglobals.dropped || !realbuttondown() || !IsValidPort(port) || watch.changed()) return 0;
    // The handle is reshaped only while it is still there: the handler may
    // have moved, restyled, hidden, locked or deselected the part.
    SInt16 now = 0;
    if (ptinhand(parts, n, where, &now) != state || now != which) return 0;
    SetPort(port);
    switch (state) {
        case selcorners: resizespot(parts, n, where, which); break;
        case selvertices: sizepoly(parts, n, where, which); break;
        case selline: lineend(parts, n, which); break;
        case selfirstvertex: rotspot(parts, n, where); break;
        case selarcends: shapearc(parts, n, where, which); break;
        default: return 0;
    }
    // Sent once the reshaping is over, even if the mouse did not move.
    return resizemessage(parts, n);
}

// The selection rectangle over empty space.
SInt16 marquee(Handle parts, Point where) {
    // Only the window and its stamp are compared below, not the layer serial: no part index is
    // held across the message, and the list is read after the tracking.
    const clickwatch watch;
    if (SInt16 err = sendpointerdown(1, parts, -1)) return mainglobals.dropped ? 0 : err;
    if (mainglobals.dropped) return 0;
    // The parts it would select are those of the card the click was on.
    if (curwindow() != watch.window || mainglobals.curwind.windstamp != watch.windstamp) return 0;
    greypen();
    Rect drawn{};
    bool shown = false;
    Point last = where;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        // The first pass goes on without a move, so that a rectangle and the cursor appear at
        // once.
        if (shown && samept(p, last)) continue;
        last = p;
        if (!mainglobals.lockcursor) {
            Cursor cursor{};
            Size size = 0;
            Handle c = GetResource(FOUR_CHAR_CODE("CURS"), 1001);
            const UInt8* bytes = c ? derefreadsize(c, &size) : nullptr;
            // A missing or unreadable cursor resource falls back to the theme's cross. The handle
            // belongs to the resource manager and is not disposed of here.
            if (bytes && cursors::fromresource({bytes, std::size_t(size)}, cursor) == noErr) {
                SetCursor(&cursor);
            } else {
                showthemecursor(kThemeCrossCursor);
            }
        }
        if (shown) FrameRect(&drawn);
        drawn = pointsrect(where, p);
        FrameRect(&drawn);
        shown = true;
        settle();
    }
    if (shown) FrameRect(&drawn);
    const bool add = isshift();
    if (!add) hilitespot(parts, hiliteunselect, 1);
    for (SInt16 i = 0; i < SInt16(spotcount(parts)); ++i) {
        spot s = getspot(parts, i);
        const Rect& r = s.rect;
        // A part is taken only when it lies wholly inside. One whose edge touches the rectangle is
        // left out: a part with top 10 needs a rectangle that starts at 9 or above.
        if (!(r.top > drawn.top && r.left > drawn.left && r.bottom < drawn.bottom && r.right < drawn.right)) continue;
        // With shift the rectangle toggles: selected parts inside it are dropped and the others
        // added. The handles are drawn away while the part still counts as selected.
        if (add && s.select) {
            drawhand(parts, i);
            s.select = notselected;
            putspot(parts, i, s);
        } else if (!s.select) {
            selone(parts, i);
            drawhand(parts, i);
        }
    }
    PenNormal();
    return SInt16(sendcardmessage("cardClick"));
}

} // namespace

// Returns the kind of selection whose handle lies under the point, or 0. The handle's number goes
// to which, and is 0 on a miss; it counts from 1, except for polygon vertices, where it is the
// point's index from 0. Parts that are unselected, locked or hidden have no handles to hit.
SInt16 ptinhand(Handle parts, SInt16 n, Point where, SInt16* which) {
    if (which) *which = 0;
    if (!validindex(parts, n)) return 0;
    const spot s = getspot(parts, n);
    if (s.select == notselected || (s.flags & spotlocked) || !spotshown(s)) return 0;
    SInt16 hit = 0;
    switch (s.select) {
        case selcorners: {
            const Rect& r = s.rect;
            // Squares of 5 pixels in clockwise order, each reaching 3 pixels outside the part and
            // 2 inside. With top 100 the upper ones cover 97 to 101; with bottom 200 the lower
            // ones cover 198 to 202.
            const Rect areas[4] = {
                {SInt16(r.top - 3), SInt16(r.left - 3), SInt16(r.top + 2), SInt16(r.left + 2)},
                {SInt16(r.top - 3), SInt16(r.right - 2), SInt16(r.top + 2), SInt16(r.right + 3)},
                {SInt16(r.bottom - 2), SInt16(r.right - 2), SInt16(r.bottom + 3), SInt16(r.right + 3)},
                {SInt16(r.bottom - 2), SInt16(r.left - 3), SInt16(r.bottom + 3), SInt16(r.left + 2)},
            };
            // On a very small part the squares overlap, and the lowest number wins.
            for (SInt16 i = 0; i < 4 && !hit; ++i)
                if (PtInRect(where, &areas[i])) hit = SInt16(i + 1);
            break;
        }
        case selvertices:
            // Runs through all points, so where vertices lie close together the last one wins. The
            // hit is kept as index + 1, so that 0 can still mean a miss for the first vertex.
            for (SInt32 i = 0, count = polycount(PolyHandle(s.contents)); i < count; ++i)
                if (nearhandle(polypoint(PolyHandle(s.contents), i), where)) hit = SInt16(i + 1);
            if (hit) {
                if (which) *which = SInt16(hit - 1);
                return selvertices;
            }
            return 0;
        case selline:
            if (nearhandle(spotlinestart(s), where)) hit = 1;
            // Tested second, so on a very short line the end is taken before the start.
            if (nearhandle(spotlineend(s), where)) hit = 2;
            break;
        case selfirstvertex:
            if (polycount(PolyHandle(s.contents)) && nearhandle(polypoint(PolyHandle(s.contents), 0), where)) hit = 1;
            break;
        case selarcends: {
            const Rect oval = spotoval(s);
            Point a, b;
            arcpoint(&oval, spotstartangle(s), &a);
            // The second end lies at the start angle plus the signed length, so it is right for
            // arcs in both directions.
            arcpoint(&oval, SInt16(spotstartangle(s) + spotarcangle(s)), &b);
            if (nearhandle(a, where)) hit = 1;
            if (nearhandle(b, where)) hit = 2;
            break;
        }
        default: return 0;
    }
    if (!hit) return 0;
    if (which) *which = hit;
    return SInt16(s.select);
}

// While the background is edited the click works on its parts alone, otherwise on the card's
// alone.
SInt16 selectspot(Point where) {
    const windloc& w = mainglobals.curwind;
    return selectspot(w.editback ? w.backspots : w.cardspots, where);
}

SInt16 selectspot(Handle parts, Point where) {
    // Cleared for each click, so that a value found later was set by something that ran during
    // this click.
    mainglobals.dropped = 0;
    const clickwatch watch;
    // The handles of all parts are tried before any part's body, so a selected part can be
    // reshaped even where another covers its handle. Both searches run from the end of the list.
    for (SInt16 i = SInt16(spotcount(parts) - 1); i >= 0; --i) {
        SInt16 which = 0;
        if (const SInt16 state = ptinhand(parts, i, where, &which)) return handleclick(parts, i, where, state, which);
    }
    SInt16 n = -1;
    for (SInt16 i = SInt16(spotcount(parts) - 1); i >= 0 && n < 0; --i)
        if (ptinspot(parts, i, where)) n = i;
    if (n < 0) return marquee(parts, where);
    if (dclick(where, mainglobals.event.when)) return dclickmessage(parts, n);
    // Kept from before the click, as the branches below change the selection.
    const bool selected = getspot(parts, n).select != notselected;
    SInt16 result = 0;
    bool checkdrop = true;
    if (isshift()) {
        if (selected) {
            result = dragspot(parts, n, where);
            // With shift, a press on a selected part may begin a move of the whole selection, so
            // the part is deselected only after a click without a move. A dropped or changed click
            // also gives 0, hence the other two tests.
            if (result == 0 && !mainglobals.dropped && !watch.changed()) {
                drawhand(parts, n);
                spot s = getspot(parts, n);
                s.select = notselected;
                putspot(parts, n, s);
            }
        } else {
            // Selected before the drag, because dragspot moves only selected parts; this one then
            // moves together with the rest of the selection.
            selone(parts, n);
            drawhand(parts, n);
            result = dragspot(parts, n, where);
            checkdrop = false;
        }
    } else if (selected) {
        result = dragspot(parts, n, where);
        // A plain click on one of several selected parts narrows the selection to it, but only
        // once it is known that no drag followed. Doing it earlier would make it impossible to
        // drag the group.
        if (result == 0 && !mainglobals.dropped && !watch.changed()) {
            hilitespot(parts, hiliteunselect, 1);
            selone(parts, n);
            drawhand(parts, n);
        }
    } else {
        hilitespot(parts, hiliteunselect, 1);
        selone(parts, n);
        drawhand(parts, n);
        result = dragspot(parts, n, where);
    }
    if (result == moveddone) return dragmessage(parts, n);
    if (result) return result;
    // After such a change the click ends without "cardClick". checkdrop is false only for a part
    // just added with shift.
    if ((checkdrop && mainglobals.dropped) || watch.changed()) return 0;
    PenNormal();
    return SInt16(sendcardmessage("cardClick"));
}

SInt16 hyperclick(SInt16 kind, Point where) {
    const windloc& w = mainglobals.curwind;
    // The card's parts come first, then the background's. While the background is edited the
    // card's list is left out.
    Handle lists[2] = {w.editback ? Handle() : Handle(w.cardspots), w.backspots};
    for (Handle list : lists) {
        if (!list) continue;
        // A handle under the point goes before choosing a part: selectspot then takes the whole
        // click, whatever the kind asked for.
        for (SInt16 i = SInt16(spotcount(list) - 1); i >= 0; --i) {
            SInt16 which = 0;
            if (ptinhand(list, i, where, &which)) return selectspot(list, where);
        }
    }
    unhiliteall();
    for (Handle list : lists) {
        if (!list) continue;
        SInt16 done = 0;
        const SInt16 result = hyperdrag(list, kind, where, &done);
        // The flag is needed because 0 is also the result of a part that was hit and handled.
        // Without it the search would go on to the background and end with "cardClick".
        if (done) return result;
    }
    PenNormal();
    return SInt16(sendcardmessage("cardClick"));
}

SInt16 hyperdrag(Handle parts, SInt16 kind, Point where, SInt16* done) {
    *done = 0;
    for (SInt16 i = SInt16(spotcount(parts) - 1); i >= 0; --i) {
        const spot s = getspot(parts, i);
        // Kind 4 accepts parts of every class; other values must equal the part's class.
        if ((kind != 4 && s.cls != kind) || !lowinspot(&s, where)) continue;
        *done = 1;
        // hyperclick has cleared the selection before this, so on that path the drag moves this
        // part alone.
        selone(parts, i);
        drawhand(parts, i);
        if (dclick(where, mainglobals.event.when)) return dclickmessage(parts, i);
        const SInt16 result = dragspot(parts, i, where);
        if (result == moveddone) return dragmessage(parts, i);
        return result;
    }
    return 0;
}

// Sends "pointerDown", then moves all selected unlocked parts of the list together. The part n
// only receives the message; what moves is decided by the selection after the handler has run.
SInt16 dragspot(Handle parts, SInt16 n, Point where) {
    const clickwatch watch;
    if (SInt16 err = sendpointerdown(0, parts, n)) return err;
    if (mainglobals.dropped || watch.changed()) return 0;
    // The handler may have left another port current, and both the outlines and the mouse
    // positions depend on it.
    if (WindowRef w = curwindow(); IsValidWindowPtr(w)) SetPort(GetWindowPort(w));
    greypen();
    dclick(where, TickCount());
    Point last = where;
    bool drawn = false, moved = false;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        shiftpoint(where, &p, 0);
        if (samept(p, last)) continue;
        // The outline at the last point is drawn again to erase it. It must use exactly the same
        // start and point as before.
        if (drawn) dragutil(parts, where, last);
        dragutil(parts, where, p);
        drawn = moved = true;
        last = p;
        settle();
    }
    if (drawn) dragutil(parts, where, last);
    Rect interior;
    getinterior(&interior);
    // Once the mouse has moved, a return to the starting point still counts as a move, since moved
    // is not cleared again. A point outside the interior counts as one even without movement.
    if (PtInRect(last, &interior) && !moved) return 0;
    const SInt16 dh = SInt16(last.h - where.h), dv = SInt16(last.v - where.v);
    for (SInt16 i = 0; i < SInt16(spotcount(parts)); ++i) {
        const spot s = getspot(parts, i);
        if (s.select == notselected || (s.flags & spotlocked)) continue;
        // Marks the old place before mapspot changes the rectangle.
        invalspot(parts, i);
        Rect r = s.rect;
        OffsetRect(&r, dh, dv);
        mapspot(parts, i, &r, 0);
    }
    // A second pass marks the new places once all parts have moved, so that the one drawinval
    // below redraws everything together.
    for (SInt16 i = 0; i < SInt16(spotcount(parts)); ++i)
        if (getspot(parts, i).select != notselected) invalspot(parts, i);
    drawinval();
    return moveddone;
}

// Draws the outlines shifted by the whole distance from the start, taken from the stored
// rectangles. These don't change during the drag, so a second call with the same points erases the
// first.
void dragutil(Handle parts, Point start, Point now) {
    const SInt16 dh = SInt16(now.h - start.h), dv = SInt16(now.v - start.v);
    for (SInt16 i = 0; i < SInt16(spotcount(parts)); ++i) {
        const spot s = getspot(parts, i);
        if (s.select == notselected || (s.flags & spotlocked)) continue;
        Rect r = s.rect;
        OffsetRect(&r, dh, dv);
        displayspot(parts, i, &r);
    }
}

void displayspot(Handle parts, SInt16 n, const Rect* rect) {
    if (!validindex(parts, n)) return;
    const spot s = getspot(parts, n);
    if (!(s.flags & spotvisible) && !showinvisibles()) return;
    const UInt16 st = s.style;
    const Rect& old = s.rect;
    // Style 227 has to be taken out here, as it lies within the range 203 to 230 that gets a plain
    // frame at the end.
    if (st == 227 || st > 303) return;
    if (st == styleroundrect) {
        FrameRoundRect(rect, spotovalwidth(s), spotovalheight(s));
    } else if (st == stylepushbutton) {
        FrameRoundRect(rect, 20, 20);
    } else if (st == styleoval || st == styleroundbutton) {
        FrameOval(rect);
    } else if (st == styleline) {
        // An end of the line lies on a corner of the old rectangle and goes to the same corner of
        // the new one: with old top 10, an end at height 10 goes to rect->top, another to
        // rect->bottom. This keeps the slant of the line.
        auto mapend = [&](Point p) {
            return Point{p.v == old.top ? rect->top : rect->bottom, p.h == old.left ? rect->left : rect->right};
        };
        const Point a = mapend(spotlinestart(s)), b = mapend(spotlineend(s));
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
    } else if (st == stylepolygon || st == stylepolybutton) {
        if (!polycount(PolyHandle(s.contents))) return;
        // MapPoly changes the points in place, so the part's own polygon is kept out of it.
        PolyHandle copy = copypoly(PolyHandle(s.contents));
        if (!copy) return;
        Rect to = *rect, from = old;
        if (to.right <= to.left) to.right = SInt16(to.left + 1);
        if (to.bottom <= to.top) to.bottom = SInt16(to.top + 1);
        // Scaling divides by the source's size, so a flat polygon is given a width or height of 1.
        if (from.right <= from.left) from.right = SInt16(from.left + 1);
        if (from.bottom <= from.top) from.bottom = SInt16(from.top + 1);
        MapPoly(copy, &from, &to);
        FramePoly(copy);
        DisposeHandle(copy);
    } else if (st == stylearc) {
        Rect oval = spotoval(s);
        // The rectangle of an arc covers only its visible piece, so the full oval is scaled in the
        // same proportion. An empty old rectangle gives no scale, and the oval is then left as it
        // is.
        if (old.right > old.left && old.bottom > old.top) MapRect(&oval, &old, rect);
        FrameArc(&oval, spotstartangle(s), spotarcangle(s));
    } else if ((st >= 100 && st <= 108) || st == 200 || (st >= 203 && st <= 230) || (st >= 300 && st <= 303)) {
        FrameRect(rect);
    }
}

void sizepoly(Handle parts, SInt16 n, Point where, SInt16 i) {
    spot s = getspot(parts, n);
    // The drag works on a copy, and the part keeps its own outline until newoutline swaps them. An
    // index outside the polygon ends here, with the copy disposed of.
    PolyHandle shape = copypoly(PolyHandle(s.contents));
    if (!shape || i < 0 || i >= polycount(shape)) {
        if (shape) DisposeHandle(shape);
        return;
    }
    drawhand(parts, n);
    greypen();
    FramePoly(shape);
    Point last = where;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        if (samept(p, last)) continue;
        last = p;
        FramePoly(shape);
        // The outline is drawn once before and once after this change; the first drawing erases
        // the old shape, which is no longer known afterwards.
        setpolypoint(shape, i, p);
        FramePoly(shape);
    }
    // Hands the copy over to the part, so it is not disposed of here.
    newoutline(parts, n, s.rect, shape);
}

namespace {
// The remainder of a negative number is negative in C++, so 360 is added before a second
// remainder: -30 gives 330, and 360 gives 0.
SInt16 wrap360(SInt32 a) { return SInt16(((a % 360) + 360) % 360); }
} // namespace

void shapearc(Handle parts, SInt16 n, Point where, SInt16 end) {
    spot s = getspot(parts, n);
    const Rect oval = spotoval(s);
    // Both ends are kept as angles from 0 to 359. Only the dragged one changes, and the length is
    // worked out again from the two.
    SInt16 start = wrap360(spotstartangle(s)), finish = wrap360(spotstartangle(s) + spotarcangle(s));
    SInt16 length = spotarcangle(s);  // signed: clockwise from start when positive
    SInt16 direction = length < 0 ? -1 : 1;
    SInt16 previous = SInt16(std::abs(length));
    drawhand(parts, n);
    greypen();
    FrameArc(&oval, start, length);
    Point last = where;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        if (samept(p, last)) continue;
        last = p;
        SInt16 angle = 0;
        PtToAngle(&oval, p, &angle);
        // The old values are needed to erase the arc, since start may change before it is drawn
        // again.
        const SInt16 oldstart = start, oldlength = length;
        if (end == 1) start = wrap360(angle);
        else finish = wrap360(angle);
        // The length in the present direction, from 0 to 359. Clockwise from 350 to 20 is -330,
        // which wraps to 30.
        auto measured = [&] { return wrap360(direction > 0 ? finish - start : start - finish); };
        SInt16 l = measured();
        // A jump of more than a quarter turn crossed the fixed end: the arc
        // turns the other way instead of taking the long side.
        if (std::abs(l - previous) > 90) {
            // Say start is 0, the length 10, and the end is dragged back to 350. The clockwise
            // length is then 350, a jump of 340, so the direction turns; 0 - 350 wraps to 10 and
            // the arc becomes -10 long.
            direction = SInt16(-direction);
            l = measured();
        }
        previous = l;
        length = SInt16(direction * l);
        FrameArc(&oval, oldstart, oldlength);
        FrameArc(&oval, start, length);
        settle();
    }
    FrameArc(&oval, start, length);
    SInt16 newstart = start, newlength = length;
    // The part is stored with a length that is not negative: start 30 with length -50 becomes
    // start -20, wrapped to 340, with length 50.
    if (newlength < 0) newstart = SInt16(start + newlength), newlength = SInt16(-newlength);
    newstart = wrap360(newstart);
    // Measured lengths stay below 360, so this concerns an arc that was already a full circle and
    // was not changed by the drag.
    if (newlength > 359) newlength = 360;
    const Rect old = s.rect;
    invalspot(parts, n);
    s = getspot(parts, n);
    setspotarea(s, 0, newstart);
    setspotarea(s, 2, newlength);
    // The oval stays the same; only the rectangle around the visible piece is fitted to the new
    // angles.
    arcbounds(&oval, newstart, newlength, &s.rect);
    putspot(parts, n, s);
    redrawmoved(parts, n, old, s.rect);
}

void rotspot(Handle parts, SInt16 n, Point where) {
    spot s = getspot(parts, n);
    if (!polycount(PolyHandle(s.contents))) return;
    const Rect box = loadrec<Rect>(derefread(s.contents) + 2);
    const SInt16 cv = SInt16((box.top + box.bottom) / 2), ch = SInt16((box.left + box.right) / 2);
    // PtToAngle measures in proportion to its rectangle, so a square is used to get true angles.
    // It lies around the centre of the polygon's box.
    const Rect big{SInt16(cv - 2000), SInt16(ch - 2000), SInt16(cv + 2000), SInt16(ch + 2000)};
    SInt16 a0 = 0;
    PtToAngle(&big, where, &a0);
    drawhand(parts, n);
    greypen();
    PolyHandle rotated{};
    Point last = where;
    while (stilldown()) {
        Point p;
        getmouse(&p);
        if (samept(p, last)) continue;
        last = p;
        SInt16 angle = 0;
        PtToAngle(&big, p, &angle);
        // Each step turns the part's own polygon by the whole angle since the click, not the last
        // result by a little more, so rounding errors don't add up.
        PolyHandle next = rotatepoly(PolyHandle(s.contents), SInt16(angle - a0));
        if (!next) continue;
        // Erases and frees the previous step, so at most one rotated copy is kept.
        if (rotated) FramePoly(rotated), DisposeHandle(rotated);
        FramePoly(next);
        rotated = next;
        settle();
    }
    // Without a rotation the part is unchanged, and the handles taken away above are drawn again.
    if (!rotated) {
        drawhand(parts, n);
        return;
    }
    newoutline(parts, n, s.rect, rotated);
}

// Sends "pointerDown" to the part, or to the card when toCard is not zero; parts and n are then
// ignored. Callers must still check dropped and their own clickwatch, since a result of 0 does not
// mean that the part is still there.
SInt16 sendpointerdown(SInt16 toCard, Handle parts, SInt16 n) {
    GrafPtr port = GetQDPort();
    PenState pen;
    GetPenState(&pen);
    const OSErr status = toCard ? sendcardmessage("pointerDown") : sendpart(parts, n, "pointerDown");
    // A handler may close the window whose port was current, so the port is tested before it and
    // its pen are put back.
    if (port && IsValidPort(port)) {
        SetPort(port);
        SetPenState(&pen);
    }
    return SInt16(status);
}

SInt16 dclickmessage(Handle parts, SInt16 n) {
    return classmessage(parts, n, "doubleClickButton", "doubleClickField", "doubleClickGraphic", false);
}
SInt16 dragmessage(Handle parts, SInt16 n) {
    // Locked parts are skipped because dragspot does not move them, even when they are selected.
    return classmessage(parts, n, "dragButton", "dragField", "dragGraphic", true);
}
SInt16 resizemessage(Handle parts, SInt16 n) {
    return classmessage(parts, n, "resizeButton", "resizeField", "resizeGraphic", false);
}
