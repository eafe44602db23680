/*
 * Keeps the player's windows in layers and makes their highlight, active controls and keyboard
 * focus follow the order. The platform's window list, walked front to back, is the source of
 * order, while getwind supplies the player's own record of a window. selectwindow changes the
 * order and then calls hilitewindows, which decides which windows are on and passes card windows
 * and the message box to hiliteone. Drawing is held between lockscreen and unlockscreen, so each
 * path that locks must also unlock. The remaining functions show or hide palettes and windows, and
 * repaint other windows for a dialog that runs its own loop.
 */
#include "shell/layering.h"

#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "files/dialogs.h"
#include "foundation/flush.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/textedit.h"
#include "render/controls.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"

#include <vector>

namespace {

// A modeless dialog of the dialog function keeps this kind in its 'ZIZi' 'kind' property.
constexpr SInt16 classmodeless = 120;

// Answers 0 for a null window, which the class tests below match with none of their classes.
WindowClass classof(WindowRef window) {
    WindowClass c = 0;
    if (window) GetWindowClass(window, &c);
    return c;
}

bool issheet(WindowRef window) {
    const WindowClass c = classof(window);
    return c == kSheetWindowClass || c == kSheetAlertWindowClass;
}

bool ismodalclass(WindowRef window) {
    const WindowClass c = classof(window);
    return c == kModalWindowClass || c == kMovableModalWindowClass;
}

// The validity test must come before the visibility test, so that a stale reference is not passed
// on to it.
bool visible(WindowRef window) { return window && IsValidWindowPtr(window) && IsWindowVisible(window); }

WindowRef firstofkind(SInt16 classcode, bool mustbevisible) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (windowkind(w, classcode) && (!mustbevisible || IsWindowVisible(w))) return w;
    return 0;
}

// Selecting the window the platform's way, unless a modal window of the
// player keeps the front while modal windows are allowed.
void selectunlessmodal(WindowRef window) {
    // With no non-floating window there is nothing to compare against, and the window is not
    // selected.
    WindowRef active = FrontNonFloatingWindow();
    if (!active) return;
    if (mainglobals.allowmodal && ismodalclass(active) && !windowkind(active, classfloating)) return;
    SelectWindow(window);
}

// The root control of a window, activated or deactivated with the port clipped to its bounds.
void activateroot(WindowRef window, bool on, bool select) {
    ControlRef root = 0;
    // Returns before the port is saved, so there is nothing to restore on this path.
    if (GetRootControl(window, &root) != noErr || !IsValidControlHandle(root)) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    ClipRect(&bounds);
    if (on) {
        if (select) selectunlessmodal(window);
        ActivateControl(root);
    } else {
        DeactivateControl(root);
    }
    SetPort(saved);
}

void hilitesheet(const windloc& w, bool on) {
    // Bit 0 of the flags must be set before the window's reference constant may be read as the
    // window of its sheet.
    if (!(w.flags & 1)) return;
    WindowRef sheet = WindowRef(UInt32(GetWRefCon(w.window)));
    if (!IsValidWindowPtr(sheet)) return;
    // Passing false for select leaves the window order alone. Turning a sheet off changes its
    // highlight but not its root control.
    if (on) activateroot(sheet, true, false);
    HiliteWindow(sheet, on);
}

} // namespace

// Four passes in order of preference, so a visible palette card wins over a hidden document card.
WindowRef topwindow() {
    if (WindowRef w = firstofkind(classdocumentcard, true)) return w;
    if (WindowRef w = firstofkind(classpalettecard, true)) return w;
    if (WindowRef w = firstofkind(classdocumentcard, false)) return w;
    return firstofkind(classpalettecard, false);
}

// All four pointers are written at once and must not be null. The first of a layer is set once,
// while the last is overwritten at each match; a layer with a single window gives the same window
// for both.
void locatewindows(WindowRef* firstdoc, WindowRef* lastdoc, WindowRef* firstfloat, WindowRef* lastfloat) {
    *firstdoc = *lastdoc = *firstfloat = *lastfloat = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (!windowkind(w, classcardormessage)) continue;
        if (windowkind(w, classdocumentlayer)) {
            if (!*firstdoc) *firstdoc = w;
            *lastdoc = w;
        }
        if (windowkind(w, classfloating)) {
            if (!*firstfloat) *firstfloat = w;
            *lastfloat = w;
        }
    }
}

