/*
 * Runs the message box, a floating window whose text line edits mainglobals.msgtext and whose
 * status line draws mainglobals.msgstatus. initmes makes the window, showmes fits and shows it,
 * and runmess routes actions to it; a return or enter key runs the text line, and drawmessage puts
 * values into either line. mainglobals.msgselect ties these together: while it is 1, the next
 * typed key replaces the whole line. When hosted no window is made, yet drawmessage still keeps
 * the line and tells the listener.
 */
#include "shell/messagebox.h"

#include "card/fieldactivation.h"
#include "render/fieldconfig.h"
#include "card/textediting.h"
#include "foundation/callbacks.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/texthand.h"
#include "platform/palettes.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/appearance.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "script/path.h"
#include "shell/layering.h"
#include "shell/windowactions.h"
#include "state/mainglobals.h"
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

// The text line's record, editing mainglobals.msgtext.
TEHandle line() {
    TEHandle te = mainglobals.msgte;
    if (!IsValidTE(te)) return TEHandle();
    // The handle in msgtext may have been replaced since the last call, so the record is pointed
    // at the current one before it is used.
    if (mainglobals.msgtext && TEGetText(te) != mainglobals.msgtext) TEUseTextHandle(mainglobals.msgtext, te);
    return te;
}

SInt32 textlength() { return mainglobals.msgtext ? SInt32(GetHandleSize(mainglobals.msgtext)) : 0; }

void activate(bool on) {
    if (TEHandle te = line()) on ? TEActivate(te) : TEDeactivate(te);
}

void select(SInt32 start, SInt32 end) {
    if (TEHandle te = line()) TESetSelect(start, end, te);
}

// Sets the port of the message box for drawing: text font, white background.
void setupport() {
    SetPortWindowPort(mainglobals.msgwind);
    Rect bounds;
    GetWindowPortBounds(mainglobals.msgwind, &bounds);
    ClipRect(&bounds);
    SetThemeBackground(kThemeBrushDocumentWindowBackground, GetPixDepth(GetPortPixMap(GetWindowPort(mainglobals.msgwind))),
                       true);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    restcolor();
    TextFont(systemFont);
    TextFace(normal);
    TextSize(textfontsize);
}

void drawtextline() {
    Rect area{0, 0, kMessageSeparator, 32767};
    EraseRect(&area);
    if (TEHandle te = line()) TEUpdate(&area, te);
}

void drawstatus() {
    Rect bounds;
    GetWindowPortBounds(mainglobals.msgwind, &bounds);
    Rect area{SInt16(kMessageSeparator + 1), 0, bounds.bottom, bounds.right};
    EraseRect(&area);
    // The size goes back to 12 after the string is drawn, because the text line is drawn in the
    // same port.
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
    if (GetPortPenVisibility(port) >= 0) EconomyFlush(port, RgnHandle());
}

// Runs the text line against the current card: an expression shows its
// value, anything else runs as a statement with the global variables.
void runline() {
    // The statement may put something into the message box, which rewrites msgtext, so a copy is
    // run.
    Handle copy;
    if (handtonewh(mainglobals.msgtext, &copy) != 0) return;
    HandleGuard guard(copy);
    // Set before the line runs: if the statement shows find "", drawmessage sets msgselect to 0,
    // and setting it to 1 afterwards would undo that.
    mainglobals.msgselect = 1;
    // Statements run against the current card: none without a window.
    if (GetHandleSize(copy) == 0 || mainglobals.windcount <= 0) return;
    (void)messageboxline(copy, mainglobals.curwind.window);  // the line's errors were shown where they happened
}

// A key in the text line: return and enter run it, anything else goes to
// the record.
void linekey(UInt8 c) {
    TEHandle te = line();
    if (!te) return;
    if (c == 3 || c == 13) {
        runline();
        return;
    }
    tekey(c, te);
}

void click(Point where) {
    (void)putdownmodes();  // a click in the message box goes on whatever a handler answers; errors were shown
    (void)putdownfield();  // as above
    // Ending the painting or the field draws the card window, whose port is
    // left current, and their handlers may make any port current.
    setupport();
    // The next key now goes in at the click instead of replacing the line.
    mainglobals.msgselect = 0;
    activate(true);
    (void)dclick(where, mainglobals.event.when);
    if (TEHandle te = line()) TEClick(where, shift() != 0, te);
}

