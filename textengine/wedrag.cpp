// Drag and drop: the selection leaves as a drag whose flavors are streamed
// when a receiver asks; a drag over a record shows a blinking drop caret;
// a drop inserts the dragged text, moving it when it comes from the same
// record.
#include "foundation/callbacks.h"
#include "platform/drag.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/timemanager.h"
#include "state/mainglobals.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <vector>

namespace {

// Turns a four-character literal into its code at compile time. The array reference of five takes
// exactly four characters and the closing null, so a literal of another length does not compile.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

constexpr FourCharCode ownflavor = tag("WE* ");
// Flavors promised by _WEDrag for a record that is not mono-styled. They are added without data,
// and _WESendFlavor streams one when a receiver asks for it.
constexpr FourCharCode standardflavors[] = {tag("RTF "), tag("TEXT"), tag("styl"), tag("FISH"), tag("WEpf"),
                                            tag("WEru"), tag("WEcf"), tag("WEst"), tag("SOUP")};

// A record whose port is missing or no longer valid falls back to wemeasureport, which tries the
// current port and then a private one.
GrafPtr recordport(WERec* r) { return r->port && IsValidPort(r->port) ? r->port : wemeasureport(r); }

// The drag's pointer in the record's port.
Point localmouse(DragRef drag, WEReference we) {
    Point mouse{0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    // GlobalToLocal converts for the current port, so the record's port has to be set first.
    // GetDragMouse reports in screen coordinates.
    PortGuard guard(recordport(werec(we)));
    GlobalToLocal(&mouse);
    return mouse;
}

SInt32 hitat(Point p, SInt8* edge, WEReference we) { return _WEHitWithIndentation(p, edge, we); }

// A key counts when it was held at the press or at the release of the mouse. The state of the keys
// during the drag is not asked for here, and a failed query reads as not held.
bool modifierdown(DragRef drag, UInt16 bit) {
    SInt16 down = 0, up = 0;
    if (GetDragModifiers(drag, nullptr, &down, &up)) return false;
    return (UInt16(down) | UInt16(up)) & bit;
}

bool inview(Point p, WERec* r) { return r->viewRgn && PtInRgn(p, r->viewRgn); }

void hilitedrop(DragRef drag, bool show, WEReference we) {
    WERec* r = werec(we);
    if (r->hidrHook) weprocas<WEHiliteDropAreaProcPtr>(r->hidrHook)(drag.id, show, we);
    // The record is fetched again after the hook, since a pointer taken before outside code runs
    // may be stale. The flag then remembers what is on screen, so WETrackDrag can tell whether a
    // highlight needs showing or removing.
    r = werec(we);
    if (show) r->flags |= weFDropHilited;
    else r->flags &= ~weFDropHilited;
}

// Handles fetched for one item, disposed together.
struct fetched {
    // The two lists are not parallel in _WEReceiveDragItem: handles[0] is the plain text, and
    // types[i] belongs to handles[i + 1].
    std::vector<FourCharCode> types;
    std::vector<Handle> handles;
    ~fetched() {
        for (Handle h : handles) DisposeHandle(h);
    }
};

// The bytes of a handle, copied out (the record may move blocks meanwhile).
std::vector<UInt8> bytesof(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return std::vector<UInt8>(p, p + n);
}

} // namespace

Boolean _WEIsOptionDrag(DragRef drag) { return modifierdown(drag, 0x0800); }
Boolean _WEIsShiftDrag(DragRef drag) { return modifierdown(drag, 0x0200); }
Boolean _WEIsControlDrag(DragRef drag) { return modifierdown(drag, 0x1000); }
Boolean _WEIsCommandDrag(DragRef drag) { return modifierdown(drag, 0x0100); }

// _WEDrag stores the record's id in the private flavor, and this compares it with the asking
// record. Another record of the same program therefore does not count as the source. A missing
// flavor, an error or an unexpected size also gives false.
Boolean _WEIsOwnDrag(DragRef drag, WEReference we) {
    DragItemRef item;
    if (GetDragItemReferenceNumber(drag, 1, &item)) return false;
    UInt32 sender = 0;
    Size size = sizeof sender;
    if (GetFlavorData(drag, item, ownflavor, &sender, &size, 0) || size != sizeof sender) return false;
    return sender == we.id;
}

// No Trash on the emulated desktop: a drop never lands in one.
Boolean WEDraggedToTrash(DragRef) { return false; }

// Subtracts a copy shrunk by one pixel on each side, which leaves a frame one pixel thick. A 10 by
// 4 rectangle loses its inner 8 by 2 and keeps 24 pixels. On success the caller owns the new
// region; on failure the outline stays null.
OSErr _WEOutlineRgn(RgnHandle region, RgnHandle* outline) {
    *outline = RgnHandle();
    RgnHandle inner = NewRgn();
    RgnHandle out = NewRgn();
    if (!inner || !out) {
        if (inner) DisposeRgn(inner);
        if (out) DisposeRgn(out);
        return memFullErr;
    }
    CopyRgn(region, inner);
    InsetRgn(inner, 1, 1);
    DiffRgn(region, inner, out);
    DisposeRgn(inner);
    *outline = out;
    return noErr;
}

// Gives back a region in screen coordinates and, when it can, a picture of the selection in the
// port's local coordinates. The caller disposes of both. A null image with noErr is a normal
// result, and the drag then goes on without a picture.
OSErr _WEMakeDragImage(GWorldPtr* offscreen, RgnHandle* region, WEReference we) {
    *offscreen = GWorldPtr();
    *region = WEGetHiliteRgn(-1, -1, we);
    if (!*region) return memFullErr;
    WERec* r = werec(we);
    const GrafPtr port = recordport(r);
    PortGuard guard(port);
    Rect bounds;
    GetRegionBounds(*region, &bounds);
    // The sides are multiplied in 64 bits so that a tall selection cannot overflow. An empty area,
    // or one above the limit, gets no image.
    const SInt64 area = SInt64(bounds.right - bounds.left) * SInt64(bounds.bottom - bounds.top);
    if (area > 0 && area <= mainglobals.translucentdraglimit) {
        const SInt16 depth = weallowsobjects(r) ? 16 : 8;
        GWorldPtr world;
        if (NewGWorld(&world, depth, &bounds, CTabHandle(), GDHandle(), 0) == noErr) {
            RGBColor hilite;
            GetHiliteColor(&hilite);
            {
                PortGuard drawing(world);
                HiliteColor(&hilite);
                EraseRect(&bounds);
            }
            // Draw the selection into the image as the screen shows it.
            r = werec(we);
            // The record's port and active flag are borrowed for one WEUpdate, so that the
            // selection is drawn into the image as in an active field. Both must be put back, or
            // later drawing would go to the image's world.
            const GrafPtr saved = r->port;
            const bool wasactive = r->flags & weFActive;
            r->port = world;
            r->flags |= weFActive;
            WEUpdate(*region, we);
            r = werec(we);
            r->port = saved;
            if (!wasactive) r->flags &= ~weFActive;
            *offscreen = world;
        }
    }
    // The local origin turned into screen coordinates is the distance to shift the region. This
    // comes last because the image's bounds and the drawing above use the region in local
    // coordinates.
    Point corner{0, 0};
    LocalToGlobal(&corner);
    OffsetRgn(*region, corner.h, corner.v);
    return noErr;
}

namespace {

// Script text leaving its window goes re-indented by the script indenter
// (callback slot 81: in place, moving the range's ends). False when the
// selection is not such text.
bool sendindented(DragRef drag, DragItemRef item, WEReference we, OSErr* err) {
    const auto indent = procof<callbacks::indentscript>();
    DragAttributes attributes = 0;
    if (!indent ||
        WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), 0, nullptr, nullptr, we) ||
        GetDragAttributes(drag, &attributes) || (attributes & kDragInsideSenderWindow))
        return false;
    WERec* r = werec(we);
    SInt32 start = r->selStart, end = r->selEnd;
    // From the start of a line, the indenter is shown the return before it.
    const bool back = start > 0 && wetext(r)[start - 1] == 13;
    if (back) --start;
    // HandToHand replaces the handle in copy with a duplicate, so the indenter changes the
    // duplicate and the record's text stays as it is.
    Handle copy = r->hText;
    if ((*err = HandToHand(&copy))) return true;
    SInt32 tabsize = 0;
    (void)WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &tabsize, we);  // a record without the setting keeps the default
    indent(copy, &start, &end, SInt16(tabsize));
    // Leaves out the return that was added for the indenter's sake, so the receiver gets no extra
    // blank line in front.
    if (back) ++start;
    const Size length = GetHandleSize(copy);
    // The indenter may have moved the ends and resized the text. Clamping start first and then end
    // from start on keeps the range valid: with a length of 40, ends of 50 and 60 both become 40
    // and nothing is sent.
    start = std::clamp<SInt32>(start, 0, SInt32(length));
    end = std::clamp<SInt32>(end, start, SInt32(length));
    const std::vector<UInt8> bytes(derefread(copy) + start, derefread(copy) + end);
    DisposeHandle(copy);
    *err = SetDragItemFlavorData(drag, item, FOUR_CHAR_CODE("TEXT"), bytes.data(), Size(bytes.size()), 0);
    return true;
}

} // namespace