void sendbehind(WindowRef window, WindowRef behind) {
    if (!IsValidWindowPtr(window)) return;
    // Already in place, so the move is skipped. A null behind has no such shortcut and always goes
    // to the platform.
    if (behind && GetNextWindow(behind) == window) return;
    // The desktop keeps every window's pixels: what the move uncovers shows at once.
    SendBehind(window, behind);
}

void orderwindows() {
    WindowRef front = FrontWindow();
    if (!front) return;
    // A modal window in front keeps its place: the whole reordering is skipped while modal windows
    // are allowed.
    if (mainglobals.allowmodal && ismodalclass(front) && !windowkind(front, classfloating)) return;
    WindowRef anchor = 0;
    WindowRef box = mainglobals.msgwind;
    if (visible(box)) {
        if (front != box) BringToFront(box);
        anchor = box;
    } else {
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w) && windowkind(w, classfloating) && !issheet(w)) {
                anchor = w;
                break;
            }
        if (anchor) {
            if (FrontWindow() != anchor) BringToFront(anchor);
        } else {
            anchor = front;
        }
    }
    // The floating windows behind the anchor join it, in their order.
    std::vector<WindowRef> later;
    // The windows are collected first and moved afterwards, because moving them during the walk
    // would change the list being walked.
    bool past = false;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (w == anchor) {
            past = true;
            continue;
        }
        if (past && IsWindowVisible(w) && windowkind(w, classfloating) && !issheet(w)) later.push_back(w);
    }
    for (WindowRef w : later) {
        // Each window goes behind the one before it. With the list A, D, F1, F2, where A is the
        // anchor and D a document, F1 goes behind A and F2 behind F1, giving A, F1, F2, D.
        sendbehind(w, anchor);
        anchor = w;
    }
    SetUserFocusWindow(anchor);
}

void selectwindow(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    WindowRef box = mainglobals.msgwind;
    // Window classes are compared as numbers: the message box is not brought forward when its
    // class number is higher than the front window's.
    if (window == box && classof(window) > classof(FrontWindow())) return;
    WindowRef firstdoc, lastdoc, firstfloat, lastfloat;
    locatewindows(&firstdoc, &lastdoc, &firstfloat, &lastfloat);
    // Without floating windows the visible message box stands in as the last one, so a document
    // window takes the first branch below.
    if (!lastfloat && visible(box)) lastfloat = box;
    if (window != box) {
        if (windowkind(window, classdocumentlayer) && lastfloat) {
            SelectWindow(window);
            hilitewindows();
            topwindow();
            return;
        }
        if (!windowkind(window, classdocumentlayer) && visible(box)) {
            // A window outside the document layer goes directly behind the visible message box,
            // which therefore stays above it.
            sendbehind(window, box);
            hilitewindows();
            topwindow();
            return;
        }
    }
    if (FrontWindow() != window) SelectWindow(window);
    hilitewindows();
    topwindow();
}

