#include "shell/messagebox.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/texthand.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "script/path.h"
#include "shell/eventloop.h"
#include "shell/layering.h"
#include "shell/mainglobals.h"
#include "shell/utilities.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 messageboxkind = 118;
constexpr UInt8 groupstyle = 0x80;
constexpr SInt16 textfontsize = 12;
constexpr SInt16 statusfontsize = 9;
constexpr Point statusorigin{33, 15};  // v, h

std::function<void(std::string_view, bool)> listener;

bool hosted() { return mainglobals.pluginhost != 0; }

msgline* line() { return derefas<msgline>(mainglobals.msgte); }

SInt32 textlength() { return mainglobals.msgtext ? SInt32(GetHandleSize(mainglobals.msgtext)) : 0; }

const UInt8* textbytes() { return mainglobals.msgtext ? deref(mainglobals.msgtext) : nullptr; }

void activate(bool on) {
    if (msgline* l = line()) {
        l->active = on;
        l->caretshown = on;
        l->blinked = TickCount();
    }
}

void select(SInt32 start, SInt32 end) {
    msgline* l = line();
    if (!l) return;
    SInt32 n = textlength();
    l->selstart = std::clamp<SInt32>(std::min(start, end), 0, n);
    l->selend = std::clamp<SInt32>(std::max(start, end), 0, n);
}

// Sets the port of the message box for drawing: text font, white background.
void setupport() {
    SetPortWindowPort(mainglobals.msgwind);
    Rect bounds;
    GetWindowPortBounds(mainglobals.msgwind, &bounds);
    ClipRect(&bounds);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    TextFont(systemFont);
    TextFace(normal);
    TextSize(textfontsize);
}

SInt16 offsetx(SInt32 offset) {
    const UInt8* t = textbytes();
    SInt32 n = std::min<SInt32>(offset, 32767);
    return SInt16(kMessageTextRect.left + (t && n > 0 ? TextWidth(t, 0, SInt16(n)) : 0));
}

// The character offset nearest a horizontal position in the text line.
SInt32 offsetat(SInt16 h) {
    const UInt8* t = textbytes();
    SInt32 n = std::min<SInt32>(textlength(), 32767);
    SInt16 x = kMessageTextRect.left;
    for (SInt32 i = 0; i < n; ++i) {
        SInt16 w = TextWidth(t, SInt16(i), 1);
        if (h < x + w / 2) return i;
        x = SInt16(x + w);
    }
    return n;
}

void drawtextline() {
    Rect area{0, 0, kMessageSeparator, 32767};
    EraseRect(&area);
    FontInfo info;
    GetFontInfo(&info);
    const msgline* l = line();
    SInt32 n = std::min<SInt32>(textlength(), 32767);
    if (n > 0) {
        MoveTo(kMessageTextRect.left, SInt16(kMessageTextRect.top + info.ascent));
        PmainRTdrawgrouproc(0, SInt16(n), textbytes());
    }
    if (!l || !l->active) return;
    Rect mark{kMessageTextRect.top, offsetx(l->selstart), kMessageTextRect.bottom, offsetx(l->selend)};
    if (l->selstart != l->selend) {
        InvertRect(&mark);
    } else if (l->caretshown) {
        mark.right = SInt16(mark.left + 1);
        InvertRect(&mark);
    }
}

void drawstatus() {
    Rect bounds;
    GetWindowPortBounds(mainglobals.msgwind, &bounds);
    Rect area{SInt16(kMessageSeparator + 1), 0, bounds.bottom, bounds.right};
    EraseRect(&area);
    TextSize(statusfontsize);
    MoveTo(statusorigin.h, statusorigin.v);
    DrawString(mainglobals.msgstatus);
    TextSize(textfontsize);
}

void drawseparator() {
    Rect bounds;
    GetWindowPortBounds(mainglobals.msgwind, &bounds);
    RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBForeColor(&grey);
    MoveTo(12, kMessageSeparator);
    LineTo(SInt16(bounds.right - 12), kMessageSeparator);
    restcolor();
}

void flush() {
    GrafPtr port = GetWindowPort(mainglobals.msgwind);
    if (GetPortPenVisibility(port) >= 0) EconomyFlush(port, Handle());
}

// Replaces the selection by the bytes.
void replaceselection(const UInt8* bytes, SInt32 count) {
    msgline* l = line();
    if (!l || !mainglobals.msgtext) return;
    SInt32 start = l->selstart, end = l->selend;
    if (doinsert(bytes, count, mainglobals.msgtext, start, end) != 0) return;
    select(start + count, start + count);
}

// Runs the text line against the current card: an expression shows its
// value, anything else runs as a statement.
void runline() {
    Handle copy;
    if (handtonewh(mainglobals.msgtext, &copy) != 0) return;
    HandleGuard guard(copy);
    mainglobals.msgselect = 1;
    // Statements run against the current card: none without a window.
    if (GetHandleSize(copy) == 0 || mainglobals.windcount <= 0) return;
    fred value{};
    if (evalsendlong(copy, &value) == 0) {
        drawmessage(&value, 0);
        disposfred(&value);
        return;
    }
    cardsendlong(copy, 2, mainglobals.curwind.window);
}