// Called when a receiver asks for a promised flavor. The item's number is the record's id, as
// _WEDrag set it, which is how the record is found again. The selection is read at this moment and
// not when the drag began, so it must not change in between.
OSErr _WESendFlavor(FlavorType flavor, void*, DragItemRef item, DragRef drag) {
    const WEReference we(item.id);
    WERec* r = werec(we);
    if (!r) return badDragItemErr;
    OSErr indented = noErr;
    if (flavor == tag("TEXT") && sendindented(drag, item, we, &indented)) return indented;
    Handle scratch;
    if (OSErr err = _WEAllocate(0, 2, &scratch)) return err;
    r = werec(we);
    OSErr err = WEStreamRange(r->selStart, r->selEnd, flavor, flavor == tag("SOUP") ? 1 : 0, scratch, we);
    if (!err) {
        const std::vector<UInt8> bytes = bytesof(scratch);
        err = SetDragItemFlavorData(drag, item, flavor, bytes.data(), Size(bytes.size()), 0);
    }
    DisposeHandle(scratch);
    return err;
}

OSErr _WEDrag(Point hitPoint, UInt16 modifiers, UInt32 clickTime, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    PortGuard guard(recordport(r));
    SetThemeCursor(kThemeArrowCursor);
    EventRecord event{mouseDown, 0, clickTime, hitPoint, modifiers};
    // The event needs the point in screen coordinates. If the mouse does not move away from it,
    // 128 goes back, which is not noErr, so the caller can tell that no drag took place.
    LocalToGlobal(&event.where);
    if (!WaitMouseMoved(event.where)) return 128;

    DragRef drag;
    if (OSErr err = NewDrag(&drag)) return err;
    GWorldPtr image;
    RgnHandle region, outline;
    OSErr err = noErr;
    const DragItemRef item(we.id);
    r = werec(we);
    if (wefeature(r, weFMonoStyled)) {
        err = AddDragItemFlavor(drag, item, tag("TEXT"), nullptr, 0, 0);
    } else {
        for (FourCharCode f : standardflavors)
            if (!err) err = AddDragItemFlavor(drag, item, f, nullptr, 0, 0);
    }
    // This flavor carries its four bytes at once instead of a promise, and flavorSenderOnly hides
    // it from other programs. _WEIsOwnDrag reads it back to tell a move from a copy.
    const UInt32 sender = we.id;
    if (!err) err = AddDragItemFlavor(drag, item, ownflavor, &sender, sizeof sender, flavorSenderOnly);
    if (!err) err = SetDragSendProc(drag, &_WESendFlavor, nullptr);
    if (!err) err = _WEMakeDragImage(&image, &region, we);
    if (!err) {
        Rect bounds;
        GetRegionBounds(region, &bounds);
        err = SetDragItemBounds(drag, item, &bounds);
        if (!err && image) SetDragImage(drag, image, region, Point{0, 0}, kDragStandardTranslucency);
    }
    if (!err) err = _WEOutlineRgn(region, &outline);
    r = werec(we);
    // The hook runs when flavors, image and outline are ready, and an error from it stops the drag
    // before tracking begins.
    if (!err && r->ptrkHook) err = weprocas<WEPreTrackDragProcPtr>(r->ptrkHook)(drag.id, we);
    if (!err) {
        // currentDrag is set just while TrackDrag runs and is cleared on success and failure
        // alike.
        werec(we)->currentDrag = drag.id;
        err = TrackDrag(drag, &event, outline);
        WEUpdate(RgnHandle(), we);
        r = werec(we);
        r->currentDrag = 0;
        if (!err && !wefeature(r, weFReadOnly) && WEDraggedToTrash(drag) && !_WEIsOptionDrag(drag)) err = WEDelete(we);
    }
    // Success and errors after NewDrag meet here, so the drag and whatever was made for it are
    // released once. Image, region and outline are tested because an early error leaves them null.
    DisposeDrag(drag);
    if (image) DisposeGWorld(image);
    if (region) DisposeRgn(region);
    if (outline) DisposeRgn(outline);
    return err;
}