void idle() {
    if (TEHandle te = line()) TEIdle(te);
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
    if (const CTabHandle standard = GetCTable(8)) {
        mainglobals.palette = NewPalette(256, standard, pmTolerant, 0);
        DisposeCTable(standard);
    }
    if (!hosted()) {
        // Creating the window must not disturb the global record.
        std::unique_ptr<mainglobalsrec> saved(new mainglobalsrec(mainglobals));
        Rect screen = velscreen::bounds();
        SInt16 left = SInt16((screen.left + screen.right - kMessageBoxWidth) / 2);
        SInt16 bottom = SInt16(screen.bottom - kMessageBoxBottomGap);
        // On a 1024 by 768 screen starting at 0, left is (1024 - 550) / 2 = 237 and bottom is 768
        // - 7 = 761, so the box spans 237 to 787 across and 724 to 761 down.
        Rect bounds{SInt16(bottom - kMessageBoxHeight), left, bottom, SInt16(left + kMessageBoxWidth)};
        WindowRef window = 0;
        // Without memory for it window stays 0: there is no message box.
        (void)CreateNewWindow(kFloatingWindowClass,
                              kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowSideTitlebarAttribute,
                              &bounds, &window);
        mainglobals = *saved;
        if (window) {
            ChangeWindowAttributes(window, 0, kWindowHideOnSuspendAttribute);
            BringToFront(window);
        }
        // Stored after the record is restored, which would otherwise wipe it out.
        mainglobals.msgwind = window;
    }
    if (const CTabHandle mono = GetCTable(1)) {
        mainglobals.smallpalette = NewPalette(2, mono, pmTolerant, 0);
        DisposeCTable(mono);
    }
    // The palettes are made in either case; when hosted or without a window, the text line and its
    // globals are left as they were.
    if (hosted() || !mainglobals.msgwind) return;
    SetWindowKind(mainglobals.msgwind, messageboxkind);
    if (!mainglobals.msgtext) mainglobals.msgtext = NewHandle(0);
    {
        PortGuard port(GetWindowPort(mainglobals.msgwind));
        // TENew takes the font, face and size from the current port, so they are set on the
        // message box's port first.
        TextFont(systemFont);
        TextFace(normal);
        TextSize(textfontsize);
        mainglobals.msgte = TENew(&kMessageTextRect, &kMessageTextRect);
    }
    if (TEHandle te = mainglobals.msgte) {
        teconfigure(1, te);
        TEUseTextHandle(mainglobals.msgtext, te);
    }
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
        // While msgselect is 1 an arrow key is dropped, since it would otherwise select the line
        // and clear the flag without typing anything.
        if (arrow && mainglobals.msgselect) break;
        // With msgselect 1, typing x selects the old line first, so x replaces it; with 0, x goes
        // in at the insertion point.
        if (mainglobals.msgselect) select(0, textlength());
        activate(true);
        // Cleared before linekey, because a return key makes runline set it to 1 again.
        mainglobals.msgselect = 0;
        linekey(c);
        // The key may have run a statement, which can change the current port or the window, so
        // both are looked at again before drawing.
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
    GDHandle device = GDHandle();
    Rect available{};
    GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, nullptr);
    GetAvailableWindowPositioningBounds(device, &available);
    Rect widths{};
    GetWindowStructureWidths(window, &widths);
    // The content may go where its frame stays inside the available bounds.
    Rect fit = available;
    // Halving the sum insets both sides alike, and the next line shifts the result to the real
    // frame widths. For 0 to 800 with frames of 12 on the left and 2 on the right, 7 to 793
    // becomes 12 to 798.
    InsetRect(&fit, SInt16((widths.left + widths.right) / 2), SInt16((widths.top + widths.bottom) / 2));
    OffsetRect(&fit, SInt16((widths.left - widths.right) / 2), 0);
    // A box 550 wide in a space of 500 has an excess of 50 and loses 25 on each side, which keeps
    // its centre.
    SInt16 excessh = SInt16((r.right - r.left) - (fit.right - fit.left));
    if (excessh > 0) InsetRect(&r, SInt16(excessh / 2), 0);
    SInt16 excessv = SInt16((r.bottom - r.top) - (fit.bottom - fit.top));
    if (excessv > 0) InsetRect(&r, 0, SInt16(excessv / 2));
    if (r.bottom > fit.bottom) OffsetRect(&r, 0, SInt16(fit.bottom - r.bottom));
    if (r.right > fit.right) OffsetRect(&r, SInt16(fit.right - r.right), 0);
    // Checked after the right edge, so the left edge wins when both cannot be met.
    if (r.left < fit.left) OffsetRect(&r, SInt16(fit.left - r.left), 0);
    (void)SetWindowBounds(window, kWindowContentRgn, &r);  // short of memory the box stays where and as it was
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
    // A value that cannot become text leaves both lines unchanged, though showmes has already run;
    // the screen lock taken above must be released here.
    if (fredtonewh(&copy, &text) != 0) {
        unlockscreen();
        return;
    }
    HandleGuard guard(text);
    const UInt8* t = deref(text);
    Size n = GetHandleSize(text);
    Size first = 0;
    while (first < n && t[first] != 13) ++first;
    // shown points into the block of text, so the guard has to live until the listener has been
    // called. A value of ab, return, cd gives ab.
    std::string_view shown(reinterpret_cast<const char*>(t), std::size_t(first));
    if (tostatus) {
        // msgstatus is a Pascal string with one length byte, so 300 characters are cut to 255, and
        // the listener is given the cut line as well.
        std::size_t keep = std::min<std::size_t>(shown.size(), 255);
        mainglobals.msgstatus[0] = UInt8(keep);
        std::memcpy(mainglobals.msgstatus + 1, shown.data(), keep);
        shown = shown.substr(0, keep);
    } else if (mainglobals.msgtext) {
        // Without a message box window the contents are kept all the same.
        if (TEHandle te = line())
            TESetText(deref(text), SInt32(first), te);
        else
            (void)PtrToXHand(derefread(text), mainglobals.msgtext, first);  // short of memory: the old line stays
        // Offset 6 lies between the two quotes of find "", after four letters, a space and the
        // first quote. With msgselect 0 the text typed next goes in there, while another line is
        // replaced by the next key.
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
    // The pen is 1 wide and 2 high, so stopping at end.h - 1 ends the line with the text: for text
    // from 10 to 40 it covers columns 10 to 39.
    LineTo(SInt16(end.h - 1), SInt16(start.v + 2));
    RGBForeColor(&saved);
}
