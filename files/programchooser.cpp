// The program chooser of answer program (dialog 670): a host field and the
// list of that host's programs; the answer is eppc://host/program.
#include "files/dialogframe.h"
#include "files/dialogs.h"

#include "externals/processes.h"
#include "externals/programs.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/eventhandlers.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Item numbers within dialog 670. Items 1 (OK) and 2 (Cancel) are written as plain numbers in the
// code below.
constexpr SInt16 itemlist = 3, itemhost = 4, itemrefresh = 5, itemprompt = 6;
// Seven characters long, lowercase: hasscheme and dottedhost both count on that 7, so they must
// change along with this text.
const char scheme[] = "eppc://";

// Shared between the filter, which hands its address to listdialog::common, and the dialog loop,
// which passes the point on to LClick.
Point lastpress{};

bool hasscheme(const std::string& s) {
    if (s.size() < 7) return false;
    std::string head = s.substr(0, 7);
    LowercaseText(head.data(), 7);
    return head == scheme;
}

bool sameaddress(const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    if (!x.empty()) LowercaseText(x.data(), SInt16(x.size()));
    if (!y.empty()) LowercaseText(y.data(), SInt16(y.size()));
    return x == y;
}

// The host part of a program-linking URL, when it is four dotted numbers of
// at most 255; a port after it (":4031") is given apart, with its colon.
bool dottedhost(const std::string& url, std::string* host, std::string* port) {
    std::string rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) rest.resize(slash);
    port->clear();
    if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
        // Only digits may follow the first colon. A colon with nothing after it passes too, and
        // port is then ":".
        if (rest.find_first_not_of("0123456789", colon + 1) != std::string::npos) return false;
        *port = rest.substr(colon);
        rest.resize(colon);
    }
    unsigned parts[4];
    char tail = 0;
    if (std::sscanf(rest.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        return false;
    for (unsigned p : parts)
        if (p > 255) return false;
    // %u also skips blanks and takes a sign, so the scan alone would let " 10.+0.0.5" through.
    for (char c : rest)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    *host = rest;
    return true;
}

void setok(DialogRef d, bool on) {
    ControlRef ok;
    if (GetDialogItemAsControl(d, 1, &ok) == noErr) HiliteControl(ok, on ? 0 : kControlInactivePart);
}

// LGetSelect searches forward from the cell it is given, so starting at 0,0 covers the whole list.
bool selected(ListHandle list) {
    Cell c{0, 0};
    return LGetSelect(true, &c, list);
}

// The window's reference constant holds the list's id only while the list lives; before LNew and
// after the loop the filter gets no list here and leaves the keys to the host field.
ListHandle listof(WindowRef window) {
    const ListHandle list = ListHandle(GetWRefCon(window));
    return IsValidList(list) ? list : 0;
}

// The frame goes around the whole dialog item, which is wider than the list's view by the scroll
// bar. It follows the window's active state.
void drawlist(DialogRef d, ListHandle list) {
    Rect view;
    GetListViewBounds(list, &view);
    EraseRect(&view);
    LUpdate(nullptr, list);
    Rect frame;
    getdlgrect(d, itemlist, &frame);
    DrawThemeListBoxFrame(&frame, IsWindowHilited(GetDialogWindow(d)) ? kThemeStateActive : kThemeStateInactive);
}

// Cut to 255 bytes, the most a Pascal string can hold.
std::string hosttext(DialogRef d) { return GetDialogItemString(d, itemhost).substr(0, 255); }

} // namespace