// Moves, blinks or removes the drop caret; an offset of -1 means no caret. The same _WEDrawCaret
// call both shows and hides it, so weFDragCaretShown must match the screen, or a caret would be
// left behind. The old caret is taken away before the new one is drawn.
void _WEUpdateDragCaret(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    const UInt32 now = TickCount();
    if (offset == r->dragCaretOffset && offset != -1) {
        // The difference is unsigned, so it stays right when the tick count wraps around to zero.
        if (now - r->caretTime > GetCaretTime()) {
            _WEDrawCaret(offset, 1, false, we);
            r = werec(we);
            r->flags ^= weFDragCaretShown;
            r->caretTime = now;
        }
        return;
    }
    if (r->flags & weFDragCaretShown) _WEDrawCaret(r->dragCaretOffset, 1, false, we);
    r = werec(we);
    if (offset != -1) {
        _WEDrawCaret(offset, 1, false, we);
        r = werec(we);
        r->flags |= weFDragCaretShown;
        r->caretTime = now;
    } else {
        r->flags &= ~weFDragCaretShown;
    }
    r->dragCaretOffset = offset;
}

OSErr WETrackDrag(DragTrackingMessage message, DragRef drag, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    mainglobals.dragstate = message;
    PortGuard guard(recordport(r));
    switch (message) {
    case kDragTrackingEnterWindow: {
        const bool acceptable = WECanAcceptDrag(drag, we);
        r = werec(we);
        // The answer is kept in a flag for the whole stay in the window, so the items are not
        // examined again at each mouse movement.
        if (acceptable) r->flags |= weFDragAcceptable;
        else r->flags &= ~weFDragAcceptable;
        r->clickTime = 0;
        break;
    }
    case kDragTrackingInWindow: {
        if (!(r->flags & weFDragAcceptable)) break;
        DragAttributes attributes = 0;
        GetDragAttributes(drag, &attributes);
        const Point mouse = localmouse(drag, we);
        r = werec(we);
        if (!inview(mouse, r)) {
            if (r->flags & weFDropHilited) hilitedrop(drag, false, we);
            _WEUpdateDragCaret(-1, we);
            r = werec(we);
            // Held outside the view for a while: scroll towards the pointer.
            if (r->clickTime == 0) {
                r->clickTime = TickCount();
            } else if (TickCount() - r->clickTime > 10 && r->clikHook) {
                weprocas<WEClickLoopProcPtr>(r->clikHook)(we);
            }
            SetThemeCursor(kThemeArrowCursor);
            break;
        }
        // The drop area lights up only after the drag has once left the window it came from, so a
        // short move within the same field shows no highlight.
        if (!(r->flags & weFDropHilited) && (attributes & kDragHasLeftSenderWindow)) hilitedrop(drag, true, we);
        r = werec(we);
        if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
        SInt8 edge;
        SInt32 offset = hitat(mouse, &edge, we);
        r = werec(we);
        ThemeCursor cursor = kThemeCopyArrowCursor;
        if (_WEIsOwnDrag(drag, we)) {
            // A selection cannot be dropped into itself, so the caret is taken away there.
            // Elsewhere in its own record the plain arrow announces a move and the copy arrow a
            // copy. The current keys are checked too, because _WEIsOptionDrag knows just the press
            // and the release.
            if (r->selStart != r->selEnd && _WEOffsetInRange(offset, edge, r->selStart, r->selEnd)) offset = -1;
            else if (!(_WEIsOptionDrag(drag) || (GetCurrentKeyModifiers() & 0x0800))) cursor = kThemeArrowCursor;
        }
        SetThemeCursor(cursor);
        _WEUpdateDragCaret(offset, we);
        werec(we)->clickTime = 0;
        break;
    }
    case kDragTrackingLeaveWindow:
        if (r->flags & weFDropHilited) hilitedrop(drag, false, we);
        _WEUpdateDragCaret(-1, we);
        SetThemeCursor(kThemeArrowCursor);
        break;
    default: break;
    }
    return noErr;
}

