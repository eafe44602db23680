// The item toolkit of the player's dialogs, the message dialogs, the movable
// modal loop every script dialog runs in and its standard filters.
#include "files/dialogframe.h"
#include "files/dialogs.h"

#include "externals/externalservices.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/numformat.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "platform/host.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/icons.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "appshell/eventloop.h"
#include "shell/layering.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "card/cardwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int shown = 0;
int messages = 0;
// The button given when nobody can answer. alertlog::answer sets it and answeralone reads it, so
// tests can steer dialogs as well as alerts.
SInt16 noinput = 1;
int answeredalone = 0;  // modal dialogs that ended with no input to come, answered for the user
Str255 lasttitle{};
Str255 lastmessage{};

// Copies the length byte and the characters it counts. A null source gives an empty string, so
// callers may leave a text out.
void copy(ConstStr255Param from, Str255 to) {
    if (from)
        std::memcpy(to, from, std::size_t(from[0]) + 1);
    else
        to[0] = 0;
}

// An item that is missing or is no control gives a null reference, which the item routines below
// test before they touch it.
ControlRef controlof(DialogRef dialog, SInt16 item) {
    ControlRef c;
    if (GetDialogItemAsControl(dialog, item, &c) != noErr) return ControlRef();
    return c;
}

// True while no input can come: no host, or its scripted input has ended.
bool noinputcan() {
    velhost::Host* host = velhost::current();
    return !host || host->inputended();
}

} // namespace

Str255 passte{};

// --- the frame every script dialog shares --------------------------------------------------------

