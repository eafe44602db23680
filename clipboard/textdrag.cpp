/*
 * Drags the selection of the open field out as text or as an embedded object, and shows where
 * dragged text would be inserted. DragText promises flavors without their data and then waits in
 * TrackDrag; MySendTextDataProc produces the bytes when a receiver asks for them. For a possible
 * target, DoInsertCaret turns the mouse position into a text offset, scrolls near the field's
 * edges and blinks the caret. The two sides share gDrag. Because the caret is drawn by inverting
 * pixels, gDrag.caretoffset has to name the caret now on screen, or be -1 when there is none.
 */
#include "clipboard/textdrag.h"

#include "card/cardwindow.h"
#include "card/fieldscrollbar.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragstate.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/spot.h"
#include "script/objtext.h"
#include "state/mainglobals.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <vector>

namespace {

constexpr FlavorType standardflavors[] = {
    FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("styl"), FOUR_CHAR_CODE("FISH"),
    FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("WEru"), FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEst"),
    FOUR_CHAR_CODE("SOUP")};
// A record limited to one style offers plain text alone.
constexpr FlavorType monostyledflavors[] = {FOUR_CHAR_CODE("TEXT")};
constexpr UInt32 scrollingfield = 301;
constexpr SInt16 band = 16;  // the auto-scroll bands along a field's top and bottom

// The one embedded object the selection is, if it is exactly one.
Handle selectedobject(WEReference we) {
    Handle object{};
    if (WEGetSelectedObject(&object, we) != noErr) return Handle();
    return object;
}

// The copy stays valid after the handle moves or is disposed.
std::vector<UInt8> bytesof(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return std::vector<UInt8>(p, p + n);
}

// Everything a text drag holds, given back on every path.
struct dragparts {
    DragRef drag{};
    RgnHandle region{};
    RgnHandle imageregion{};
    GWorldPtr image{};
    // DragText can return with only some of these made, hence the separate tests. The drag goes
    // first, before the image and regions that were handed to it.
    ~dragparts() {
        if (drag) DisposeDrag(drag);
        if (image) DisposeGWorld(image);
        if (region) DisposeRgn(region);
        if (imageregion) DisposeRgn(imageregion);
        clearDragVars();
    }
};

} // namespace

OSErr MySendTextDataProc(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag) {
    // The refcon carries the record's id as a number, not a pointer. It is looked up on each
    // request, so a record that has gone simply yields no data.
    const WEReference we(UInt32(reinterpret_cast<std::uintptr_t>(refcon)));
    if (!werec(we)) return noErr;
    Handle data{};
    if (_WEAllocate(0, 0, &data) != noErr) return noErr;
    SInt32 start = 0, end = 0;
    // The selection is read when the data is asked for, not when the drag began, so it must stay
    // unchanged until then.
    WEGetSelection(&start, &end, we);
    OSErr err = noErr;
    if (const Handle object = selectedobject(we)) {
        FlavorType kind = flavor;
        Handle streamed = data;
        Boolean owned = true;
        err = _WEStreamObject(0, &kind, &streamed, &owned, object);
        // The stream call may answer with another kind than the one asked for; such data is not
        // sent under the promised flavor.
        if (!err && kind == flavor) {
            const std::vector<UInt8> bytes = bytesof(streamed);
            (void)SetDragItemFlavorData(drag, item, flavor, bytes.data(), Size(bytes.size()), 0);
        }
        // The call may have replaced the handle. A replacement is disposed here only if it was
        // handed over, while data itself is disposed once, below.
        if (owned && streamed != data) DisposeHandle(streamed);
    } else {
        err = WEStreamRange(start, end, flavor, flavor == FOUR_CHAR_CODE("SOUP") ? 1 : 0, data, we);
        if (!err) {
            const std::vector<UInt8> bytes = bytesof(data);
            (void)SetDragItemFlavorData(drag, item, flavor, bytes.data(), Size(bytes.size()), 0);
        }
    }
    DisposeHandle(data);
    // Failures leave the flavour without data; the receiver sees that.
    return noErr;
}