// With a null handle this only asks whether the flavor is there; otherwise the handle is sized and
// filled. When the drag lacks the flavor, the translation hook may supply it, for the question as
// well as for the data, so both must be answered alike.
OSErr _WEGetFlavor(DragRef drag, DragItemRef item, FlavorType flavor, Handle h, SInt32 offset, WEReference we) {
    OSErr err;
    if (!h) {
        FlavorFlags flags;
        err = GetFlavorFlags(drag, item, flavor, &flags);
    } else {
        Size size = 0;
        err = GetFlavorDataSize(drag, item, flavor, &size);
        if (!err) {
            SetHandleSize(h, size);
            err = MemError();
        }
        // deref comes after SetHandleSize because resizing can move the block.
        if (!err) err = GetFlavorData(drag, item, flavor, deref(h), &size, 0);
    }
    WERec* r = werec(we);
    if (err == badDragFlavorErr && r && r->xdrgHook)
        err = weprocas<WETranslateDragProcPtr>(r->xdrgHook)(drag.id, item.id, flavor, h, offset, we);
    return err;
}

OSErr _WEExtractFlavor(DragRef drag, DragItemRef item, FlavorType flavor, SInt16 options, Handle* h, SInt32 offset,
                       WEReference we) {
    if (OSErr err = _WEAllocate(0, options, h)) return err;
    const OSErr err = _WEGetFlavor(drag, item, flavor, *h, offset, we);
    // On failure the handle is given up here, so a caller owns and disposes of it only when noErr
    // came back.
    if (err) _WEForgetHandle(h);
    return err;
}