void hilitewindows() {
    // While this flag is set, highlights, palette and focus are all left untouched.
    if (mainglobals.windstyled) return;
    lockscreen();
    GrafPtr saved;
    GetPort(&saved);
    WindowRef front = FrontWindow();
    if (front && windowkind(front, classforeign)) {
        const WindowClass c = classof(front);
        // A foreign window in front, unless it is a sheet, utility or floating window, turns every
        // visible player window off. This path leaves early, so it restores the port and unlocks
        // by itself.
        if (c != kSheetWindowClass && c != kSheetAlertWindowClass && c != kUtilityWindowClass &&
            c != kFloatingWindowClass) {
            for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
                if (IsWindowVisible(w) && windowkind(w, classplayer)) hiliteone(w, 0);
            SetPort(saved);
            unlockscreen();
            return;
        }
    }
    // With palette P, then documents A and B, P and A come on and B goes off, because only the
    // first document counts. A modeless dialog met first takes the document's place and also
    // clears floating, so palettes behind it go off.
    bool founddoc = false, floating = true;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (issheet(w) || !windowkind(w, classplayer) || !IsWindowVisible(w)) continue;
        if (w == mainglobals.msgwind) {
            hiliteone(w, 1);
        } else if (!founddoc && windowkind(w, classmodeless)) {
            founddoc = true;
            floating = false;
            HiliteWindow(w, true);
        } else if (!founddoc && windowkind(w, classdocumentlayer)) {
            founddoc = true;
            if (windowkind(w, classcardormessage)) hiliteone(w, 1);
            else HiliteWindow(w, true);
        } else {
            const bool on = windowkind(w, classfloating) && floating;
            if (windowkind(w, classcardormessage)) hiliteone(w, on ? 1 : 0);
            else HiliteWindow(w, on);
        }
    }
    SetPort(saved);
    buildpalette();
    // The focus: the first window of the player from the front non-floating one on.
    WindowRef focus = 0;
    WindowRef start = FrontNonFloatingWindow();
    if (!start) {
        focus = FrontWindow();
    } else {
        for (WindowRef w = start; w; w = GetNextWindow(w))
            if (windowkind(w, classplayer)) {
                focus = w;
                break;
            }
    }
    windloc record{};
    // When the focus window has a sheet attached, the focus goes to the sheet instead.
    if (focus && getwind(focus, &record) && (record.flags & 1) && GetWRefCon(focus))
        focus = WindowRef(UInt32(GetWRefCon(focus)));
    SetUserFocusWindow(focus);
    unlockscreen();
}