// Fills the list with the host's programs: 0, 1 when the host could not be asked, 2 when its text is not usable.
SInt16 populateprocesslist(ListHandle list, StringPtr host, const std::string& local) {
    // A count of 0 deletes all rows, so whatever the outcome, no program of the previous host
    // stays listed.
    LDelRow(0, 0, list);
    const std::string h = dialogframe::text(host);
    // The local machine is known by its bare address or by an empty text. The same address typed
    // with the scheme in front does not match and is asked like a remote host.
    if (!h.empty() && !sameaddress(h, local)) {
        const std::string url = hasscheme(h) ? h : scheme + h;
        std::string part, port;
        if (!dottedhost(url, &part, &port)) {
            VLBeep();
            return 2;
        }
        std::vector<std::string> programs;
        if (AEListProcessesOnRemoteMachine(url, &programs) != noErr) return 1;
        for (const std::string& p : programs) {
            // The listed path is UTF-8 under its escapes; the row is Mac
            // Roman, and a name that has no Mac Roman form is left out.
            std::string plain;
            if (!Utf8ToMacRoman(velprocess::programpath(p), plain) || plain.empty()) continue;
            // A row number past the end appends the row and returns its real number.
            const SInt32 row = LAddRow(1, 32767, list);
            LSetCell(plain.data(), SInt16(std::min<std::size_t>(plain.size(), 255)), Cell{row, 0}, list);
        }
        // The port stays with the host, so that the answer names the
        // program that was listed.
        dialogframe::topascal(scheme + part + port, host);
        return 0;
    }
    Handle names = buildprograms();
    if (!names) return 0;
    const UInt8* p = derefread(names);
    const Size n = GetHandleSize(names);
    Size start = 0;
    // Names are separated by returns. The loop runs one step past the last byte so that a final
    // name without a return is taken too: in "Finder", return, "Mail" (11 bytes), i = 6 ends the
    // first name and i = 11 the second. Empty names add no row.
    for (Size i = 0; i <= n; ++i) {
        if (i < n && p[i] != 13) continue;
        const Size length = std::min<Size>(i - start, 255);
        if (length > 0) {
            const SInt32 row = LAddRow(1, 32767, list);
            LSetCell(p + start, SInt16(length), Cell{row, 0}, list);
            p = derefread(names);
        }
        start = i + 1;
    }
    DisposeHandle(names);
    return 0;
}

Boolean PcomaRTPPCdlog(DialogRef dialog, EventRecord* event, SInt16* item) {
    // A result of 0 or more means the event is settled, 1 ending the dialog call with the item
    // set. A negative one leaves it to the code below, which reads it as a key press.
    const int done = listdialog::common(dialog, event, item, &lastpress, drawlist);
    if (done >= 0) return done == 1;
    WindowRef window = GetDialogWindow(dialog);
    const ListHandle list = listof(window);
    const char c = char(event->message & 0xFF);
    if (list) {
        PortGuard guard(GetWindowPort(window));
        // A key the list has used is turned into a null event, or the host field would receive it
        // as well.
        if (listkeys::navigate(list, c, event->modifiers & cmdKey)) {
            event->what = nullEvent;
            setok(dialog, selected(list));
            return false;
        }
        // 28 and 29 are the left and right arrows: they move the insertion point without changing
        // the host, so the rows stay.
        if (c != 28 && c != 29) {
            // Editing the host: the list no longer answers for it.
            LDelRow(0, 0, list);
            setok(dialog, false);
            return false;
        }
    }
    if (list) setok(dialog, selected(list));
    return false;
}