// Each item must offer plain or Unicode text, directly or through the translation hook; a single
// item without either refuses the whole drag. Items count from 1. The offset of -1 says that no
// drop place is known yet.
Boolean WECanAcceptDrag(DragRef drag, WEReference we) {
    WERec* r = werec(we);
    if (!r || wefeature(r, weFReadOnly)) return false;
    UInt16 items = 0;
    if (CountDragItems(drag, &items) || items == 0) return false;
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item;
        if (GetDragItemReferenceNumber(drag, i, &item)) return false;
        bool found = false;
        for (FourCharCode flavor : {tag("TEXT"), tag("utxt")}) {
            const OSErr err = _WEGetFlavor(drag, item, flavor, Handle(), -1, we);
            if (err == noErr) {
                found = true;
                break;
            }
            if (err != badDragFlavorErr) return false;
        }
        // No object kinds are registered: an item needs text.
        if (!found) return false;
    }
    return true;
}

OSErr _WEReceiveDragItem(DragRef drag, DragItemRef item, SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    const SInt16 temp = wefeature(r, weFUseTempMem) ? 2 : 0;
    Handle text;
    if (_WEExtractFlavor(drag, item, tag("TEXT"), 2, &text, offset, we) == noErr) {
        fetched f;
        f.handles.push_back(text);
        if (!wefeature(werec(we), weFMonoStyled)) {
            // The table works as a small decision tree: each row names a flavor and the row to go
            // to when it is found or missing. This lets a flavor that was found skip others. A row
            // with flavor 0 ends the walk.
            for (int row = 0; _wePasteLookupTable[row].flavor;) {
                Handle h;
                if (_WEExtractFlavor(drag, item, _wePasteLookupTable[row].flavor, temp, &h, offset, we) == noErr) {
                    f.types.push_back(_wePasteLookupTable[row].flavor);
                    f.handles.push_back(h);
                    row = _wePasteLookupTable[row].found;
                } else {
                    row = _wePasteLookupTable[row].missing;
                }
            }
        }
        // Text of no style that the Unicode text holds whole comes from that.
        Handle unicode;
        if (f.types.empty() && !wefeature(werec(we), weFMonoStyled) &&
            _WEExtractFlavor(drag, item, tag("utxt"), temp, &unicode, offset, we) == noErr) {
            const std::vector<UInt8> bytes = bytesof(unicode);
            DisposeHandle(unicode);
            if (weunicodeneedsruns(bytes.data(), Size(bytes.size())))
                return WEPut(offset, offset, bytes.data(), SInt32(bytes.size()), 0x100, 0x200, 0, nullptr, nullptr, we);
        }
        const std::vector<UInt8> bytes = bytesof(text);
        // The first handle is the plain text, so the flavor handles passed along begin one further
        // on and line up with types. They must live until WEPut returns; the destructor of f
        // disposes of them afterwards.
        return WEPut(offset, offset, bytes.data(), SInt32(bytes.size()), 0xFFF, 0, SInt32(f.types.size()),
                     f.types.data(), f.handles.data() + 1, we);
    }
    Handle unicode;
    OSErr err = _WEExtractFlavor(drag, item, tag("utxt"), temp, &unicode, offset, we);
    if (!err) {
        const std::vector<UInt8> bytes = bytesof(unicode);
        DisposeHandle(unicode);
        return WEPut(offset, offset, bytes.data(), SInt32(bytes.size()), 0x100, 0x200, 0, nullptr, nullptr, we);
    }
    if (err != badDragFlavorErr) return err;
    // No object kinds are registered: nothing else can be taken.
    return badDragFlavorErr;
}

