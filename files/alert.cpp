// The alert command: standard alerts that the script waits for, and sheets
// on the card window whose button reaches the card later as "sheetButton";
// both may press their default button after a time-out.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/eventhandlers.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "script/path.h"
#include "script/send.h"
#include "shell/handlers.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/windowlist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>


namespace {

// The sheets up: each with its parent, the handler on the parent, its
// time-out timer and the timer that answers it when no user can come.
struct Sheet {
    DialogRef dialog;
    WindowRef parent;
    EventHandlerRef handler{};
    EventLoopTimerRef timer{};
    EventLoopTimerRef alone{};
};
std::vector<Sheet> sheets;

// Forgets the sheets taken down with their window (closing the window takes
// its sheet down without a button): their handler and time-out go too.
void forgetgone() {
    std::erase_if(sheets, [](const Sheet& s) {
        if (IsValidDialog(s.dialog)) return false;
        if (s.handler) RemoveEventHandler(s.handler);
        if (s.timer) RemoveEventLoopTimer(s.timer);
        return true;
    });
}

Sheet* sheetof(DialogRef d) {
    forgetgone();
    for (Sheet& s : sheets)
        if (s.dialog == d) return &s;
    return nullptr;
}

// The icon item list appended to alerts of each kind (none for plain).
SInt16 iconitems(SInt16 kind) {
    switch (kind) {
    case kAlertNoteAlert: return 1128;
    case kAlertStopAlert: return 1129;
    case kAlertCautionAlert: return 1130;
    default: return 0;
    }
}

// Sends "sheetButton" with the title to the window's card. The title is the
// value of the message's one parameter: the message is read as written with
// a placeholder of the title's length, and the title's own characters are put
// in its place afterwards, so quotes, returns and script words in it are
// never read as script.
void sendsheetbutton(WindowRef window, const std::string& title) {
    const std::string head = "sheetButton value(\"", tail = "\")";
    const std::string kept = title.substr(0, 255 - head.size() - tail.size());
    Handle message{};
    const std::string placeholder = head + std::string(kept.size(), 'x') + tail;
    if (PtrToHand(placeholder.data(), &message, Size(placeholder.size())) != noErr) return;
    HandleGuard heldMessage(message);
    Handle text{}, atoms{};
    if (buildlongmess(message, &text, &atoms) == noErr) {
        std::memcpy(deref(text) + head.size(), kept.data(), kept.size());
        Handle vars = NewHandle(0);
        (void)cardeval(derefas<atom>(atoms), deref(text), vars, nullptr, window, sendwrapper, 0);
        dumpvars(vars);
    }
    DisposeHandle(text);
    DisposeHandle(atoms);
}

// Closes the sheet after a button with a title was pressed and sends the title.
void finishsheet(DialogRef dialog, ControlRef button) {
    Sheet* s = sheetof(dialog);
    if (!s) return;
    const Sheet done = *s;
    const std::string title = GetControlTitleText(button);
    if (done.timer) {
        RemoveEventLoopTimer(done.timer);
        s->timer = EventLoopTimerRef();
    }
    if (title.empty()) return;
    FlushEvents(everyEvent, 0);
    if (done.alone) RemoveEventLoopTimer(done.alone);
    sheets.erase(sheets.begin() + (s - sheets.data()));
    if (done.handler) RemoveEventHandler(done.handler);
    if (IsValidWindowPtr(done.parent)) SetWRefCon(done.parent, 0);
    windloc record{};
    const bool listed = IsValidWindowPtr(done.parent) && getwind(done.parent, &record);
    if (listed) {
        // The flag belongs to the parent's own record, whichever window is current.
        record.flags = UInt16(record.flags & ~1u);
        putwind(done.parent, &record);
        if (mainglobals.curwind.window == done.parent) mainglobals.curwind.flags = record.flags;
    }
    CloseStandardSheet(done.dialog, 0);
    if (listed) sendsheetbutton(done.parent, title);
}

// Presses the default button once the user has been idle for the time-out.
void sheetTimer(EventLoopTimerRef timer, EventLoopIdleTimerMessage message, void* data) {
    if (message != kEventLoopIdleTimerStarted) return;
    const DialogRef dialog = DialogRef(UInt32(reinterpret_cast<std::uintptr_t>(data)));
    Sheet* s = sheetof(dialog);
    if (!s) {
        RemoveEventLoopTimer(timer);
        return;
    }
    ControlRef button;
    if (GetDialogItemAsControl(dialog, 1, &button) != noErr) {
        s->timer = EventLoopTimerRef();
        RemoveEventLoopTimer(timer);
        return;
    }
    finishsheet(dialog, button);
}

// Once no input can come (a headless run whose steps are done), the sheets
// answer for the user as a modal alert does: each with the button
// alertlog::answer names when a person could press it, else its cancel
// button.
void answersheetsalone() {
    if (sheets.empty() || !velhost::noinputtocome()) return;
    std::vector<DialogRef> up;
    for (const Sheet& s : sheets) up.push_back(s.dialog);
    for (const DialogRef dialog : up) {
        ControlRef button;
        if (sheetof(dialog) && GetDialogItemAsControl(dialog, answeralone(dialog), &button) == noErr)
            finishsheet(dialog, button);
    }
}

// Looks whether the user can still come, from when the user's idle time
// has begun: a handler that waits for a sheet's answer gets it.
void sheetAlone(EventLoopTimerRef, EventLoopIdleTimerMessage, void*) { answersheetsalone(); }

bool usableparent(WindowRef w) {
    if (!w || !IsValidWindowPtr(w) || !IsWindowVisible(w)) return false;
    WindowModality modality;
    WindowRef unavailable;
    GetWindowModality(w, &modality, &unavailable);
    if (modality != kWindowModalityNone) return false;
    return isonscreen(w);
}

} // namespace