// host goes in as the address to start with and comes out as the answer. It may be rewritten even
// when the user cancels, so it counts only when the result is 1. The result is 0 when the dialog
// or its list cannot be made.
SInt16 runanswerprogramX(ConstStr255Param prompt, StringPtr host) {
    mainglobals.withoutcancel = 0;
    dialogframe::Frame frame;
    std::string local = velprocess::defaultinterfaceaddress();
    if (local.empty()) local = "127.0.0.1";
    if (host[0] == 0) dialogframe::topascal(local, host);
    dialogframe::hilitecard(0);
    SInt16 item = 0;
    DialogRef d = GetNewDialog(670, nullptr, kFirstWindowOfClass);
    if (!d) {
        dialogframe::hilitecard(1);
        return 0;
    }
    WindowRef window = GetDialogWindow(d);
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    ParamText(prompt, nullptr, nullptr, nullptr);
    SetDialogItemJustification(d, itemprompt, teCenter);
    SetDialogItemText(d, itemhost, host);
    SelectDialogItemText(d, itemhost, 0, 32767);
    PortGuard guard(GetDialogPort(d));
    Rect view;
    getdlgrect(d, itemlist, &view);
    // The List Manager draws the scroll bar outside the view, so its width is taken off first.
    view.right = SInt16(view.right - mainglobals.sbarwidth);
    // No rows yet, but one column, which the appended rows need to hold their names.
    const ListBounds bounds{0, 0, 0, 1};
    ListHandle list = LNew(&view, &bounds, Point{16, SInt16(view.right - view.left)}, nullptr, window, false, false,
                           false, true);
    if (list) {
        SetWRefCon(window, SRefCon(list.id));
        SetListSelectionFlags(list, lOnlyOne);
        LSetDrawingMode(true, list);
        LActivate(true, list);
        setok(d, false);
        dialogframe::show(d);
        // A host that cannot be listed leaves the list empty, and the dialog still opens so that
        // another can be typed.
        populateprocesslist(list, host, local);
        // The host as the listing wrote it, all of it selected, so that typing replaces it.
        SetDialogItemText(d, itemhost, host);
        SelectDialogItemText(d, itemhost, 0, 32767);
        setdefault(d);
        DrawDialog(d);
        drawlist(d, list);
        const EventTypeSpec wheel{kEventClassMouse, kEventMouseWheelMoved};
        EventHandlerRef handler{};
        InstallApplicationEventHandler(PcomaRTasklistmousewheelproc, 1, &wheel, nullptr, &handler);
        for (;;) {
            MovableModalDialog(d, PcomaRTPPCdlog, &item);
            if (item == itemlist) {
                // LClick tracks the press and tells whether it was a double click, which counts as
                // OK when a row is selected.
                const bool twice = LClick(lastpress, 0, list);
                if (selected(list)) {
                    setok(d, true);
                    if (twice) {
                        flashdefault(d);
                        item = 1;
                    }
                } else {
                    setok(d, false);
                }
            } else if (item == itemrefresh) {
                // Refilling removes the selection, so OK is dimmed until a row is chosen again.
                setok(d, false);
                Str255 typed;
                dialogframe::topascal(hosttext(d), typed);
                populateprocesslist(list, typed, local);
                drawlist(d, list);
            }
            if (item == 1 || item == 2) break;
        }
        if (item == 1) {
            const std::string typed = hosttext(d);
            Cell c{0, 0};
            if (LGetSelect(true, &c, list)) {
                const std::span<const UInt8> name = LGetCellData(c, list);
                std::string answer = hasscheme(typed) ? typed : scheme + typed;
                answer += "/" + std::string(reinterpret_cast<const char*>(name.data()),
                                             std::min<std::size_t>(name.size(), 255));
                dialogframe::topascal(answer, host);
            }
        }
        // Cleared before the list is disposed of, so that listof cannot return a dead list.
        SetWRefCon(window, 0);
        LDispose(list);
        RemoveEventHandler(handler);
    }
    dialogframe::dispose(d);
    dialogframe::hilitecard(1);
    return item;
}

// The result is 0 even on cancel; the caller learns of that from the text in answer. The scheme is
// stripped from the default host so that it can match the bare local address.
SInt16 xanswerprogram(ConstStr255Param prompt, ConstStr255Param defaulthost, StringPtr answer) {
    Str255 host{};
    if (defaulthost) pstrcpy(host, defaulthost);
    dialogframe::stripscheme(host);
    if (runanswerprogramX(prompt, host) == 1)
        pstrcpy(answer, host);
    else
        pstrcpy(answer, resultstr(resultcancelled));
    return 0;
}