// A key in the text line.
void linekey(UInt8 c) {
    msgline* l = line();
    if (!l) return;
    SInt32 n = textlength();
    switch (c) {
    case 3:
    case 13: runline(); return;
    case 28:  // left
        if (l->selstart != l->selend)
            select(l->selstart, l->selstart);
        else
            select(l->selstart - 1, l->selstart - 1);
        return;
    case 29:  // right
        if (l->selstart != l->selend)
            select(l->selend, l->selend);
        else
            select(l->selend + 1, l->selend + 1);
        return;
    case 30: select(0, 0); return;  // up: the start
    case 31: select(n, n); return;  // down: the end
    case 8:                          // backspace
        if (l->selstart == l->selend) select(l->selstart - 1, l->selend);
        replaceselection(nullptr, 0);
        return;
    case 127:  // forward delete
        if (l->selstart == l->selend) select(l->selstart, l->selend + 1);
        replaceselection(nullptr, 0);
        return;
    default:
        if (c < 32 && c != 9) return;
        replaceselection(&c, 1);
    }
}

void click(Point where) {
    putdownmodes();
    putdownfield();
    mainglobals.msgselect = 0;
    activate(true);
    msgline* l = line();
    SInt32 at = offsetat(where.h);
    if (dclick(where, mainglobals.event.when)) {
        // A double click selects the word under the point.
        const UInt8* t = textbytes();
        SInt32 start = at, end = at, n = textlength();
        auto wordchar = [&](SInt32 i) { return t[i] != ' ' && t[i] != '\t'; };
        while (start > 0 && wordchar(start - 1)) --start;
        while (end < n && wordchar(end)) ++end;
        select(start, end);
    } else if (l && shift()) {
        select(std::min(l->selstart, at), std::max(l->selend, at));
    } else {
        select(at, at);
    }
}

void idle() {
    msgline* l = line();
    if (!l || !l->active || l->selstart != l->selend) return;
    UInt32 now = TickCount();
    if (now - l->blinked < GetCaretTime()) return;
    l->blinked = now;
    l->caretshown = !l->caretshown;
    Rect caret{kMessageTextRect.top, offsetx(l->selstart), kMessageTextRect.bottom, 0};
    caret.right = SInt16(caret.left + 1);
    InvertRect(&caret);
}

bool isfindempty(std::string_view text) {
    static constexpr std::string_view find = "find \"\"";
    if (text.size() != find.size()) return false;
    for (std::size_t i = 0; i < find.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != find[i]) return false;
    return true;
}

} // namespace

void setmessagelistener(std::function<void(std::string_view line, bool status)> l) { listener = std::move(l); }

void initmes() {
    mainglobals.palette = GetCTable(8);
    if (!hosted()) {
        // Creating the window must not disturb the global record.
        std::unique_ptr<mainglobalsrec> saved(new mainglobalsrec(mainglobals));
        Rect screen = velscreen::bounds();
        SInt16 left = SInt16((screen.left + screen.right - kMessageBoxWidth) / 2);
        SInt16 bottom = SInt16(screen.bottom - kMessageBoxBottomGap);
        Rect bounds{SInt16(bottom - kMessageBoxHeight), left, bottom, SInt16(left + kMessageBoxWidth)};
        WindowRef window = 0;
        CreateNewWindow(kFloatingWindowClass,
                        kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowSideTitlebarAttribute, &bounds,
                        &window);
        mainglobals = *saved;
        if (window) {
            ChangeWindowAttributes(window, 0, kWindowHideOnSuspendAttribute);
            BringToFront(window);
        }
        mainglobals.msgwind = window;
    }
    mainglobals.smallpalette = GetCTable(1);
    if (hosted() || !mainglobals.msgwind) return;
    SetWindowKind(mainglobals.msgwind, messageboxkind);
    mainglobals.msgte = NewHandleClear(sizeof(msgline));
    if (!mainglobals.msgtext) mainglobals.msgtext = NewHandle(0);
    mainglobals.msgstatus[0] = 0;
    mainglobals.msgselect = 1;
}

void runmess(SInt16 action, UInt32 parameter) {
    if (hosted() || !mainglobals.msgwind) return;
    PortGuard guard(GetWindowPort(mainglobals.msgwind));
    setupport();
    switch (action) {
    case actionredraw: {
        lockscreen();
        Rect bounds;
        GetWindowPortBounds(mainglobals.msgwind, &bounds);
        EraseRect(&bounds);
        drawtextline();
        drawseparator();
        drawstatus();
        unlockscreen();
        break;
    }
    case actionclick:
        click(parampoint(parameter));
        drawtextline();
        break;
    case actionidle: idle(); break;
    case actionkey: {
        UInt8 c = UInt8(parameter & 0xFF);
        bool arrow = c >= 28 && c <= 31;
        if (arrow && mainglobals.msgselect) break;
        if (mainglobals.msgselect) select(0, textlength());
        activate(true);
        mainglobals.msgselect = 0;
        linekey(c);
        if (mainglobals.msgwind) {
            setupport();
            drawtextline();
        }
        break;
    }
    case actionmouse:
        if (!mainglobals.lockcursor)
            showthemecursor(parampoint(parameter).v < kMessageSeparator ? kThemeIBeamCursor : kThemeArrowCursor);
        break;
    default: break;
    }
}

