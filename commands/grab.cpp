// The grab command: the card view or a part dragged with the mouse while the
// button is held. Every pass asks the host once, so an idle drag sleeps.
#include "appshell/eventloop.h"
#include "card/cardwindow.h"
#include "card/sessionpart.h"
#include "commands/move.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/run.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <algorithm>

namespace {

// Lets the old and the new place of a part be redrawn in one step. A part at 10 to 30 moved right
// by 5 gives 10 to 35 across.
Rect unionof(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// The rectangle shifted so that no side lies outside the bounds.
Rect inside(Rect r, const Rect& bounds) {
    // The right and bottom sides are fitted last and win when the rectangle is larger than the
    // bounds: 0 to 50 in 10 to 40 moves to 10 to 60, then to -10 to 40. grabpart widens its bounds
    // first so that this cannot happen.
    auto shift = [&](SInt16 dh, SInt16 dv) { OffsetRect(&r, dh, dv); };
    if (r.left < bounds.left) shift(SInt16(bounds.left - r.left), 0);
    if (r.top < bounds.top) shift(0, SInt16(bounds.top - r.top));
    if (r.right > bounds.right) shift(SInt16(bounds.right - r.right), 0);
    if (r.bottom > bounds.bottom) shift(0, SInt16(bounds.bottom - r.bottom));
    return r;
}

// GetMouse answers in the coordinates of the current port, so the port must be set before the
// call. Global points can be compared with event.where, and stay valid when the view scrolls.
Point mouseglobal() {
    Point p;
    GetMouse(&p);
    LocalToGlobal(&p);
    return p;
}

// One pass's services; the host is asked once when nothing moved.
class dragpass {
public:
    void service() {
        const UInt32 now = TickCount();
        if (mainglobals.flushpending) checkflush(now);
        // The unsigned difference stays right when the tick count wraps. Five ticks, about a
        // twelfth of a second, must pass between two media calls however fast the loop turns.
        if (now - served_ >= 5) {
            served_ = now;
            servicemedia(now);
        }
    }

private:
    UInt32 served_ = TickCount();
};

SInt16 grabview(const Rect* bounds) {
    windloc& w = mainglobals.curwind;
    if (!w.window) return 0;
    PortGuard guard(GetWindowPort(w.window));
    const Point start = mainglobals.event.where;
    // A Point holds v before h, hence the vertical bar first. A missing scroll bar counts as 0.
    const Point scroll{SInt16(w.vscroll ? GetControl32BitValue(w.vscroll) : 0),
                       SInt16(w.hscroll ? GetControl32BitValue(w.hscroll) : 0)};
    Rect pin{};
    if (bounds) {
        // PinRect never returns the right or bottom edge itself, so a rectangle from 40 to 41
        // always pins to 40.
        pin = *bounds;
        // The view cannot move: the one point of its scroll position.
        if (EmptyRect(&pin)) pin = Rect{scroll.v, scroll.h, SInt16(scroll.v + 1), SInt16(scroll.h + 1)};
    }
    Point last = start;
    dragpass pass;
    while (StillDown()) {
        pass.service();
        const Point now = mouseglobal();
        if (now.h == last.h && now.v == last.v) {
            // The position is unchanged, so the pass ends here without a redraw.
            velevents::pump(1);
            continue;
        }
        last = now;
        // Each pass counts from the scroll position at the start, so no error builds up. The view
        // follows the hand: from 100, a mouse moved 30 to the right gives 70. The clamp keeps a
        // long drag from wrapping round in 16 bits.
        const auto moved = [](SInt16 from, SInt32 by) { return SInt16(std::clamp<SInt32>(from - by, -32768, 32767)); };
        Point to{moved(scroll.v, now.v - start.v), moved(scroll.h, now.h - start.h)};
        if (bounds) to = PinRect(&pin, to);
        if (w.hscroll) SetControl32BitValue(w.hscroll, to.h);
        if (w.vscroll) SetControl32BitValue(w.vscroll, to.v);
        clipdown();
        drawframe(w.window);
        clipup();
    }
    return 0;
}

SInt16 grabpart(hier* path, atom* a, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    // A part that cannot be read, like one outside the current window below, ends the command
    // quietly with 0.
    if (scanobj(path, a, text, vars, &used, &ref) != 0) return 0;
    // Lets the reference go on every return below, including those from inside the loop.
    struct refguard {
        objread* r;
        ~refguard() { writeobj(r); }
    } guard{&ref};
    if (ref.kind != objpart || !ref.location.window || ref.location.window != mainglobals.curwind.window) return 0;
    a += used;
    bool message = false;
    if (a->token == tkwith) {
        ++a;
        if (a->token == tkmessage) {
            message = true;
            ++a;
        }
    }
    // The drag is measured from this rectangle on every pass, not from the last position.
    Rect start = getspot(ref.partlist, ref.partindex).rect;
    bool bounded = false;
    Rect bounds{};
    if (a->token == tkwithin) {
        if (SInt16 err = getrect(path, a + 1, text, vars, &used, &bounds)) return err;
        if (EmptyRect(&bounds)) return erremptyrect;
        a += 1 + used;
        bounded = true;
        // Bounds smaller than the part are widened around their middle to its exact size, which
        // stops movement in that direction. A width of 101 in bounds 0 to 60 gives more = 41 >> 1
        // = 20, so the bounds become -20 to 81.
        const SInt16 width = SInt16(start.right - start.left), height = SInt16(start.bottom - start.top);
        if (width > bounds.right - bounds.left) {
            const SInt16 more = SInt16((width - (bounds.right - bounds.left)) >> 1);
            bounds.left = SInt16(bounds.left - more);
            bounds.right = SInt16(bounds.left + width);
        }
        if (height > bounds.bottom - bounds.top) {
            const SInt16 more = SInt16((height - (bounds.bottom - bounds.top)) >> 1);
            bounds.top = SInt16(bounds.top - more);
            bounds.bottom = SInt16(bounds.top + height);
        }
        const Rect placed = inside(start, bounds);
        if (placed.left != start.left || placed.top != start.top) {
            Rect before{}, after{};
            // calcspot is asked before and after the move, so the redraw covers both the place
            // left and the place taken.
            calcspot(ref.partlist, ref.partindex, &before);
            mapspot(ref.partlist, ref.partindex, &placed, 0);
            calcspot(ref.partlist, ref.partindex, &after);
            const Rect both = unionof(before, after);
            drawedit(&ref.location, &both);
            // The drag now starts from the corrected place; otherwise the first movement would
            // jump back.
            start = placed;
        }
    }
    if (!atend(a->token)) return errextrawords;
    const UInt16 serial = mainglobals.layerserial;
    // A handler run while the part is held ("mouseStillDown", a movie's
    // callback) may delete it or a part below it, re-layer it, go to another
    // card or close the window: the part is found again by its ID after each
    // pass, and the grab ends when it is gone.
    const sessionpart held(ref.location.window, ref.partlist, ref.partindex);
    // Besides answering, it refreshes the list and index in ref, which the rest of the pass uses.
    // It must run after anything that can run a handler, before the part is touched again.
    auto stillthere = [&] {
        Handle list{};
        SInt16 index = -1;
        if (!held.find(&list, &index)) return false;
        ref.partlist = list;
        ref.partindex = index;
        return true;
    };
    PortGuard portguard(GetWindowPort(ref.location.window));
    const Point origin = mainglobals.event.where;
    Point last = origin;
    dragpass pass;
    // A Pascal string: the first byte, 0x0E, is the length of the 14 letters.
    static const UInt8 stilldown[] = "\x0EmouseStillDown";
    while (StillDown()) {
        pass.service();
        // service may have run a movie's callback, so this check comes before the first use of the
        // part.
        if (!stillthere()) return 0;
        const Point now = mouseglobal();
        if (now.h == last.h && now.v == last.v) {
            velevents::pump(1);
            continue;
        }
        last = now;
        Rect before{}, after{};
        calcspot(ref.partlist, ref.partindex, &before);
        // Kept so that the handler's answer can undo this one step.
        const Rect previous = getspot(ref.partlist, ref.partindex).rect;
        // Start plus the whole mouse movement, then fitted into the bounds. A part stopped at an
        // edge waits there until the mouse comes back, and does not drift away from the pointer.
        Rect r = start;
        OffsetRect(&r, SInt16(now.h - origin.h), SInt16(now.v - origin.v));
        if (bounded) r = inside(r, bounds);
        mapspot(ref.partlist, ref.partindex, &r, 0);
        // Once the serial has changed the message is no longer sent, but the drag itself goes on.
        if (message && mainglobals.layerserial == serial) {
            const SInt16 status = spotsend(0, ref.partlist, ref.partindex, stilldown, ref.location.window);
            // A positive status ends the grab and is passed to the caller, with the part left
            // where this pass put it.
            if (status > 0) return status;
            if (!stillthere()) return 0;
            // The handler may have left another port set, and both the mouse position and the
            // drawing depend on this one.
            SetPort(GetWindowPort(ref.location.window));
            // This status refuses the step: the part returns to its place before this pass, while
            // the grab continues.
            if (status == statexittop) mapspot(ref.partlist, ref.partindex, &previous, 0);
        }
        if (SInt16 err = changevir(ref.location.proj, SInt32(ref.partowner))) return err;
        calcspot(ref.partlist, ref.partindex, &after);
        // A refused step or a part held at its edge leaves the two rectangles equal, so nothing is
        // redrawn.
        if ((before.left != after.left || before.top != after.top || before.right != after.right ||
             before.bottom != after.bottom) &&
            spotshown(getspot(ref.partlist, ref.partindex))) {
            const Rect both = unionof(before, after);
            drawedit(&ref.location, &both);
        }
    }
    return 0;
}

} // namespace

// Without words the view moves freely, and "within" alone limits the view. Anything else must name
// a part, which may have a "within" of its own.
SInt16 comgrab(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (atend(a->token)) return grabview(nullptr);
    if (a->token == tkwithin) {
        Rect bounds{};
        SInt32 used = 0;
        if (SInt16 err = getrect(path, a + 1, text, vars, &used, &bounds)) return err;
        // used counts only the rectangle's words, so the 1 steps over "within".
        if (!atend(a[1 + used].token)) return errextrawords;
        return grabview(&bounds);
    }
    return grabpart(path, a, text, vars);
}