OSStatus mySheetHandler(EventHandlerCallRef call, EventRef event, void* userdata) {
    ControlRef control;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                          &control) != noErr)
        return eventNotHandledErr;
    DialogRef dialog = GetDialogFromWindow(GetControlOwner(control));
    if (!sheetof(dialog)) return eventNotHandledErr;
    enterCarbonEvent(call, event, userdata);
    finishsheet(dialog, control);
    exitCarbonEvent();
    return noErr;
}

Boolean sheetevent(EventRecord* event) {
    forgetgone();
    // The last event that can come (the quit of a headless run whose steps
    // are done) finds the sheets answered.
    answersheetsalone();
    if (sheets.empty() || !event) return false;
    if (event->what != mouseDown && event->what != updateEvt && event->what != keyDown && event->what != autoKey)
        return false;
    DialogRef d;
    if (event->what == updateEvt) {
        d = GetDialogFromWindow(WindowRef(event->message));
    } else if (event->what == mouseDown) {
        WindowRef w;
        FindWindow(event->where, &w);
        d = GetDialogFromWindow(w);
    } else {
        // Keys belong to the window in front that takes them: a floating
        // window (the message box) in front of it takes none.
        const WindowRef front = FrontNonFloatingWindow();
        d = GetDialogFromWindow(front);
        for (const Sheet& s : sheets)
            if (s.parent == front) d = s.dialog;
    }
    if (!sheetof(d)) return false;
    DialogRef hit;
    SInt16 item = 0;
    if (event->what == keyDown && StdFilterProc(d, event, &item)) {
        ControlRef button;
        if (GetDialogItemAsControl(d, item, &button) == noErr) finishsheet(d, button);
        return true;
    }
    DialogSelect(event, &hit, &item);
    return true;
}

namespace {
SInt16 showalert(ConstStr255Param message, ConstStr255Param explanation, SInt16 kind, SInt16 sheet, SInt16 count,
                 ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, UInt32 timeout, DialogRef& d) {
    const bool nocancel = mainglobals.withoutcancel;
    alertlog::note(message, explanation);
    WindowRef parent{};
    if (WindowRef card = dialogframe::cardwindow(); card && IsWindowVisible(card))
        parent = card;
    else
        parent = topwindow();
    windloc record{};
    if (sheet && (!usableparent(parent) || !getwind(parent, &record))) sheet = 0;
    count = std::clamp<SInt16>(count, 1, 3);
    AlertStdAlertParamRec params;
    const std::string t1 = dialogframe::text(b1), t2 = dialogframe::text(b2), t3 = dialogframe::text(b3);
    if (count == 1) {
        params.defaultText = t1;
    } else if (count == 2) {
        params.cancelText = t1;
        params.defaultText = t2;
    } else {
        params.otherText = t1;
        params.cancelText = t2;
        params.defaultText = t3;
    }
    params.defaultButton = kAlertStdAlertOKButton;
    params.cancelButton = count >= 2 && !nocancel ? kAlertStdAlertCancelButton : 0;
    params.movable = true;
    notify(108000);
    InitCursor();
    GrafPtr saved;
    GetPort(&saved);
    if (!sheet && parent) hiliteone(parent, 0);
    const std::string msg = dialogframe::text(message), explain = dialogframe::text(explanation);
    SInt16 item = 0;
    if (sheet) {
        if (CreateStandardSheet(kAlertPlainAlert, msg, explain, &params, GetWindowEventTarget(parent), &d) == noErr) {
            if (SInt16 icons = iconitems(kind)) AppendDITL(d, icons, overlayDITL);
            Sheet s{d, parent};
            const EventTypeSpec hit{kEventClassControl, kEventControlHit};
            InstallWindowEventHandler(parent, mySheetHandler, 1, &hit, nullptr, &s.handler);
            ShowSheetWindow(GetDialogWindow(d), parent);
            SetWRefCon(parent, SRefCon(d.id));
            record.flags = UInt16(record.flags | 1);
            putwind(parent, &record);
            if (mainglobals.curwind.window == parent) mainglobals.curwind.flags = record.flags;
            if (timeout)  // a timer that cannot be made leaves the sheet up until a click
                (void)InstallEventLoopIdleTimer(GetMainEventLoop(), EventTimerInterval(timeout), 0, sheetTimer,
                                                reinterpret_cast<void*>(std::uintptr_t(d.id)), &s.timer);
            if (s.timer) {
                const UInt32 timer = s.timer.id;
                SetWindowProperty(GetDialogWindow(d), FOUR_CHAR_CODE("MDOx"), FOUR_CHAR_CODE("timr"), 4, &timer);
            }
            // Two ticks of the user's idle time, then looks every half second.
            (void)InstallEventLoopIdleTimer(GetMainEventLoop(), 2 / 60.0, 0.5, sheetAlone, nullptr, &s.alone);
            sheets.push_back(s);
        } else {
            sheet = 0;
        }
    }
    if (!sheet) {
        const SInt16 type = timeout ? kind : SInt16(kAlertPlainAlert);
        if (CreateStandardAlert(type, msg, explain, &params, &d) == noErr) {
            if (!timeout) {
                if (SInt16 icons = iconitems(kind)) AppendDITL(d, icons, overlayDITL);
            } else {
                SetDialogTimeout(d, 1, timeout);
            }
            ShowWindow(GetDialogWindow(d));
            SelectWindow(GetDialogWindow(d));
            DrawDialog(d);
            do MovableModalDialog(d, PdialogRTstdialog, &item);
            while (item < 1 || item > count);
            DisposeDialog(d);
            d = DialogRef{};
        }
    }
    mainglobals.withoutcancel = 0;
    SetPort(saved);
    if (!sheet && parent && IsValidWindowPtr(parent)) hiliteone(parent, 1);
    return sheet ? 0 : item;
}
} // namespace