namespace dialogframe {

// Saves the current port and counts this dialog in mainglobals.dialogup. The destructor undoes
// both, so a Frame must live as long as its dialog is in use.
Frame::Frame() {
    notify(108000);
    InitCursor();
    GetPort(&saved);
    ++mainglobals.dialogup;
}

Frame::~Frame() {
    SetPort(saved);
    if (WindowRef w = cardwindow(); w && IsWindowVisible(w)) {
        if (saved && GetPortPenVisibility(saved) >= 0) drawframe(w);
    }
    // The flag that switches off Command-period lasts no longer than the frame, so a later dialog
    // can be cancelled again unless it sets the flag itself.
    mainglobals.withoutcancel = 0;
    // The test keeps the count from going below zero if it was reset while the dialog was up.
    if (mainglobals.dialogup > 0) --mainglobals.dialogup;
}

// The stored window may have closed since it was recorded, so it is checked on each call. Callers
// must be ready for a null reference.
WindowRef cardwindow() {
    WindowRef w = mainglobals.curwind.window;
    return IsValidWindowPtr(w) ? w : WindowRef();
}

void hilitecard(SInt16 on) {
    if (WindowRef w = cardwindow()) hiliteone(w, on);
}

// True while the program is suspended with a drag under way. The caller then has its answer in the
// result text and should not put up a dialog; true comes back even if that text could not be
// stored.
bool backgrounddrag() {
    if (!(mainglobals.suspended && mainglobals.curdrag)) return false;
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(resultstr(resultdraggingbackground), mainglobals.result);
    return true;
}

// Centres the window, borders included, on h and v. Only when both are -1 does the standard
// positioning choose the place; a single -1 is an ordinary coordinate.
void place(DialogRef dialog, SInt32 h, SInt32 v) {
    WindowRef w = GetDialogWindow(dialog);
    Rect bounds;
    GetWindowBounds(w, kWindowStructureRgn, &bounds);
    Rect content;
    GetWindowBounds(w, kWindowContentRgn, &content);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    Rect target;
    if (h == -1 && v == -1) {
        target = veldialogs::positioned(bounds, 0x300A);
    } else {
        target.left = SInt16(h - width / 2);
        target.top = SInt16(v - height / 2);
    }
    // MoveWindow wants the corner of the content, while target holds that of the whole structure,
    // so the border widths are added. A structure 300 wide centred on h 400 starts at 250; with a
    // left border of 6, the window moves to 256.
    MoveWindow(w, SInt16(target.left + (content.left - bounds.left)), SInt16(target.top + (content.top - bounds.top)),
               false);
}

void show(DialogRef dialog) {
    WindowRef w = GetDialogWindow(dialog);
    // Modality is set while the window is still hidden, so it is already in force when the user
    // first sees the dialog.
    SetWindowModality(w, kWindowModalityAppModal, WindowRef());
    BringToFront(w);
    ShowWindow(w);
    SelectWindow(w);
}

void dispose(DialogRef dialog) {
    // A dialog that is already gone is passed over, so a clean-up path may call this without
    // knowing whether the dialog survived.
    if (!IsValidDialog(dialog)) return;
    HideWindow(GetDialogWindow(dialog));
    DisposeDialog(dialog);
}

void drawfirst(DialogRef dialog) {
    PortGuard guard(GetDialogPort(dialog));
    Rect all;
    GetWindowPortBounds(GetDialogWindow(dialog), &all);
    EraseRect(&all);
    // The default mark goes on before DrawDialog so that the first drawing of the button already
    // shows it.
    setdefault(dialog);
    DrawDialog(dialog);
}

std::string text(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

// Cuts the text to what a length byte can count: 300 characters become the first 255. The caller's
// buffer must hold the length byte and the text, up to 256 bytes.
void topascal(const std::string& s, StringPtr out) {
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

} // namespace dialogframe

// --- items --------------------------------------------------------------------------------------------

void getdlgrect(DialogRef dialog, SInt16 item, Rect* box) {
    DialogItemType type;
    ControlRef c;
    GetDialogItem(dialog, item, &type, &c, box);
}

// The size is that of the whole buffer, length byte included: a size of 32 keeps at most 31
// characters. The length byte is written even for a size of 0, so the buffer needs at least one
// byte.
void getext(DialogRef dialog, SInt16 item, StringPtr text, SInt16 size) {
    Str255 all;
    GetDialogItemText(dialog, item, all);
    const int most = std::max(0, std::min<int>(size - 1, 255));
    text[0] = UInt8(std::min<int>(all[0], most));
    std::memcpy(text + 1, all + 1, text[0]);
}

void setext(DialogRef dialog, SInt16 item, ConstStr255Param text) { SetDialogItemText(dialog, item, text); }

// An empty field and one that does not convert both read as 0, so a caller that must tell them
// from a typed 0 has to look at the text.
double getdouble(DialogRef dialog, SInt16 item) {
    Str255 s;
    GetDialogItemText(dialog, item, s);
    double x = 0;
    if (s[0] == 0 || stringtodouble(s, &x) != 0) return 0;
    return x;
}

SInt16 getnum(DialogRef dialog, SInt16 item) {
    // The fraction is dropped toward zero and the range limited before the cast, which could not
    // hold a larger value: 3.9 gives 3, -3.9 gives -3 and 40000 gives 32767.
    const double x = std::trunc(getdouble(dialog, item));
    return SInt16(std::clamp(x, -32768.0, 32767.0));
}

void setnum(DialogRef dialog, SInt16 item, SInt16 n) {
    Str255 s;
    longtostring(n, s);
    SetDialogItemText(dialog, item, s);
}

void setdouble(DialogRef dialog, SInt16 item, double x) {
    Str255 s;
    doubletostring(x, s);
    SetDialogItemText(dialog, item, s);
}

// An item that is no control reads as 0, the same as one that is off.
SInt16 getvalue(DialogRef dialog, SInt16 item) {
    ControlRef c = controlof(dialog, item);
    return c ? GetControlValue(c) : 0;
}

namespace {
void putvalue(DialogRef dialog, SInt16 item, SInt16 value) {
    if (ControlRef c = controlof(dialog, item)) SetControlValue(c, value);
}
} // namespace

void setvalue(DialogRef dialog, SInt16 item) { putvalue(dialog, item, 1); }
void clearvalue(DialogRef dialog, SInt16 item) { putvalue(dialog, item, 0); }
// The value -1 is the third, mixed state, beside 0 for off and 1 for on.
void notoggle(DialogRef dialog, SInt16 item) { putvalue(dialog, item, -1); }

// Steps between two states by adding one and wrapping 2 to 0: 0 becomes 1 and 1 becomes 0. A mixed
// box at -1 becomes 0 and does not return to mixed.
void docheck(DialogRef dialog, SInt16 item) {
    SInt16 v = SInt16(getvalue(dialog, item) + 1);
    putvalue(dialog, item, v == 2 ? 0 : v);
}

// Steps through three states: 0 becomes 1, 1 would become 2 and wraps to -1, and -1 becomes 0.
void dotoggle(DialogRef dialog, SInt16 item) {
    SInt16 v = SInt16(getvalue(dialog, item) + 1);
    putvalue(dialog, item, v == 2 ? -1 : v);
}

// The group must have consecutive item numbers. All of them are cleared first and the chosen one
// set last, so one button stays on whatever was set before.
void doradio(DialogRef dialog, SInt16 first, SInt16 last, SInt16 chosen) {
    for (SInt16 i = first; i <= last; ++i) putvalue(dialog, i, 0);
    putvalue(dialog, chosen, 1);
}

// Answers the place in the group counted from zero, not the item number: for items 5 to 7 with 6
// on, it is 1. With none on it is last + 1, here 8, which no place in the group can equal. An
// empty range answers first.
SInt16 getradio(DialogRef dialog, SInt16 first, SInt16 last) {
    if (first > last) return first;
    for (SInt16 i = first; i <= last; ++i)
        if (getvalue(dialog, i) != 0) return SInt16(i - first);
    return SInt16(last + 1);
}

void litecon(DialogRef dialog, SInt16 item) {
    if (ControlRef c = controlof(dialog, item)) ActivateControl(c);
}
void dullcon(DialogRef dialog, SInt16 item) {
    if (ControlRef c = controlof(dialog, item)) DeactivateControl(c);
}
void liteconodraw(DialogRef dialog, SInt16 item) {
    if (ControlRef c = controlof(dialog, item)) {
        const bool visible = IsControlVisible(c);
        // The control is hidden without drawing while its state changes, so the change itself
        // paints nothing. A control that was already hidden stays hidden.
        if (visible) SetControlVisibility(c, false, false);
        ActivateControl(c);
        if (visible) SetControlVisibility(c, true, false);
    }
}
void dullconodraw(DialogRef dialog, SInt16 item) {
    if (ControlRef c = controlof(dialog, item)) {
        const bool visible = IsControlVisible(c);
        if (visible) SetControlVisibility(c, false, false);
        DeactivateControl(c);
        if (visible) SetControlVisibility(c, true, false);
    }
}

// --- buttons, keys, cursor ------------------------------------------------------------------------------

void flashcontrol(ControlRef control) {
    if (!control) return;
    HiliteControl(control, kControlButtonPart);
    // The wait is in ticks of a sixtieth of a second, about 0.13 seconds, and blocks. Without it
    // the pressed look would vanish before it could be seen.
    Delay(8, nullptr);
    HiliteControl(control, 0);
}

void flashdefault(DialogRef dialog) { flashcontrol(controlof(dialog, 1)); }

void setdefault(DialogRef dialog) {
    if (ControlRef c = controlof(dialog, 1)) {
        const Boolean on = true;
        SetControlData(c, kControlEntireControl, kControlPushButtonDefaultTag, sizeof on, &on);
    }
}

// True for Return (13) and Enter (3), which press the default button here despite the name. The
// first parameter is not used.
Boolean keyabort(SInt16, char c) { return c == 13 || c == 3; }

// Lets through digits, signs, Backspace, Tab and Return, and the point when asked; anything else
// beeps. It judges one character at a time, so it does not ensure that the whole field is a
// number.
Boolean keynumber(char c, Boolean point) {
    if ((c >= '0' && c <= '9') || (point && c == '.') || c == 8 || c == 13 || c == '+' || c == '-' || c == 9)
        return true;
    VLBeep();
    return false;
}

void dlogcursor(DialogRef dialog) {
    const SInt16 focus = GetDialogKeyboardFocusItem(dialog);
    if (focus <= 0) return;
    // GetMouse answers in the coordinates of the current port, so the dialog's port must be set
    // for the mouse to be comparable with the item's box.
    PortGuard guard(GetDialogPort(dialog));
    Point mouse;
    GetMouse(&mouse);
    Rect box;
    getdlgrect(dialog, focus, &box);
    // Negative insets grow the box by two pixels on each side, so the cursor changes just before
    // the edge of the field.
    InsetRect(&box, -2, -2);
    SetThemeCursor(PtInRect(mouse, &box) ? kThemeIBeamCursor : kThemeArrowCursor);
}

// Handles a Command key. True means the modal loop should end with the item stored in item; false
// means that the dialog goes on.
Boolean dialogedit(DialogRef dialog, EventRecord* event, SInt16* item) {
    const char c = char(event->message & 0xFF);
    // The event is emptied whatever the key, so that DialogSelect does not handle the same key a
    // second time. The character was read beforehand.
    event->what = nullEvent;
    switch (c) {
    case '.':
        *item = 2;
        return true;
    case 'c':
    case 'C':
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        DialogCopy(dialog);
        textoscrap();
        return false;
    case 'v':
    case 'V': {
        // A paste reports the focused field as hit, so the script's handler learns that its text
        // changed. Copy and cut report nothing.
        DialogPaste(dialog);
        const SInt16 focus = GetDialogKeyboardFocusItem(dialog);
        if (focus > 0) {
            *item = focus;
            return true;
        }
        textoscrap();
        return false;
    }
    case 'x':
    case 'X':
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        DialogCut(dialog);
        textoscrap();
        return false;
    default:
        textoscrap();
        return false;
    }
}

namespace {
// Draws with the pen as the start of the baseline, as DrawString does, though the theme call wants
// a box. The box is built from the measured size around the pen.
OSErr themetext(ConstStr255Param text, UInt16 font, bool active) {
    if (!text) return paramErr;
    const std::string s = dialogframe::text(text);
    Point pen;
    GetPen(&pen);
    Point size{};
    SInt16 baseline = 0;
    GetThemeTextDimensions(s, font, active ? kThemeStateActive : kThemeStateInactive, false, &size, &baseline);
    Rect box;
    box.left = SInt16(pen.h - 1);
    // The baseline is measured from the bottom of the text and is negative. With the pen at 100, a
    // baseline of -3 and a height of 15, the bottom is 103 and the top 88.
    box.bottom = SInt16(pen.v - baseline);
    box.top = SInt16(box.bottom - size.v);
    box.right = SInt16(box.left + size.h);
    DrawThemeTextBox(s, font, active ? kThemeStateActive : kThemeStateInactive, false, &box, teFlushDefault);
    return noErr;
}
} // namespace

OSErr DrawThemePascalString(ConstStr255Param text, UInt16 font) {
    GrafPtr port;
    GetPort(&port);
    WindowRef w = GetWindowFromPort(port);
    // A port that belongs to no window, such as an offscreen one, has no inactive look and is
    // drawn as active.
    return themetext(text, font, !w || IsWindowHilited(w));
}

OSErr PSThemeTextBox(ConstStr255Param text, UInt16 font) { return themetext(text, font, true); }

// --- message dialogs -------------------------------------------------------------------------------

namespace {
// Runs a dialog of the application's own once with the plain filter; the item hit.
SInt16 runonce(DialogRef d) {
    dialogframe::show(d);
    setdefault(d);
    DrawDialog(d);
    SInt16 hit = 0;
    MovableModalDialog(d, PdialogMPstdialog, &hit);
    return hit;
}

// Every message is told on the terminal too.
void tellterminal(const Str255 s) {
    const std::string text = paramtextof(std::string(reinterpret_cast<const char*>(s + 1), s[0]));
    std::fprintf(stderr, "velmoraplayer: %s\n", MacRomanToUtf8(text).c_str());
}

// Runs a message dialog and disposes of it. A message that no one answered
// (no input could come: a headless run) went unseen; what it tells of went
// wrong, so the run ends with the status of a failure.
SInt16 runmessage(DialogRef d) {
    // The modal loop raises this count when it answers by itself. Comparing it before and after
    // shows whether that happened during this message.
    const int before = answeredalone;
    const SInt16 hit = runonce(d);
    if (answeredalone != before) setquitstatus(1);
    dialogframe::dispose(d);
    return hit;
}
} // namespace

void domessage(SInt16 list, SInt16 index, SInt16 icon) {
    // Counted before anything can fail, so fsmessagecount includes messages whose dialog could not
    // be made.
    ++messages;
    Str255 s;
    GetIndString(s, list, index);
    // Told before the dialog is created, so the text still reaches the terminal if GetNewDialog
    // fails.
    tellterminal(s);
    InitCursor();
    GrafPtr saved;
    GetPort(&saved);
    notify(108000);
    DialogRef d = GetNewDialog(100, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogItemText(d, 2, s);
    // Item 3 shows the dialog's own icon: the message dialogs of the player all use it.
    (void)icon;
    (void)runmessage(d);
    SetPort(saved);
}

int fsmessagecount() { return messages; }

// True only when the default button was pressed. The text reaches the alert through ParamText, so
// it must be set just before the call.
Boolean dowarning(SInt16 list, SInt16 index) {
    InitCursor();
    notify(108000);
    Str255 s;
    GetIndString(s, list, index);
    ParamText(s, nullptr, nullptr, nullptr);
    return CautionAlert(110, PdialogMPstdialog) == 1;
}

// The message is the text of item 2 in the dialog's own resource. A dialog that cannot be loaded
// answers false, the same as any button but the first.
Boolean bailoutdlog(SInt16 id) {
    InitCursor();
    GrafPtr saved;
    GetPort(&saved);
    notify(108000);
    DialogRef d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    Str255 s;
    GetDialogItemText(d, 2, s);
    tellterminal(s);
    const SInt16 hit = runmessage(d);
    SetPort(saved);
    return hit == 1;
}

// --- the modal loop ----------------------------------------------------------------------------------

namespace {

// Updates of other windows go to the player's own update code; true when taken.
bool updatebehind(DialogRef dialog, const EventRecord* e) {
    return e->what == updateEvt && updateBehind(GetDialogWindow(dialog), e);
}

} // namespace

void redrawbehind() {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        // Dialogs and hidden windows are left out. The rest are only marked as needing an update;
        // the drawing follows when their update events are handled.
        if (!IsWindowVisible(w) || GetDialogFromWindow(w)) continue;
        Rect all;
        GetWindowPortBounds(w, &all);
        InvalWindowRect(w, &all);
    }
}

namespace {

// Live means a person could click it now: the dialog names a cancel item, and that item is a
// visible, active control that is not dimmed. Escape and answeralone both depend on this.
bool cancelitemlive(DialogRef dialog) {
    const SInt16 cancel = GetDialogCancelItem(dialog);
    if (cancel <= 0) return false;
    ControlRef c = controlof(dialog, cancel);
    return c && IsControlVisible(c) && GetControlHilite(c) == 0 && IsControlActive(c);
}

bool defaultlive(DialogRef dialog) {
    ControlRef c = controlof(dialog, 1);
    // Without a control as item 1 there is nothing that could be disabled, so Return still answers
    // 1.
    if (!c) return true;
    return GetControlHilite(c) == 0 && IsControlActive(c);
}

// The keys of the standard filters: Option-Return is the dialog's, Command
// keys edit (Command-period cancels unless nocancel), Escape presses a live
// cancel button (item 2), Return and Enter a live default button.
Boolean standardkeys(DialogRef dialog, EventRecord* event, SInt16* item, bool nocancel) {
    const char c = char(event->message & 0xFF);
    // Tested before the general Return case below, which would press the default button. The event
    // stays whole, so DialogSelect can pass the key to the field.
    if (c == 13 && (event->modifiers & optionKey)) return false;
    if (event->modifiers & cmdKey) {
        if (nocancel && c == '.') {
            // The key is emptied here, before dialogedit could turn it into item 2.
            event->what = nullEvent;
            return false;
        }
        return dialogedit(dialog, event, item);
    }
    if (c == 27) {
        if (!cancelitemlive(dialog)) return false;
        flashcontrol(controlof(dialog, GetDialogCancelItem(dialog)));
        *item = 2;
        return true;
    }
    if (keyabort(0, c)) {
        if (defaultlive(dialog)) {
            flashdefault(dialog);
            *item = 1;
            return true;
        }
        // With the default button disabled, the key is swallowed; otherwise DialogSelect would
        // type it into the focused field.
        event->what = nullEvent;
    }
    return false;
}

} // namespace

// The item a dialog answers for a user who cannot come: the one it is told
// to (noinput) when a person could press it; when that button is hidden or
// disabled (OK before anything is chosen), the cancel button a person could
// press instead.
SInt16 answeralone(DialogRef dialog) {
    ControlRef c = controlof(dialog, noinput);
    // An item that is no control counts as pressable, as nothing shows it to be disabled. With
    // noinput at 1, a dimmed OK and a live cancel item 2, the answer is 2.
    const bool pressable = !c || (IsControlVisible(c) && GetControlHilite(c) == 0 && IsControlActive(c));
    if (pressable || !cancelitemlive(dialog)) return noinput;
    return GetDialogCancelItem(dialog);
}

// Runs until an item is hit, the filter answers true, the dialog disappears or no input can come.
// It neither shows nor disposes of the dialog, so a caller may call it again after each hit.
void MovableModalDialog(DialogRef dialog, ModalFilterProcPtr filter, SInt16* item, DialogDrag drag) {
    SInt16 dummy = 0;
    if (!item) item = &dummy;
    *item = 0;
    if (!IsValidDialog(dialog)) return;
    WindowRef window = GetDialogWindow(dialog);
    PortGuard guard(GetDialogPort(dialog));
    // Input is for the dialog, even while the handler that asked waits under it.
    const velevents::UserWait waiting;
    int idle = 0;
    for (;;) {
        // Work done during the last pass may have disposed of the dialog, so it is checked again
        // before its window or port is used.
        if (!IsValidDialog(dialog)) return;
        EventRecord e{};
        const UInt32 sleep = mainglobals.suspended ? mainglobals.bgsleep : mainglobals.fgsleep;
        // The wait is at least one tick, so a sleep setting of 0 does not make the loop spin.
        WaitNextEvent(0x817E, &e, std::max<UInt32>(sleep, 1), nullptr);
        if (weAreFrontApp()) checkscrap();
        bool offered = false;
        if (e.what == mouseDown) {
            WindowRef hit;
            const WindowPartCode part = FindWindow(e.where, &hit);
            if (drag == DialogDrag::byfilter) {
                // Marks the click as already shown to the filter, so the general call further down
                // does not give it the same event twice.
                offered = true;
                if (filter && filter(dialog, &e, item)) return;
            } else if (hit == window && part == inDrag) {
                BitMap screen;
                const Rect limits = GetQDGlobalsScreenBits(&screen)->bounds;
                DragWindow(window, e.where, &limits);
                if (mainglobals.windcount) redrawbehind();
                continue;
            }
            // The event type is tested again because the filter may have used up the click. Clicks
            // outside the dialog's content beep and are emptied, which keeps the user in the
            // dialog.
            if (e.what == mouseDown && (hit != window || part != inContent)) {
                VLBeep();
                e.what = nullEvent;
            }
        }
        if (mainglobals.hasappearance && IsWindowCollapsed(window)) redrawbehind();
        // System events stop in this branch. The filter does not get the event itself, only the
        // update made from it below.
        if (e.what == osEvt) {
            if (((e.message >> 24) & 0xFF) == suspendResumeMessage) {
                WindowRef front = FrontNonFloatingWindow();
                if (front) {
                    PortGuard inner(GetDialogPort(dialog));
                    // Drawing is held back until unlockscreen, so activation and redrawing appear
                    // as one change. The two calls must stay paired.
                    lockscreen();
                    Rect all;
                    GetWindowPortBounds(front, &all);
                    InvalWindowRect(front, &all);
                    ControlRef root;
                    const bool resume = e.message & resumeFlag;
                    if (resume) {
                        SelectWindow(front);
                        HiliteWindow(front, true);
                    }
                    if (GetRootControl(front, &root) == noErr) {
                        if (resume) ActivateControl(root); else DeactivateControl(root);
                    }
                    // An update event is made up for the front window so that the filter redraws
                    // at once rather than on a later pass. Its answer is ignored, as a redraw must
                    // not end the dialog.
                    EventRecord update{};
                    update.what = updateEvt;
                    update.message = front.id;
                    if (filter) filter(dialog, &update, item);
                    unlockscreen();
                    QDFlushPortBuffer(GetDialogPort(dialog), nullptr);
                }
            }
        } else {
            // A filter that answers true must have set the item itself, since the loop returns at
            // once with whatever is there.
            if (!offered && filter && filter(dialog, &e, item)) return;
            DialogRef hitdialog;
            if (IsDialogEvent(&e) && DialogSelect(&e, &hitdialog, item) && hitdialog == dialog) return;
            if (e.what == updateEvt && WindowRef(e.message) != window) {
                // Nobody took it: clear it so that it does not come again.
                WindowRef w = WindowRef(e.message);
                BeginUpdate(w);
                EndUpdate(w);
            }
        }
        // With no input to come, a second idle pass in a row answers for the user.
        idle = e.what == nullEvent ? idle + 1 : 0;
        if (idle >= 2 && noinputcan()) {
            *item = answeralone(dialog);
            // Tells runmessage that no person pressed the button.
            ++answeredalone;
            return;
        }
    }
}

// The filter for dialogs that scripts open. Unlike PdialogMPstdialog it also passes updates to the
// windows behind, and it obeys mainglobals.withoutcancel.
Boolean PdialogRTstdialog(DialogRef dialog, EventRecord* event, SInt16* item) {
    dlogcursor(dialog);
    switch (event->what) {
    case updateEvt: {
        if (updatebehind(dialog, event)) return false;
        WindowRef w = GetDialogWindow(dialog);
        BeginUpdate(w);
        setdefault(dialog);
        DrawDialog(dialog);
        EndUpdate(w);
        // Emptied so that DialogSelect does not draw the dialog again for the same update.
        event->what = nullEvent;
        return false;
    }
    case osEvt:
        if (((event->message >> 24) & 0xFF) == suspendResumeMessage) {
            ControlRef root;
            if (GetRootControl(GetDialogWindow(dialog), &root) == noErr) {
                if (event->message & resumeFlag) ActivateControl(root); else DeactivateControl(root);
            }
        }
        return false;
    case keyDown:
        return standardkeys(dialog, event, item, mainglobals.withoutcancel != 0);
    default:
        return false;
    }
}

// The plain filter of the message dialogs. It draws its own window only, and Command-period
// cancels whatever withoutcancel says.
Boolean PdialogMPstdialog(DialogRef dialog, EventRecord* event, SInt16* item) {
    dlogcursor(dialog);
    switch (event->what) {
    case keyDown:
        return standardkeys(dialog, event, item, false);
    case updateEvt:
        if (WindowRef(event->message) == GetDialogWindow(dialog)) {
            PortGuard guard(GetDialogPort(dialog));
            BeginUpdate(GetDialogWindow(dialog));
            DrawDialog(dialog);
            EndUpdate(GetDialogWindow(dialog));
            event->what = nullEvent;
        }
        return false;
    default:
        return false;
    }
}

Boolean isonscreen(WindowRef window) {
    if (!window || !IsValidWindowPtr(window)) return false;
    Rect bounds;
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    BitMap bits;
    const Rect screen = GetQDGlobalsScreenBits(&bits)->bounds;
    Rect common;
    // Any overlap between the window's content and the screen is enough, even a narrow strip. The
    // title bar does not count.
    return SectRect(&bounds, &screen, &common);
}

// Reads one line into a Pascal string and leaves the text pointer on the Return or zero that ended
// it. For "ab", Return, "cd" the line is "ab" and the answer true; the caller must step over the
// Return before the next call. The line buffer must hold 256 bytes.
Boolean collectoreturn(const UInt8** text, StringPtr line, SInt16* truncated) {
    const UInt8* p = *text;
    int n = 0;
    while (*p != 13 && *p != 0) {
        // Characters past 255 are not stored but still counted and passed over, so a line of 300
        // gives its first 255 and the next call does not start in its middle.
        if (n < 255) line[1 + n] = *p;
        ++n;
        ++p;
    }
    if (n > 255) {
        // Only ever set, not cleared, so one flag can cover many lines. The caller must zero it
        // first.
        if (truncated) *truncated = 1;
        n = 255;
    }
    line[0] = UInt8(n);
    *text = p;
    return *p == 13;
}

// --- the record of alerts for tests ---------------------------------------------------------------------

namespace alertlog {
int count() { return shown; }
// A Pascal string in shared storage: the next note or clear overwrites it, so copy it to keep it.
const unsigned char* title() { return lasttitle; }
const unsigned char* message() { return lastmessage; }
// Empties the record but leaves the preset button as it is; a test that changed it must set it
// back through answer.
void clear() {
    shown = 0;
    lasttitle[0] = lastmessage[0] = 0;
}
void answer(SInt16 button) { noinput = button; }
SInt16 answered() { return noinput; }
void note(ConstStr255Param title, ConstStr255Param message) {
    ++shown;
    copy(title, lasttitle);
    copy(message, lastmessage);
}
} // namespace alertlog