// Returns 1 only when TrackDrag ended without error. With a result of 0, moved tells the cases
// apart: false means the mouse never left the spot or no drag applied, true means that a drag was
// begun and did not succeed.
SInt16 DragText(Point where, bool* moved) {
    if (moved) *moved = false;
    EventRecord event = mainglobals.event;
    event.where = where;
    // Without leave to export, the flavors are marked as visible to this application only.
    const FlavorFlags promise = mainglobals.allowdragexport ? FlavorFlags(0) : FlavorFlags(flavorSenderOnly);
    clearDragVars();
    const WEReference we = mainglobals.fieldwe;
    if (!werec(we) || mainglobals.fieldidx < 0 || !mainglobals.fieldspots) return 0;
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    if (start == end) return 0;
    // From here on every return releases what has been made so far and clears the drag state.
    dragparts held;
    held.region = WEGetHiliteRgn(start, end, we);
    // The hit test needs the mouse and the region both in local coordinates, so it comes before
    // the conversion to global ones below.
    if (!held.region || !PtInRgn(event.where, held.region)) return 0;

    const windloc& w = mainglobals.curwind;
    objread& ref = gDrag.dragread;
    ref = objread{};
    ref.kind = objpart;
    ref.location = w;
    ref.partlist = mainglobals.fieldspots;
    ref.partindex = mainglobals.fieldidx;
    // The owner is found by comparing list handles: the card's own part list means the card
    // record, any other list the background record.
    ref.partowner = UInt32(mainglobals.fieldspots == w.cardspots ? w.cardrec : w.backrec);

    // The local origin expressed in global coordinates is the distance to move the region. If it
    // lies at h 40, v 100, the region moves 40 right and 100 down, as TrackDrag expects global
    // coordinates.
    Point corner{0, 0};
    LocalToGlobal(&corner);
    OffsetRgn(held.region, corner.h, corner.v);
    LocalToGlobal(&event.where);
    if (!WaitMouseMoved(event.where)) return 0;
    if (moved) *moved = true;

    if (NewDrag(&held.drag) != noErr) return 0;
    const DragItemRef item(1);
    std::vector<FlavorType> flavors;
    if (const Handle object = selectedobject(we)) {
        flavors.push_back(WEGetObjectType(object));
    } else if (wefeature(werec(we), weFMonoStyled)) {
        flavors.assign(std::begin(monostyledflavors), std::end(monostyledflavors));
    } else {
        flavors.assign(std::begin(standardflavors), std::end(standardflavors));
    }
    // Null data of size 0 makes each flavor a promise, to be kept by the send procedure installed
    // next.
    for (FlavorType f : flavors)
        if (AddDragItemFlavor(held.drag, item, f, nullptr, 0, promise) != noErr) return 0;
    if (SetDragSendProc(held.drag, &MySendTextDataProc, reinterpret_cast<void*>(std::uintptr_t(we.id))) != noErr)
        return 0;
    gDrag.sourcerec = we.id;
    Rect bounds;
    GetRegionBounds(held.region, &bounds);
    (void)SetDragItemBounds(held.drag, item, &bounds);
    if (_WEMakeDragImage(&held.image, &held.imageregion, we) != noErr) return 0;
    if (held.image) (void)SetDragImage(held.drag, held.image, held.imageregion, Point{0, 0}, kDragStandardTranslucency);

    Handle name = NewHandle(0);
    if (name) buildspotid(&ref, 9002, name);
    // The handle from the previous drag is released before it is replaced. After this drag the new
    // one is only emptied, and stays allocated until the next.
    if (mainglobals.dragobject) DisposeHandle(mainglobals.dragobject);
    mainglobals.dragobject = name;
    // Does not return until the drag is over; requests for the promised data are served while it
    // runs.
    const OSErr err = TrackDrag(held.drag, &event, held.region);
    if (mainglobals.dragobject) SetHandleSize(mainglobals.dragobject, 0);
    // A drop on the Trash would delete the selection; the desktop has none,
    // so every taken drop ends here.
    return err == noErr ? 1 : 0;
}

