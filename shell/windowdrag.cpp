// Dragging windows by their title bars: a card window moves only when its
// record is draggable, and hears "dragWindow" only when it really moved.
#include "shell/windowmotion.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "externals/externalservices.h"
#include "media/mediaservices.h"
#include "platform/events.h"
#include "script/path.h"
#include "shell/handlers.h"
#include "shell/layering.h"
#include "shell/windowactions.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/windowlist.h"

namespace {

// Brings a window forward without dragging it: the open field and the
// painting or text editing of the card are put away.
void bringforward(WindowRef window) {
    selectwindow(window);
    (void)putdownfield();  // the window comes forward whatever a handler answers; errors were shown
    (void)putdownmodes();  // as above
}

} // namespace

void HandleDragClick(WindowRef window) {
    EventRecord event = mainglobals.event;
    if (sendxrtnevent(window, hookdrag, &event)) return;
    if (windowkind(window, classexternal) || windowkind(window, classdisplay)) {
        mydragwindow(window, 0);
        return;
    }
    if (window == mainglobals.msgwind) {
        mydragwindow(window, 0);
        runmess(actionmoved, 0);
        return;
    }
    windloc w{};
    const SInt16 refuse = getwind(window, &w) && (windowrecord(w).flags & winddraggable) ? 0 : 1;
    const SInt16 moved = mydragwindow(window, refuse);
    runedit(actionmoved, 0, window);
    if (moved) (void)cardsend(reinterpret_cast<ConstStr255Param>("\012dragWindow"), 0, window);  // a notification: its handler's errors were shown
}

SInt16 mydragwindow(WindowRef window, SInt16 refuse) {
    if (!IsValidWindowPtr(window)) return 0;
    if (!(mainglobals.event.modifiers & cmdKey)) {
        if (window == mainglobals.msgwind) {
            if (FrontWindow() != window) {
                bringforward(window);
                return 0;
            }
        } else {
            WindowRef firstdoc, lastdoc, firstfloat, lastfloat;
            locatewindows(&firstdoc, &lastdoc, &firstfloat, &lastfloat);
            if (window != firstdoc && window != firstfloat) {
                if (!windowkind(window, classfloating)) {
                    bringforward(window);
                    return 0;
                }
                selectwindow(window);
            }
        }
    }
    return lowdrag(window, mainglobals.event.where, refuse);
}

SInt16 lowdrag(WindowRef window, Point start, SInt16 refuse) {
    if (refuse || !IsValidWindowPtr(window)) return 0;
    if (!StillDown()) return 0;
    EventHandlerRef handler = 0;
    windloc w{};
    if (getwind(window, &w)) {
        EventTypeSpec changing{kEventClassWindow, kEventWindowBoundsChanging};
        InstallWindowEventHandler(window, NewEventHandlerUPP(PeditRTRedrawForDrag), 1, &changing, nullptr, &handler);
    }
    Rect before{}, after{};
    GetWindowBounds(window, kWindowContentRgn, &before);
    // The desktop keeps the title bar below the menu bar by itself.
    const Rect anywhere{-32767, -32767, 32767, 32767};
    DragWindow(window, start, &anywhere);
    if (IsValidWindowPtr(window)) GetWindowBounds(window, kWindowContentRgn, &after);
    if (handler) RemoveEventHandler(handler);
    return before == after || !IsValidWindowPtr(window) ? 0 : 1;
}

OSStatus PeditRTRedrawForDrag(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    const windloc saved = mainglobals.curwind;
    const WindowRef window = eventwindow(event);
    windloc w{};
    if (getwind(window, &w)) {
        mainglobals.curwind = w;
        EventRecord current = mainglobals.event;
        checkmovies(&current);
    }
    mainglobals.curwind = saved;
    exitCarbonEvent();
    return eventNotHandledErr;
}