OSErr WEReceiveDrag(DragRef drag, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const recordhold hold(we);  // a new object's handler may delete the field
    PortGuard guard(recordport(r));
    WEStopInlineSession(we);
    r = werec(we);
    // Kept from before the insertion, because the steps below may change the count on their own.
    // The final count is set from this value.
    const UInt32 modCount = r->modCount;
    _WEUpdateDragCaret(-1, we);
    if (!WECanAcceptDrag(drag, we)) return badDragFlavorErr;
    const Point mouse = localmouse(drag, we);
    if (!inview(mouse, werec(we))) return dragNotAcceptedErr;
    SInt8 edge;
    SInt32 offset = hitat(mouse, &edge, we);
    r = werec(we);
    bool move = false, backwards = false;
    SInt32 oldStart = r->selStart, oldEnd = r->selEnd;
    const SInt32 oldLength = r->textLength;
    if (_WEIsOwnDrag(drag, we)) {
        if (oldStart != oldEnd && _WEOffsetInRange(offset, edge, oldStart, oldEnd)) return dragNotAcceptedErr;
        move = !_WEIsOptionDrag(drag);
        // A drop at or before the selection pushes the old text further on. With 10 to 15 selected
        // and dropped at 4, the five new characters move the old ones to 15 to 20, and that is the
        // range to delete.
        backwards = offset <= oldStart;
    }
    r->flags &= ~weFNullStyleValid;
    _WEHiliteRange(r->selStart, r->selEnd, we);
    r = werec(we);
    bool sequence = false;
    // A move saves for undo twice, once for the insertion and once for the deletion. The action
    // joins them so that one undo takes back both.
    if (move && wefeature(r, weFUndo)) {
        if (OSErr err = WEBeginAction(we)) return err;
        sequence = true;
    }
    // Saves the state for undo before anything is inserted. The range is empty at this point, and
    // _WEAdjustUndoRange widens it as the items arrive.
    _WEModify(offset, offset, 0, weAKDrag, weSaveAll, we);
    SInt32 insertStart = offset, insertEnd = offset;
    UInt16 items = 0;
    CountDragItems(drag, &items);
    OSErr err = noErr;
    for (UInt16 i = 1; i <= items && !err; ++i) {
        DragItemRef item;
        err = GetDragItemReferenceNumber(drag, i, &item);
        if (err) break;
        r = werec(we);
        const UInt32 features = r->features;
        const SInt32 before = r->textLength;
        // Undo is off while an item goes in because the saving was done above, and recalculation
        // waits for the redraw at the end. The features are put back before the error is looked
        // at, so a failed item does not leave them changed.
        r->features = (features | (1u << weFInhibitRecal)) & ~(1u << weFUndo);
        err = _WEReceiveDragItem(drag, item, offset, we);
        r = werec(we);
        r->features = features;
        SInt32 n = r->textLength - before;
        if (err) break;
        insertEnd += n;
        if (wefeature(r, weFIntCutAndPaste)) {
            const SInt16 side = _WEIntelligentPaste(offset, insertEnd, we);
            const UInt8 space = ' ';
            if (side < 0) {
                // A space in front shifts the new text by one. For the first item insertStart
                // moves along, which keeps that space out of the final selection.
                err = _WEInsertText(offset, &space, 1, we);
                if (err) break;
                ++insertEnd;
                ++n;
                if (i == 1) ++insertStart;
            } else if (side > 0) {
                err = _WEInsertText(insertEnd, &space, 1, we);
                if (err) break;
                ++n;
            }
        }
        offset += n;
        _WEAdjustUndoRange(n, we);
    }
    SInt32 deletedStart = -1;
    if (!err && move) {
        r = werec(we);
        if (backwards) {
            // The growth is measured from the text length and so includes added spaces, not just
            // the dragged characters.
            const SInt32 growth = r->textLength - oldLength;
            oldStart += growth;
            oldEnd += growth;
        }
        _WEIntelligentCut(&oldStart, &oldEnd, we);
        _WEModify(oldStart, oldEnd, 0, weAKDrag, weSaveAll, we);
        err = _WEDeleteRange(oldStart, oldEnd, we);
        if (!err) {
            deletedStart = oldStart;
            if (!backwards) {
                // After a forward move the deletion lies before the new text and pulls it back.
                // Characters 3 to 6 dropped at 10 first stand at 10 to 13, and after the deletion
                // at 7 to 10. The length comes from the range _WEIntelligentCut may have adjusted.
                insertStart -= oldEnd - oldStart;
                insertEnd -= oldEnd - oldStart;
            }
        }
    }
    r = werec(we);
    if (!err) {
        r->selStart = insertStart;
        r->selEnd = insertEnd;
        r->clickCount = 0;
        // A move is two changes (insertion and deletion), a copy one: undo
        // brings the count back either way.
        r->modCount = modCount + (deletedStart >= 0 ? 2 : 1);
        // Redraws one stretch that covers both changes. In a forward move with the deletion at 3
        // and the new text at 7 to 10, that is 3 to 10.
        if (deletedStart < 0) err = _WERedraw(insertStart, insertEnd, we);
        else if (deletedStart < insertStart) err = _WERedraw(deletedStart, insertEnd, we);
        else err = _WERedraw(insertStart, deletedStart, we);
    } else {
        // Keep what came in laid out; the error stands.
        (void)_WERedraw(0, r->textLength, we);
    }
    // Runs after an error as well, so an action that was begun does not stay open.
    if (sequence) WEEndAction(weAKDrag, we);
    return err;
}