// Drawing twice at the same offset restores the pixels, so this one routine both shows and erases
// the caret. The text, scroll and port must be the same for both calls.
void weDrawCaret(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || offset < 0) return;
    // Over a card window the caret goes into its port in card coordinates.
    GrafPtr port = r->port && IsValidPort(r->port) ? r->port : GrafPtr();
    if (gDrag.dragwindow) port = GetWindowPort(gDrag.dragwindow);
    if (!port) GetPort(&port);
    PortGuard guard(port);
    Rect bounds;
    GetPortBounds(port, &bounds);
    if (gDrag.dragwindow) {
        const windloc& w = gDrag.targetdesk;
        // Moves the port's origin to the scroll position, so that card coordinates can be used
        // directly. The origin read into bounds beforehand is put back at the end.
        SetOrigin(SInt16(w.hscroll ? GetControl32BitValue(w.hscroll) : 0),
                  SInt16(w.vscroll ? GetControl32BitValue(w.vscroll) : 0));
    }
    LongPoint at;
    SInt16 lineheight = 0;
    WEGetPoint(offset, 1, &at, &lineheight, we);
    // The point of the offset already lies on the empty last line after a
    // closing return; the caret is the height of the line it stands on.
    SInt32 h = lineheight;
    // When no height came back with the point, the height of the offset's line is used.
    if (h <= 0) {
        const SInt32 line = WEOffsetToLine(offset, we);
        h = WEGetHeight(line, line + 1, we);
    }
    // QuickDraw coordinates have 16 bits, so the long values are clamped before they are narrowed;
    // in a long text they would otherwise wrap round.
    const SInt16 x = SInt16(std::clamp<SInt32>(at.h, -32000, 32000));
    const SInt16 bottom = SInt16(std::clamp<SInt32>(at.v + h, -32000, 32000));
    LongRect view;
    WEGetViewRect(&view, we);
    const Rect viewrect{SInt16(view.top), SInt16(view.left), SInt16(view.bottom), SInt16(view.right)};
    PenNormal();
    PenMode(patXor);
    ScopedRgn saved;
    GetClip(saved);
    ClipRect(&viewrect);
    // The pen starts at the lowest pixel and goes up. With the point at h 50, v 100 and a height
    // of 12, it runs from (49, 111) to (49, 100), which is 12 pixels.
    MoveTo(SInt16(x - 1), SInt16(bottom - 1));
    Line(0, SInt16(1 - h));
    SetClip(saved);
    PenNormal();
    if (gDrag.dragwindow) SetOrigin(bounds.left, bounds.top);
    QDFlushPortBuffer(port, RgnHandle());
}

// Without a record nothing is drawn, but the offset is still reset to -1.
void erasedropcaret(WEReference we) {
    if (gDrag.caretoffset != -1 && we) weDrawCaret(gDrag.caretoffset, we);
    gDrag.caretoffset = -1;
}