void showmes() {
    WindowRef window = mainglobals.msgwind;
    if (hosted() || !window || IsWindowVisible(window)) return;
    lockscreen();
    Rect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    GDHandle device = Handle();
    Rect available{};
    GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, nullptr);
    GetAvailableWindowPositioningBounds(device, &available);
    Rect widths{};
    GetWindowStructureWidths(window, &widths);
    // The content may go where its frame stays inside the available bounds.
    Rect fit = available;
    InsetRect(&fit, SInt16((widths.left + widths.right) / 2), SInt16((widths.top + widths.bottom) / 2));
    OffsetRect(&fit, SInt16((widths.left - widths.right) / 2), 0);
    SInt16 excessh = SInt16((r.right - r.left) - (fit.right - fit.left));
    if (excessh > 0) InsetRect(&r, SInt16(excessh / 2), 0);
    SInt16 excessv = SInt16((r.bottom - r.top) - (fit.bottom - fit.top));
    if (excessv > 0) InsetRect(&r, 0, SInt16(excessv / 2));
    if (r.bottom > fit.bottom) OffsetRect(&r, 0, SInt16(fit.bottom - r.bottom));
    if (r.right > fit.right) OffsetRect(&r, SInt16(fit.right - r.right), 0);
    if (r.left < fit.left) OffsetRect(&r, SInt16(fit.left - r.left), 0);
    SetWindowBounds(window, kWindowContentRgn, &r);
    mainglobals.msgselect = 1;
    activate(false);
    ShowWindow(window);
    if (velprocess::front() && !AreFloatingWindowsVisible()) ShowFloatingWindows();
    selectwindow(window);
    runmess(actionredraw, 0);
    hilitewindows();
    unlockscreen();
}

void hidemes() {
    if (hosted() || !mainglobals.msgwind) return;
    if (IsWindowVisible(mainglobals.msgwind)) HideWindow(mainglobals.msgwind);
    hilitewindows();
}

void drawmessage(fred* value, UInt16 tostatus) {
    lockscreen();
    showmes();
    // A text copy of the value, leaving the caller's record as it is.
    fred copy = *value;
    if (copy.kind == fredowned || copy.kind == fredcopy) copy.kind = fredborrowed;
    Handle text;
    if (fredtonewh(&copy, &text) != 0) {
        unlockscreen();
        return;
    }
    HandleGuard guard(text);
    const UInt8* t = deref(text);
    Size n = GetHandleSize(text);
    Size first = 0;
    while (first < n && t[first] != 13) ++first;
    std::string_view shown(reinterpret_cast<const char*>(t), std::size_t(first));
    if (tostatus) {
        std::size_t keep = std::min<std::size_t>(shown.size(), 255);
        mainglobals.msgstatus[0] = UInt8(keep);
        std::memcpy(mainglobals.msgstatus + 1, shown.data(), keep);
        shown = shown.substr(0, keep);
    } else if (mainglobals.msgtext) {
        SetHandleSize(mainglobals.msgtext, first);
        if (MemError() == noErr && first) std::memcpy(deref(mainglobals.msgtext), deref(text), std::size_t(first));
        if (isfindempty(shown)) {
            activate(true);
            select(6, 6);
            mainglobals.msgselect = 0;
        } else {
            activate(false);
            select(0, 0);
            mainglobals.msgselect = 1;
        }
    }
    if (mainglobals.msgwind && !hosted()) {
        PortGuard port(GetWindowPort(mainglobals.msgwind));
        setupport();
        if (tostatus)
            drawstatus();
        else
            drawtextline();
    }
    unlockscreen();
    if (mainglobals.msgwind && !hosted()) flush();
    if (listener) listener(shown, tostatus != 0);
}

void PmainRTdrawgrouproc(SInt16 first, SInt16 count, const UInt8* text) {
    Point start;
    GetPen(&start);
    DrawText(text, first, count);
    GrafPortRecord* port = GetPortRecord(GetQDPort());
    if (!mainglobals.showgroups || !port || !(port->txFace & groupstyle) || count <= 1 || text[first] == 13) return;
    Point end;
    GetPen(&end);
    PenStateGuard pen;
    RGBColor grey{0x8000, 0x8000, 0x8000}, saved;
    GetForeColor(&saved);
    RGBForeColor(&grey);
    PenSize(1, 2);
    MoveTo(start.h, SInt16(start.v + 2));
    LineTo(SInt16(end.h - 1), SInt16(start.v + 2));
    RGBForeColor(&saved);
}