void hiliteone(WindowRef window, SInt16 on) {
    if (!IsValidWindowPtr(window)) return;
    // In the background every request becomes a request to turn off, whatever the caller asked
    // for.
    if (mainglobals.suspended) on = 0;
    if (window == mainglobals.msgwind) {
        HiliteWindow(window, on != 0);
        if (!on) {
            mainglobals.msgselect = 1;
            if (mainglobals.msgte) TEDeactivate(mainglobals.msgte);
        }
        return;
    }
    windloc w{};
    if (!getwind(window, &w)) {
        // A sheet without a record is skipped here; hilitesheet sets its highlight along with the
        // window it belongs to.
        if (issheet(window)) return;
        HiliteWindow(window, on != 0);
        activateroot(window, on != 0, true);
        return;
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    // A window that stays off, its highlight and its controls off already,
    // looks as it did: it is not drawn again (every window behind the front
    // one would be, at each opening, closing or choice of a window).
    ControlRef root = 0;
    if (!on && !IsWindowHilited(window) && GetRootControl(window, &root) == noErr && IsValidControlHandle(root) &&
        !IsControlActive(root)) {
        // Movies and an attached sheet are still brought up to date, although the window itself is
        // not redrawn.
        hilitemoovs(window);
        SetPort(saved);
        hilitesheet(w, false);
        return;
    }
    lockscreen();
    // Movies follow the window's highlight (stopped unless they play in the background).
    HiliteWindow(window, on != 0);
    hilitemoovs(window);
    SetOrigin(0, 0);
    Rect offscreen = GetOffScreenBounds();
    ClipRect(&offscreen);
    if (GetRootControl(window, &root) == noErr && IsValidControlHandle(root)) {
        SquashThrobbers(&w);
        if (on) {
            // A toolbar window that is not the current window gets its controls activated without
            // being selected, so it does not come forward.
            const bool toolbar = classof(window) == kToolbarWindowClass && window != mainglobals.curwind.window;
            if (!toolbar) selectunlessmodal(window);
            ActivateControl(root);
        } else {
            DeactivateControl(root);
        }
    }
    if (w.vscroll && IsControlVisible(w.vscroll)) {
        Draw1Control(w.vscroll);
        if (w.hscroll) Draw1Control(w.hscroll);
    }
    modeup(window);
    Rect bounds;
    GetPortBounds(GetQDPort(), &bounds);
    // Each visible scroll bar takes 16 pixels off the area to redraw: a port 400 wide and 300 high
    // with both bars leaves 384 by 284.
    if (w.hscroll && IsControlVisible(w.hscroll)) bounds.bottom = SInt16(bounds.bottom - 16);
    if (w.vscroll && IsControlVisible(w.vscroll)) bounds.right = SInt16(bounds.right - 16);
    InvalWindowRect(window, &bounds);
    // Under a deeper lock a window that is not metal is not drawn here; the area marked invalid
    // above is left for a later update.
    if (mainglobals.lockdepth <= 1 || IsMetalWindow(window)) drawedit(&w, nullptr);
    unlockscreen();
    SetPort(saved);
    hilitesheet(w, on != 0);
}

void showpals() { ShowFloatingWindows(); }
void hidepals() { HideFloatingWindows(); }

void showHidePalettes(SInt16 show) {
    // The setting blocks hiding only; a request to show still goes through.
    if (!show && mainglobals.donthidepalettes) return;
    lockscreen();
    const SInt16 count = mainglobals.windlist ? mainglobals.windcount : 0;
    for (SInt16 i = 0; i < count; ++i) {
        // The record is copied out of the handle, so the calls below do not depend on the list's
        // memory staying where it is.
        const windloc w = derefas<windloc>(mainglobals.windlist)[i];
        if (!IsValidWindowPtr(w.window) || classof(w.window) != kToolbarWindowClass) continue;
        if (!show) {
            if (IsWindowVisible(w.window) && mainglobals.suspended) HideWindow(w.window);
        } else if (!IsWindowVisible(w.window) && !mainglobals.suspended) {
            showpalette(w);
        }
    }
    if (show) showpals();
    else if (mainglobals.suspended) hidepals();
    unlockscreen();
}

namespace {

// Shows or hides the window with the zoom transition from the point the
// settings give, when transitions are allowed; false when none ran.
bool zoomtransition(WindowRef window, UInt32 action) {
    const SInt16 v = mainglobals.tranlocv, h = mainglobals.tranloch;
    // Only both coordinates at -32767 mean no transition; one alone does not.
    if (!mainglobals.allowtransitions || (v == -32767 && h == -32767)) return false;
    // A 4 by 4 square around the point: v 100 and h 200 give top 98, left 198, bottom 102, right
    // 202. The point 0,0 passes no rectangle, which leaves the start to the platform.
    const Rect start{SInt16(v - 2), SInt16(h - 2), SInt16(v + 2), SInt16(h + 2)};
    return TransitionWindow(window, kWindowZoomTransitionEffect, action, v == 0 && h == 0 ? nullptr : &start) ==
           noErr;
}

} // namespace

// A transition that cannot run shows or hides the window at once.
void myShowWindow(WindowRef window) {
    if (!zoomtransition(window, kWindowShowTransitionAction)) ShowWindow(window);
}

void myHideWindow(WindowRef window) {
    if (!zoomtransition(window, kWindowHideTransitionAction)) HideWindow(window);
}

SInt16 updateBehind(WindowRef dialogwindow, const EventRecord* event) {
    const WindowRef window = event ? WindowRef(UInt32(event->message)) : WindowRef();
    if (!window || window == dialogwindow || !IsValidWindowPtr(window)) return 0;
    if (const DialogRef dialog = GetDialogFromWindow(window)) {
        PortGuard port(GetWindowPort(window));
        Rect all;
        GetWindowPortBounds(window, &all);
        // Drawing after BeginUpdate is clipped to the update region, so the whole port is marked
        // invalid first to have the full dialog painted.
        InvalWindowRect(window, &all);
        BeginUpdate(window);
        DrawDialog(dialog);
        setdefault(dialog);
        EndUpdate(window);
        return 1;
    }
    if (window == mainglobals.msgwind && IsWindowVisible(window)) {
        BeginUpdate(window);
        runmess(0, 0);
        EndUpdate(window);
        return 1;
    }
    // The update is begun and ended even for a window without a record. That clears its update
    // region; otherwise the same event would keep coming back to the dialog's loop.
    BeginUpdate(window);
    windloc location{};
    if (getwind(window, &location)) {
        drawframe(window);
        drawedit(&location, nullptr);
    }
    EndUpdate(window);
    return 1;
}