SInt16 runalert(ConstStr255Param message, ConstStr255Param explanation, SInt16 kind, SInt16 sheet, SInt16 count,
                ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, UInt32 timeout) {
    GrafPtr saved;
    GetPort(&saved);
    DialogRef d{};
    try {
        return showalert(message, explanation, kind, sheet, count, b1, b2, b3, timeout, d);
    } catch (const std::bad_alloc&) {
        // The reserve is spent and the alert (its window, its drawing) found
        // no memory: it goes, answering as when no button was pressed.
        if (!sheet && d && IsValidDialog(d)) DisposeDialog(d);
        mainglobals.withoutcancel = 0;
        SetPort(saved);
        return 0;
    }
}

SInt16 comalert(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (dialogframe::backgrounddrag()) return 0;
    answerstate::with[0] = 0;
    SInt32 at = 1;
    SInt16 sheet = 0, kind = kAlertNoteAlert;
    if (atoms[at].token == tksheet) sheet = 1, ++at;
    switch (atoms[at].token) {
    case tkstop: kind = kAlertStopAlert, ++at; break;
    case tknote: kind = kAlertNoteAlert, ++at; break;
    case tkcaution: kind = kAlertCautionAlert, ++at; break;
    case tkplain: kind = kAlertPlainAlert, ++at; break;
    default: break;
    }
    Str255 message, explanation{}, b[3]{};
    if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, message)) return err;
    if (atoms[at].token == tkexplain) {
        ++at;
        if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, explanation)) return err;
    }
    SInt16 count = 0;
    if (atoms[at].token == tkwith) {
        ++at;
        for (;;) {
            if (SInt16 err = dialogparse::valuetext(path, atoms, text, vars, &at, b[count])) return err;
            ++count;
            if (count == 3 || (atoms[at].token != tkor && atoms[at].token != tkcomma)) break;
            ++at;
        }
    }
    if (atoms[at].token == tkwithout && atoms[at + 1].token == tkcancel) {
        mainglobals.withoutcancel = 1;
        at += 2;
    }
    SInt32 timeout = 0;
    if (atoms[at].token == tktime) {
        ++at;
        if (atoms[at].token == tkout) {
            ++at;
            if (atoms[at].token == tkafter) ++at;
        }
        if (SInt16 err = dialogparse::expressionlong(path, atoms, text, vars, &at, &timeout)) {
            mainglobals.withoutcancel = 0;
            return err;
        }
        if (atoms[at].token == tkseconds) ++at;
    }
    if (!atend(atoms[at].token)) {
        mainglobals.withoutcancel = 0;
        return errextrawords;
    }
    if (count == 0) {
        pstrcpy(b[0], upstrsrc(1));
        count = 1;
    }
    const SInt16 hit = runalert(message, explanation, kind, sheet, count, b[0], b[1], b[2],
                                UInt32(std::max<SInt32>(timeout, 0)));
    if (hit >= 1 && hit <= count) pstrcpy(answerstate::with, b[count - hit]);
    return stringtoit(answerstate::with, vars);
}

SInt16 xalert(ConstStr255Param message, ConstStr255Param explanation, SInt16 kind, SInt16 sheet, SInt16 count,
              ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3) {
    if (count <= 0) return runalert(message, explanation, kind, sheet, 1, upstrsrc(1), nullptr, nullptr, 0);
    return runalert(message, explanation, kind, sheet, count, b1, b2, b3, 0);
}
