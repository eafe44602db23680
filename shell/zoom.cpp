// Zooming card windows between the size the user gave them and the largest
// the screen, the buffer, the background and "maximumSize" allow, with the
// card asked first; collapsing and expanding reported to the card.
#include "shell/windowmotion.h"

#include "card/cardwindow.h"
#include "card/sequence.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "platform/controls.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/handlers.h"
#include "shell/windowactions.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"

#include <algorithm>

namespace {

// Keeps the top-left; the height and width at most those of the limits (bottom, right).
void limitsize(Rect* r, int height, int width) {
    r->bottom = SInt16(std::min<int>(r->bottom, r->top + height));
    r->right = SInt16(std::min<int>(r->right, r->left + width));
}

// The zoom's rectangle within the global maximum and, for a limited window,
// the background plus its visible bars (the horizontal bar adds to the
// height, the vertical bar to the width).
void limitzoom(const windloc& w, Rect* z) {
    limitsize(z, mainglobals.growlimit.bottom, mainglobals.growlimit.right);
    if (!windowslimited(w)) return;
    const Point back = backgroundsize(w);
    limitsize(z, back.v + (barshown(w.hscroll) ? sbar() : 0), back.h + (barshown(w.vscroll) ? sbar() : 0));
}

// The card's answer to "zoomWindow": true when a handler cancelled the zoom.
bool cancelled(WindowRef window, const char* message) {
    if (!windowkind(window, classcardormessage)) return false;
    return cardsend(reinterpret_cast<ConstStr255Param>(message), 0, window) == statexittop;
}

// Whether zooming in to the user state would leave the window as large as
// it stands: the user state has the size of the standard state, or of the
// window's bounds, which stand in the standard state (the system allows them
// a few pixels from it) and are the user state of a window never given
// another size.
bool neverresized(WindowRef window, const Rect& user, const Rect& standard) {
    Rect current;
    windtorect(window, &current);
    auto samesize = [&](const Rect& r) {
        return user.right - user.left == r.right - r.left && user.bottom - user.top == r.bottom - r.top;
    };
    return samesize(standard) || samesize(current);
}

void invalidateport(WindowRef window) {
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    InvalWindowRect(window, &bounds);
}

// Moves the window to z and lets it take its new size.
void zoomto(WindowRef window, Rect* z) {
    rectowind(z, window);
    if (windowslimited(mainglobals.curwind)) {
        correctscroll(mainglobals.curwind, false);
        putwind(window, &mainglobals.curwind);
    } else if (window == mainglobals.msgwind) {
        runmess(actionmoved, 1);
    } else {
        runedit(actionmoved, 1, window);
        getwind(window, &mainglobals.curwind);
    }
}

void redrawzoomed(WindowRef window, ControlRef hbar, ControlRef vbar, bool showh, bool showv) {
    minidrawedit(&mainglobals.curwind, nullptr);
    movebars(window, hbar, vbar, showh ? 1 : 0, showv ? 1 : 0);
}

} // namespace

void CalculateZoomOutRect(WindowRef window, Rect* rect) {
    *rect = Rect{};
    if (!IsValidWindowPtr(window)) return;
    Rect widths{};
    GetWindowStructureWidths(window, &widths);
    GDHandle device;
    Rect devicerect;
    if (GetWindowGreatestAreaDevice(window, kWindowGlobalPortRgn, &device, &devicerect) != noErr) return;
    Rect r;
    GetAvailableWindowPositioningBounds(device, &r);
    limitrect(&r);
    // The frame fits within the usable area: the title bar's height above,
    // the bottom frame's below, the side frames' at the sides (frames of odd
    // widths lose no pixel to halving).
    r.top = SInt16(r.top + widths.top), r.left = SInt16(r.left + widths.left);
    r.bottom = SInt16(r.bottom - widths.bottom), r.right = SInt16(r.right - widths.right);
    windloc w{};
    Point most;
    if (getwind(window, &w) && windowsizeproperty(w, reinterpret_cast<ConstStr255Param>("\013maximumSize"), &most)) {
        r.right = SInt16(std::min<int>(r.right, r.left + most.h));
        r.bottom = SInt16(std::min<int>(r.bottom, r.top + most.v));
    }
    *rect = r;
}

