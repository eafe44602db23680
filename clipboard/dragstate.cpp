/*
 * Keeps the record of the one drag under way and puts the application-wide tracking and receive
 * handlers in and out. Installing clears the drag state first, then stores the two handler
 * pointers and registers them for all windows; removal works from those same stored pointers.
 * Clearing resets whatever belongs to a single drag but carries the handler pointers across, so
 * handlers stay removable after any number of drags.
 */
#include "clipboard/dragstate.h"

#include "clipboard/clipboardservices.h"
#include "clipboard/draghandlers.h"
#include "clipboard/draghilite.h"
#include "files/filetypes.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/events.h"
#include "platform/gestalt.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"

dragvars gDrag;

namespace {

void noDragManager() {
    (void)stringtohand(resultstr(resultnodragmanager), mainglobals.result);
    gDrag.tracker = nullptr;
    gDrag.receiver = nullptr;
}

// The keys of the drag under way, for typing its files by their extensions.
void currentdragkeys(DragRef drag, bool* shift, bool* control) {
    const SInt16 keys = dragmodifiers(drag);
    *shift = (keys & shiftKey) != 0;
    *control = (keys & controlKey) != 0;
}

} // namespace

SInt16 dragmodifiers(DragRef drag) {
    SInt16 now = 0, down = 0, up = 0;
    (void)GetDragModifiers(drag, &now, &down, &up);
    return SInt16(now | down | up);
}

int hasDragMgr() {
    SInt32 response = 0;
    // Bit 0 of the response means the Drag Manager is present; an error from Gestalt counts as
    // absent.
    return Gestalt(FOUR_CHAR_CODE("drag"), &response) == noErr && (response & 1) ? 1 : 0;
}

OSErr MyInitDragManager() {
    if (!mainglobals.hasdragmgr) {
        noDragManager();
        return noErr;
    }
    if (!mainglobals.allowdnd) return noErr;
    SetDragKeysProc(currentdragkeys);
    clearDragVars();
    gDrag.tracker = MyDefaultTrackingHandler;
    gDrag.receiver = MyDefaultReceiveHandler;
    if (OSErr err = InstallTrackingHandler(gDrag.tracker, WindowRef(), &mainglobals)) return err;
    return InstallReceiveHandler(gDrag.receiver, WindowRef(), &mainglobals);
}

OSErr MyKillDragManager() {
    if (!mainglobals.hasdragmgr) {
        noDragManager();
        return noErr;
    }
    if (mainglobals.allowdnd) {
        gDrag.tracker = nullptr;
        gDrag.receiver = nullptr;
        return noErr;
    }
    OSErr err = noErr;
    if (gDrag.tracker) {
        // A failed removal keeps the references for a later attempt.
        if ((err = RemoveTrackingHandler(gDrag.tracker, WindowRef()))) return err;
    }
    if (gDrag.receiver) err = RemoveReceiveHandler(gDrag.receiver, WindowRef());
    gDrag.tracker = nullptr;
    gDrag.receiver = nullptr;
    return err;
}

void clearDragVars() {
    // The assignment of a fresh dragvars below would wipe the handler pointers, which
    // MyKillDragManager needs, so they are saved here and put back.
    const auto tracker = gDrag.tracker;
    const auto receiver = gDrag.receiver;
    // Must come before the reset, while gDrag still holds the hilite's window, pixels and box. A
    // missing or empty region passes false.
    restorehilitebits(gDrag.hiliteregion && !EmptyRgn(gDrag.hiliteregion));
    if (gDrag.hiliteregion) DisposeRgn(gDrag.hiliteregion);
    gDrag = dragvars{};
    gDrag.tracker = tracker;
    gDrag.receiver = receiver;
    mainglobals.curdrag = DragRef();
    mainglobals.dropflag3128 = 0;
    mainglobals.dragstate = 0;
    mainglobals.dropping = 0;
}