namespace {

// The scroll asked of a scrolling field by the mouse in one of its edge
// bands: negative up, positive down, 0 none.
SInt32 autoscrollstep(const spot& part, Point mouse, WEReference we) {
    const Rect& r = part.rect;
    if (mouse.h < r.left || mouse.h >= r.right) return 0;
    const SInt32 scroll = getfieldscroll(&part);
    // The nearer the edge, the faster the scroll: on the top row the step is -16, fifteen rows
    // lower it is -1. At scroll 0 there is nothing above to show.
    if (mouse.v >= r.top && mouse.v < r.top + band && scroll > 0) {
        const SInt32 d = mouse.v - r.top;
        return d < 17 ? -(band - std::max<SInt32>(d, 0)) : 0;
    }
    if (mouse.v >= r.bottom - band && mouse.v < r.bottom) {
        LongRect dest, view;
        WEGetDestRect(&dest, we);
        WEGetViewRect(&view, we);
        // Stops at the end of the text: with 300 of text, a view of 100 and a scroll of 200, the
        // last line is already in view.
        if (dest.bottom - dest.top <= view.bottom - view.top + scroll) return 0;
        // On the lowest row d is 1 and the step 15; sixteen rows above the bottom edge d is 16 and
        // the step 0.
        const SInt32 d = r.bottom - mouse.v;
        return d <= 0 ? band : band - std::min<SInt32>(d, band);
    }
    return 0;
}

void autoscroll(Handle list, SInt16 index, Point mouse, WEReference we) {
    spot part = getspot(list, index);
    if (part.style != scrollingfield) return;
    const SInt32 step = autoscrollstep(part, mouse, we);
    if (!step) return;
    // The caret and the band go first: the redrawn text would leave parts of
    // them behind, and the band's saved pixels would bring old text back.
    erasedropcaret(we);
    const bool banded = gDrag.hiliteregion && !EmptyRgn(gDrag.hiliteregion);
    if (banded) myHideDragHilite();
    const SInt32 was = getfieldscroll(&part);
    // Keeps the scroll from going negative: from 5, a step of -16 gives 0.
    const SInt32 value = std::max<SInt32>(0, was + step);
    wesetscroll(&part, value);
    keepfieldscroll(gDrag.dragwindow, list, index, value, was);
    const WindowRef window = gDrag.dragwindow;
    if (!window) return;
    PortGuard guard(GetWindowPort(window));
    updatewescrollbar(list, index, nullptr, nullptr, nullptr, we);
    windloc location = gDrag.targetdesk;
    // The entry is read again after the new scroll has been stored, so that drawing does not work
    // from the earlier copy.
    part = getspot(list, index);
    drawedit(&location, &part.rect);
    if (banded) HiliteDragField(mainglobals.curdrag, part);
}

// The insertion offset under the mouse, or -1 outside the text's room.
SInt32 offsetunder(Point mouse, WEReference we) {
    LongRect dest, view;
    WEGetDestRect(&dest, we);
    WEGetViewRect(&view, we);
    auto inside = [&](const LongRect& r) {
        return mouse.v >= r.top && mouse.v < r.bottom && mouse.h >= r.left && mouse.h < r.right;
    };
    const SInt32 length = WEGetTextLength(we);
    // dest spans the whole text and view its visible part; the mouse must be in both for an offset
    // to be looked up.
    if (inside(dest) && inside(view)) {
        const LongPoint at{mouse.v, mouse.h};
        SInt8 edge = 0;
        SInt32 offset = WEGetOffset(&at, &edge, we);
        // After a return (13) the offset really belongs to the next line, so it is left alone.
        if (length > 0 && offset > 0 && WEGetChar(offset - 1, we) != 13) {
            SInt32 linestart = 0, lineend = 0;
            WEGetLineRange(WEOffsetToLine(offset, we), &linestart, &lineend, we);
            // A soft line break: the offset that starts the next line is
            // taken for the end of the line the mouse is on.
            if (offset == linestart && offset < length) {
                LongPoint before;
                SInt16 height = 0;
                WEGetPoint(offset - 1, 1, &before, &height, we);
                // If the next line starts at 20 and the mouse is to the right of offset 19, the
                // answer is 19, which keeps the caret on the mouse's line. At the left end of the
                // next line the test fails and 20 stands.
                if (mouse.h > before.h) --offset;
            }
        }
        return offset;
    }
    // Below the last line but still within the view, a drop goes to the end of the text.
    if (mouse.v >= dest.bottom && mouse.v < view.bottom && mouse.h >= view.left && mouse.h < view.right)
        return length;
    return -1;
}

} // namespace

// Has to be called repeatedly while the mouse is over the text, even at rest, because both the
// blinking and the scrolling advance only here.
void DoInsertCaret(Point point, Handle list, SInt16 index, WEReference we) {
    if (!werec(we)) return;
    const UInt32 now = TickCount();
    // Scrolling comes first, so that the offset is looked up in the text as it now stands. It may
    // also have erased the caret and set caretoffset to -1.
    if (list && index >= 0 && index < spotcount(list)) autoscroll(list, index, point, we);
    const SInt32 offset = offsetunder(point, we);
    if (offset < 0) {
        gDrag.insertposition = -1;
        if (gDrag.lastoffset != -1) {
            gDrag.caretshow = true;
            gDrag.lastoffset = -1;
            gDrag.carettime = now;
        }
    } else {
        gDrag.insertposition = offset;
        // A new offset shows the caret at once and restarts the blink time, so it does not vanish
        // while the mouse moves.
        if (offset != gDrag.lastoffset) {
            gDrag.caretshow = true;
            gDrag.carettime = now;
        }
        gDrag.lastoffset = offset;
    }
    if (now - gDrag.carettime > GetCaretTime()) {
        gDrag.caretshow = !gDrag.caretshow;
        gDrag.carettime = now;
    }
    const SInt32 wanted = gDrag.caretshow ? gDrag.insertposition : -1;
    // Drawing the same caret again would erase it, so nothing is done when the screen is already
    // right.
    if (wanted == gDrag.caretoffset) return;
    // Going from 12 to 15, the first call erases the caret at 12 and the second shows it at 15;
    // only then is 15 recorded.
    if (gDrag.caretoffset != -1) weDrawCaret(gDrag.caretoffset, we);
    if (wanted != -1) weDrawCaret(wanted, we);
    gDrag.caretoffset = wanted;
}