void doCustomZoom(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    windloc& w = mainglobals.curwind;
    const ControlRef hbar = w.hscroll, vbar = w.vscroll;
    const bool showh = barshown(hbar), showv = barshown(vbar);
    GrafPtr saved;
    GetPort(&saved);
    if (!IsWindowInStandardState(window, nullptr, nullptr)) {
        Rect z;
        CalculateZoomOutRect(window, &z);
        limitzoom(w, &z);
        if (cancelled(window, "\022zoomWindow zoomout")) return;
        invalidateport(window);
        // The size to come back to.
        Rect current;
        windtorect(window, &current);
        SetWindowUserState(window, &current);
        SetPortWindowPort(window);
        lockscreen();
        zoomto(window, &z);
        invalidateport(window);
        SetWindowStandardState(window, &z);
        if (IsMetalWindow(window)) {
            Rect bounds;
            GetWindowPortBounds(window, &bounds);
            myEraseRect(&bounds, &w);
            clipup();
        }
        redrawzoomed(window, hbar, vbar, showh, showv);
        unlockscreen();
    } else {
        Rect standard, user;
        GetWindowStandardState(window, &standard);
        GetWindowUserState(window, &user);
        Point least;
        if (neverresized(window, user, standard) &&
            windowsizeproperty(w, reinterpret_cast<ConstStr255Param>("\013minimumSize"), &least)) {
            setrectsize(&user, least.h, least.v);
            SetWindowUserState(window, &user);
        }
        Rect z = user;
        limitzoom(w, &z);
        if (cancelled(window, "\021zoomWindow zoomin")) return;
        invalidateport(window);
        SetPortWindowPort(window);
        lockscreen();
        zoomto(window, &z);
        SetWindowUserState(window, &z);
        redrawzoomed(window, hbar, vbar, showh, showv);
        unlockscreen();
    }
    if (IsValidWindowPtr(window)) EconomyFlush(GetWindowPort(window), RgnHandle());
    SetPort(saved);
}

void movebars(WindowRef window, ControlRef hbar, ControlRef vbar, SInt16 showh, SInt16 showv) {
    if (!IsValidWindowPtr(window)) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    // The visible card area in card coordinates.
    Rect r;
    windtorect(window, &r);
    OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
    const SInt16 h0 = SInt16(hbar ? GetControl32BitValue(hbar) : 0), v0 = SInt16(vbar ? GetControl32BitValue(vbar) : 0);
    OffsetRect(&r, h0, v0);
    const SInt16 width = SInt16(r.right - r.left), height = SInt16(r.bottom - r.top);
    // The bars follow the scrolled card; they are kept in window coordinates
    // (origin 0,0), so the card places are taken back by the scroll.
    if (vbar) {
        MoveControl(vbar, SInt16(r.right - sbar() - h0), SInt16(r.top - 1 - v0));
        SizeControl(vbar, 16, SInt16(height - 13));
    }
    if (hbar) {
        MoveControl(hbar, SInt16(r.left - 1 - h0), SInt16(r.bottom - sbar() - v0));
        SizeControl(hbar, SInt16(width - 13), 16);
    }
    ClipRect(&r);
    SetPort(saved);
    auto viewsizes = [&] {
        if (vbar) SetControlViewSize(vbar, height - 12);
        if (hbar) SetControlViewSize(hbar, width - 12);
    };
    viewsizes();
    if (showv && vbar) ShowControl(vbar);
    if (showh && hbar) ShowControl(hbar);
    if (windowkind(window, classcardormessage))
        (void)cardsend(reinterpret_cast<ConstStr255Param>("\014resizeWindow"), 0, window);  // a notification: its handler's errors were shown
    if (!IsValidWindowPtr(window)) return;
    // A handler may have hidden a bar that was asked for.
    viewsizes();
    if (showv && vbar && IsValidControlHandle(vbar) && !IsControlVisible(vbar)) ShowControl(vbar);
    if (showh && hbar && IsValidControlHandle(hbar) && !IsControlVisible(hbar)) ShowControl(hbar);
}

OSStatus PeditRTHandleWindowMenuZooms(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    const WindowRef window = eventwindow(event);
    windloc w{};
    if (getwind(window, &w)) {
        mainglobals.curwind = w;
        doCustomZoom(window);
    }
    exitCarbonEvent();
    return noErr;
}

OSStatus PappRTExpandCollapseWindowProc(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    const WindowRef window = eventwindow(event);
    OSStatus answer = eventNotHandledErr;
    windloc w{};
    if (getwind(window, &w)) {
        const bool collapsed = GetEventKind(event) == kEventWindowCollapsed;
        (void)cardsend(reinterpret_cast<ConstStr255Param>(collapsed ? "\016collapseWindow" : "\014expandWindow"), 0, window);  // a notification: its handler's errors were shown
        answer = noErr;
    }
    exitCarbonEvent();
    return answer;
}

OSStatus PeditRTRedrawScrollbarsAfterExpand(EventHandlerCallRef call, EventRef event, void* userdata) {
    enterCarbonEvent(call, event, userdata);
    const WindowRef window = eventwindow(event);
    windloc w{};
    if (getwind(window, &w)) drawbars(window, w);
    exitCarbonEvent();
    return noErr;
}
