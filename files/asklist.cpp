// The list dialog of ask list (dialog 660): its grammar, the dialog sized to
// its lines and the screen, its filter with keyboard navigation and
// type-ahead, the mouse wheel, and the entry point for external code.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "foundation/errors.h"
#include "foundation/flush.h"
#include "commands/putting.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "properties/valuewords.h"
#include "appshell/dispatch.h"
#include "script/operands.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/windowmotion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>


namespace {

// Puts up a modal list of lines and hands back the selected ones, as numbers or as text.
// asklistcommand::run reads the clauses into an asklistrec, and runlist measures the lines, lays
// out the dialog, fills the list and loops until a button ends it. The list handle sits in the
// window's refcon, where the event filter and the mouse wheel handler find it, so it is set before
// the loop and cleared before the list is disposed. The filter leaves presses in lastpress for
// runlist to track, and type-ahead lives in one shared record that runlist clears at the start.
constexpr SInt16 rowheight = 16;
// Type-ahead: keys closer together than this go on the same search.
constexpr UInt32 typeaheadticks = 90;

// The running search: the characters so far and the tick of the last key that changed them. There
// is one for the program, so runlist resets it and a new list does not go on with the search of
// the one before.
struct Typeahead {
    std::string typed;
    UInt32 last = 0;
} typeahead;

// The list of a dialog's window, 0 when it holds none.
ListHandle listof(WindowRef window) {
    // The refcon is checked before use because the mouse wheel handler asks about whatever window
    // is in front, and another window may keep something else there.
    const ListHandle list = ListHandle(GetWRefCon(window));
    return IsValidList(list) ? list : 0;
}

SInt32 rowcount(ListHandle list) {
    ListBounds b;
    GetListDataBounds(list, &b);
    // The list is made with its rows starting at 0, so the bottom of its data bounds, which lies
    // one past the last row, is also their number.
    return b.bottom;
}

SInt32 firstselected(ListHandle list) {
    Cell c{0, 0};
    // LGetSelect searches onward from the cell given and moves it to the selected cell it finds,
    // so starting at row 0 gives the topmost one. The answer is -1 when nothing is selected.
    return LGetSelect(true, &c, list) ? c.v : -1;
}

// Moves the first selected cell to the row: it is deselected and the row
// selected; any other selected cell stays.
void movefirstselected(ListHandle list, SInt32 row) {
    // With rows 2 and 5 selected, a move to row 3 leaves 3 and 5. When the first selected row is
    // already the one wanted, nothing is deselected, so it does not flicker off and on.
    if (const SInt32 first = firstselected(list); first >= 0 && first != row) LSetSelect(false, Cell{first, 0}, list);
    LSetSelect(true, Cell{row, 0}, list);
}

// Selects the row alone; with a row below 0, none.
void selectonly(ListHandle list, SInt32 row) {
    Cell c{0, 0};
    while (LGetSelect(true, &c, list)) {
        if (c.v != row) LSetSelect(false, c, list);
        // Steps past the cell just found. The row to keep stays selected, so without this step
        // LGetSelect would find it again and the loop would not end.
        ++c.v;
    }
    if (row >= 0) LSetSelect(true, Cell{row, 0}, list);
}

// Scrolls so that the row is visible.
void showrow(ListHandle list, SInt32 row) {
    ListBounds visible;
    GetListVisibleCells(list, &visible);
    Rect view;
    GetListViewBounds(list, &view);
    // Only whole rows count: the division drops a row that is partly in view, and at least one row
    // is assumed so that the sums below hold in a very low list.
    const SInt32 shown = std::max(1, (view.bottom - view.top) / rowheight);
    // Scrolls the least that brings the row in. With 10 rows shown from row 4, row 14 scrolls down
    // by 14 - 13 = 1 and becomes the last one shown, row 2 scrolls up by 2 and becomes the first,
    // and rows 4 to 13 do not scroll.
    if (row < visible.top)
        LScroll(0, row - visible.top, list);
    else if (row >= visible.top + shown)
        LScroll(0, row - (visible.top + shown - 1), list);
}

// Home, end and the page keys scroll; the up and down arrows move the first
// selected row one row (with command to the first or last row), and with no
// row selected select the last or first row.
bool navigatelist(ListHandle list, char c, bool command) {
    // Returns true when the key was one of these, even if nothing could move, so that
    // PcomaRTlistdlog does not go on to use it for type-ahead.
    ListBounds visible;
    GetListVisibleCells(list, &visible);
    // A page keeps the row at its far edge in view.
    const SInt32 page = std::max(1, visible.bottom - visible.top - 1);
    const SInt32 rows = rowcount(list);
    switch (c) {
    // Scrolling by the number of rows is at least as far as the list can go, and LScroll stops at
    // the ends. The selection is not touched by these four keys.
    case 1: LScroll(0, -rows, list); return true;
    case 4: LScroll(0, rows, list); return true;
    case 11: LScroll(0, -page, list); return true;
    case 12: LScroll(0, page, list); return true;
    case 30:
    case 31: {
        // An empty list has no row to go to, and the clamp below would get an upper limit of -1
        // under its lower limit of 0, which std::clamp does not allow.
        if (rows == 0) return true;
        const bool up = c == 30;
        const SInt32 first = firstselected(list);
        SInt32 row;
        // Command goes before the test for a selection, so it reaches the first or last row
        // whether or not a row is selected. Without it the step stops at the ends: in a list of 5
        // rows, down from row 4 stays at row 4.
        if (command)
            row = up ? 0 : rows - 1;
        else if (first < 0)
            row = up ? rows - 1 : 0;
        else
            row = std::clamp<SInt32>(first + (up ? -1 : 1), 0, rows - 1);
        movefirstselected(list, row);
        showrow(list, row);
        return true;
    }
    default:
        return false;
    }
}

// Type-ahead: the first row that begins with what was typed within the last
// 90 ticks, and no row when none does; backspace takes back the last
// character typed. A text that would pass 255 characters beeps and starts
// again.
bool searchlist(ListHandle list, char c) {
    constexpr char backspace = 8;
    // The character is taken as unsigned, since Mac Roman letters above 127 would be negative in a
    // signed char and be refused as control characters.
    if (UInt8(c) < 32 && c != backspace) return false;
    const UInt32 now = TickCount();
    // Backspace does not look at the clock: it shortens the last search even after a long pause,
    // and by setting the time anew lets the next character go on from there.
    if (c == backspace) {
        if (!typeahead.typed.empty()) typeahead.typed.pop_back();
    } else if (typeahead.typed.size() > 254) {
        VLBeep();
        typeahead.typed.clear();
        return false;
    } else {
        // The subtraction is unsigned, so it stays right when the tick count wraps round: from
        // 0xFFFFFFF0 to 0x10 it gives 32 ticks.
        if (now - typeahead.last > typeaheadticks) typeahead.typed.clear();
        typeahead.typed.push_back(c);
    }
    typeahead.last = now;
    // Each key searches again from row 0 with the whole text typed so far, so the match can be
    // above the row selected now. After "b" has found "beta", "ba" can still go up or down to the
    // first row beginning with "ba".
    Cell found{0, 0};
    if (!LSearch(typeahead.typed.data(), SInt16(std::min<std::size_t>(typeahead.typed.size(), 255)),
                 PlistRTasklistmatchproc, &found, list)) {
        // The typed text is kept when nothing matches, so backspace can go back to the text that
        // did match.
        selectonly(list, -1);
        return true;
    }
    selectonly(list, found.v);
    showrow(list, found.v);
    return true;
}

// Draws the cells and then a theme frame round them. The scroll bar lies to the right of the
// list's view, so the frame is stretched to the bar's right edge to enclose both.
void drawlist(DialogRef dialog, ListHandle list) {
    Rect view;
    GetListViewBounds(list, &view);
    EraseRect(&view);
    LUpdate(nullptr, list);
    Rect frame = view;
    if (ControlRef bar = GetListVerticalScrollBar(list)) {
        Rect b;
        GetControlBounds(bar, &b);
        frame.right = b.right;
    }
    DrawThemeListBoxFrame(&frame, IsWindowHilited(GetDialogWindow(dialog)) ? kThemeStateActive : kThemeStateInactive);
}

// Where the last press in the list was, for runlist.
Point lastpress{};

// True when the item could be clicked now: it is a control, visible, active and not hilited. The
// keys that stand for a button ask this first, so they cannot press a button that is hidden or
// dimmed.
bool buttonlive(DialogRef d, SInt16 item) {
    ControlRef c;
    if (GetDialogItemAsControl(d, item, &c) != noErr) return false;
    return IsControlVisible(c) && IsControlActive(c) && GetControlHilite(c) == 0;
}

} // namespace

bool listkeys::navigate(ListHandle list, char c, bool command) { return navigatelist(list, c, command); }

// Gives the largest content rectangle a window can have on the main screen: the available bounds,
// cut by limitrect, less the widths of the window's own title bar and borders. Without a window
// nothing is taken off for them.
void GetMaxRect(WindowRef window, Rect* rect) {
    GetAvailableWindowPositioningBounds(GetMainDevice(), rect);
    limitrect(rect);
    Rect widths{};
    if (window) GetWindowStructureWidths(window, &widths);
    rect->left = SInt16(rect->left + widths.left);
    rect->top = SInt16(rect->top + widths.top);
    rect->right = SInt16(rect->right - widths.right);
    rect->bottom = SInt16(rect->bottom - widths.bottom);
}

// The comparison LSearch calls for a cell: 0 means a match and 1 goes on to the next. A cell
// shorter than the prefix cannot match, and only the first prefixlength bytes are compared, so
// "Be" finds "Berlin" but "Berlin" does not find "Be".
SInt16 PlistRTasklistmatchproc(const void* cell, const void* prefix, SInt16 celllength, SInt16 prefixlength) {
    if (celllength <= 0 || !cell || celllength < prefixlength) return 1;
    return IdenticalText(cell, prefix, prefixlength, prefixlength) == 0 ? 0 : 1;
}

// Works for the front window when its refcon holds a list. In other cases, and for the sideways
// wheel, it returns eventNotHandledErr, so that other handlers still get the event.
OSStatus PcomaRTasklistmousewheelproc(EventHandlerCallRef, EventRef event, void*) {
    const auto [axis, delta, modifiers] = velhandlers::wheelof(event, kEventMouseWheelAxisX);
    WindowRef window = FrontNonFloatingWindow();
    const ListHandle list = window ? listof(window) : 0;
    if (axis != kEventMouseWheelAxisY || delta == 0 || !list) return eventNotHandledErr;
    const bool option = modifiers & optionKey, command = modifiers & cmdKey;
    // The modifiers choose the rows for one wheel event: 1 without any, 5 with option, 10 with
    // command, 20 with both. Only the sign of delta counts, not its size, and a positive one
    // scrolls towards the top.
    const SInt32 step = option && command ? 20 : command ? 10 : option ? 5 : 1;
    PortGuard guard(GetWindowPort(window));
    LScroll(0, delta > 0 ? -step : step, list);
    return noErr;
}

// The part of the event filter that does not depend on how the list is drawn or what keys do in
// it. It returns 1 when *item is set and the dialog should get it, 0 when there is nothing more
// for the caller to do, and -1 for a key left to the caller. The caller passes its own drawing
// procedure and the place for the press.
int listdialog::common(DialogRef dialog, EventRecord* event, SInt16* item, Point* press,
                       void (*draw)(DialogRef, ListHandle)) {
    WindowRef window = GetDialogWindow(dialog);
    const ListHandle list = listof(window);
    switch (event->what) {
    case updateEvt: {
        // The modal loop receives the update events of the windows behind as well. They must be
        // answered with BeginUpdate and EndUpdate, as an update region that is not cleared makes
        // the same event come again and again.
        if (WindowRef(event->message) != window) {
            WindowRef w = WindowRef(event->message);
            if (DialogRef other = GetDialogFromWindow(w)) {
                BeginUpdate(w);
                DrawDialog(other);
                EndUpdate(w);
            } else {
                updatewindow(w, 0);
            }
            return 0;
        }
        PortGuard guard(GetWindowPort(window));
        BeginUpdate(window);
        setdefault(dialog);
        DrawDialog(dialog);
        if (list) draw(dialog, list);
        EndUpdate(window);
        // The drawing is done, so the event is made a null event and the dialog does not handle
        // the update a second time.
        event->what = nullEvent;
        return 0;
    }
    case osEvt: {
        ControlRef root;
        // The top byte of the message tells a suspend or resume event from other system events.
        // The root control carries the dialog's whole set of controls, so they dim and light up
        // together.
        if (((event->message >> 24) & 0xFF) == suspendResumeMessage && GetRootControl(window, &root) == noErr) {
            if (event->message & resumeFlag) ActivateControl(root); else DeactivateControl(root);
        }
        return 0;
    }
    case mouseDown: {
        if (!list) return 0;
        Point local = event->where;
        {
            PortGuard guard(GetWindowPort(window));
            GlobalToLocal(&local);
        }
        Rect area;
        // Item 3 is the area of the list. The press is only noted here and reported as a hit on
        // item 3; runlist does the tracking with LClick after the dialog returns.
        getdlgrect(dialog, 3, &area);
        if (!PtInRect(local, &area)) return 0;
        *press = local;
        *item = 3;
        return 1;
    }
    case keyDown:
    case autoKey: {
        const char c = char(event->message & 0xFF);
        // Option-return is let through unchanged, before the test below that could take a return
        // as the default button.
        if (c == 13 && (event->modifiers & optionKey)) return 0;
        // Escape and command-period press the cancel button. It must be item 2, set as the
        // dialog's cancel item and live; with withoutcancel set the test is passed over and these
        // keys go on like any other.
        if (!mainglobals.withoutcancel && (c == 27 || (c == '.' && (event->modifiers & cmdKey)))) {
            if (GetDialogCancelItem(dialog) != 2 || !buttonlive(dialog, 2)) return 0;
            ControlRef cancel;
            if (GetDialogItemAsControl(dialog, 2, &cancel) == noErr) flashcontrol(cancel);
            *item = 2;
            return 1;
        }
        if (keyabort(0, c)) {
            if (buttonlive(dialog, 1)) {
                flashdefault(dialog);
                *item = 1;
                return 1;
            }
            // The default button cannot be pressed now, so the key is swallowed here; it does not
            // reach the list as typing either.
            event->what = nullEvent;
            return 0;
        }
        return -1;
    }
    default:
        return 0;
    }
}

Boolean PcomaRTlistdlog(DialogRef dialog, EventRecord* event, SInt16* item) {
    const int done = listdialog::common(dialog, event, item, &lastpress, drawlist);
    if (done >= 0) return done == 1;
    WindowRef window = GetDialogWindow(dialog);
    const ListHandle list = listof(window);
    if (list) {
        const char c = char(event->message & 0xFF);
        PortGuard guard(GetWindowPort(window));
        // Arrows, home, end and the page keys come first, as all of them are control characters
        // that searchlist refuses. The key is then used up whether or not either of the two took
        // it.
        if (!navigatelist(list, c, event->modifiers & cmdKey)) searchlist(list, c);
        event->what = nullEvent;
    }
    return false;
}

// Returns the number of the button that ended the dialog, 1 or 2, and also 2 when the dialog or
// its list cannot be made, so that the caller sees a cancel. For button 1 the selected rows are
// appended to result; for 2 it is left as it was. It moves request->items along to the ending
// zero, so the request serves one run.
SInt16 runlist(asklistrec* request, Handle result) {
    dialogframe::Frame frame;
    dialogframe::hilitecard(0);
    typeahead = Typeahead{};
    // Kept for the layout below. The global itself is read by the filter during the loop and
    // cleared at the end, so it holds for this one dialog.
    const bool nocancel = mainglobals.withoutcancel;
    DialogRef d = GetNewDialog(660, nullptr, kFirstWindowOfClass);
    if (!d) {
        dialogframe::hilitecard(1);
        return 2;
    }
    WindowRef window = GetDialogWindow(d);
    lockscreen();
    PortGuard guard(GetDialogPort(d));
    // Font, size and style 0 are the system's defaults. They are set before the lines are
    // measured, since TextWidth goes by the font of the current port.
    TextFont(0);
    TextSize(0);
    TextFace(0);
    // The room on the screen around the wanted centre.
    Rect room;
    {
        Rect probe{0, 0, 10, 10};
        BitMap bits;
        const Rect screen = GetQDGlobalsScreenBits(&bits)->bounds;
        // -1 stands for the middle of the main screen, for each coordinate separately: on a screen
        // 1024 wide h becomes 512.
        const SInt32 ch = request->h == -1 ? (screen.left + screen.right) / 2 : request->h;
        const SInt32 cv = request->v == -1 ? (screen.top + screen.bottom) / 2 : request->v;
        OffsetRect(&probe, SInt16(ch - 5), SInt16(cv - 5));
        WindowRef temp;
        // The window is made only so that GetMaxRect can read the widths of a document window's
        // title bar and borders, and it goes at once. If it cannot be made, the room is taken
        // without them.
        if (CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &probe, &temp) == noErr) {
            GetMaxRect(temp, &room);
            DisposeWindow(temp);
        } else {
            GetMaxRect(WindowRef(), &room);
        }
        InsetRect(&room, 20, 20);
    }
    const int roomh = room.bottom - room.top - 70, roomw = room.right - room.left - 62;
    // The lines: the widest, how many (the empty one after the last return too).
    std::vector<std::pair<const UInt8*, int>> rows;
    int widest = 240, count = 0;
    {
        // The rows point into the caller's text and copy nothing, so that text must stay where it
        // is until the cells are filled. The scan runs to a zero byte, which the text must end
        // with.
        const UInt8* p = request->items;
        for (;;) {
            ++count;
            const UInt8* start = p;
            while (*p != 13 && *p != 0) ++p;
            // A line longer than 255 characters is cut to 255 for its row; the scan has already
            // gone on to its end, so the rest does not turn into another row.
            const int length = int(std::min<std::ptrdiff_t>(p - start, 255));
            // An empty line is counted but gets no row. "a", "", "b" with a return after each
            // gives a count of 4 and two rows.
            if (length > 0) {
                rows.emplace_back(start, length);
                widest = std::max(widest, int(TextWidth(start, 0, SInt16(length))));
            }
            if (*p == 0) break;
            ++p;
        }
        request->items = p;
    }
    const int width = std::min(roomw, widest + 16);
    // The count has one more than the lines, for the empty one after the last return. 12 lines
    // give a count of 13 and 12 rows wanted; 9 lines or fewer still ask for 10 rows, so a short
    // list does not make a tiny dialog.
    const int wanted = count - 1 <= 9 ? 10 : count - 1;
    int promptlines = 0;
    if (request->prompt[0]) {
        // The rectangle has the same left and right edges as the prompt's box below, so the lines
        // getlines counts are the lines that will be drawn.
        Rect measure{15, 15, 29000, SInt16(width + 25)};
        promptlines = getlines(request->prompt, &measure);
    }
    DialogItemType type;
    ControlRef control;
    Rect box;
    GetDialogItem(d, 4, &type, &control, &box);
    box = Rect{15, 15, SInt16(15 + 18 * promptlines), SInt16(width + 25)};
    SetDialogItem(d, 4, type, nullptr, &box);
    const int visible = std::max(1, std::min(wanted, (roomh - 18 * promptlines - 36) / 18));
    Rect area;
    GetDialogItem(d, 3, &type, &control, &area);
    area.left = 15;
    area.right = SInt16(width + 25);
    // The list starts 15 below the top, or 18 below the prompt's lines of 18 pixels each. A prompt
    // of 2 lines puts it at 15 + 36 + 18 = 69.
    area.top = SInt16(15 + (promptlines ? 18 * promptlines + 18 : 0));
    area.bottom = SInt16(area.top + rowheight * visible);
    SetDialogItem(d, 3, type, nullptr, &area);
    // 88 is 70 plus the gap of 18 under a prompt, so the space under the list is the same either
    // way. 10 rows without a prompt end at 175 in a window 230 high, and the buttons start at 194;
    // with a prompt of 2 lines these are 229, 284 and 248.
    const int height = rowheight * visible + 18 * promptlines + (promptlines ? 88 : 70);
    SizeWindow(window, SInt16(width + 41), SInt16(height), false);
    dialogframe::place(d, request->h, request->v);
    // Its frame on the main screen below the menu bar; one too tall or wide
    // keeps its title bar and left edge there.
    (void)ConstrainWindowToScreen(window, kWindowStructureRgn, kWindowConstrainMoveRegardlessOfFit, nullptr,
                                  nullptr);  // the dialog's window exists
    // The buttons, from the right, 16 from the edges.
    Rect port;
    GetWindowPortBounds(window, &port);
    auto bestwidth = [&](SInt16 item) {
        ControlRef c;
        (void)GetDialogItemAsControl(d, item, &c);  // an item that is no control is 0, which measures empty
        Rect best{};
        SInt16 baseline;
        GetBestControlRect(c, &best, &baseline);
        return std::max(70, best.right - best.left);
    };
    auto placebutton = [&](SInt16 item, int right, int w) {
        Rect b{SInt16(port.bottom - 16 - 20), SInt16(std::max(16, right - w)), SInt16(port.bottom - 16), SInt16(right)};
        GetDialogItem(d, item, &type, &control, &box);
        SetDialogItem(d, item, type, nullptr, &b);
        return b;
    };
    // Button 1 is the default, at the right edge. With one title it carries that title and item 2
    // is hidden; with two it carries the second title, and the first goes on item 2 to its left.
    // run undoes this exchange when it reports the button.
    if (request->buttons == 1) {
        SetDialogItemText(d, 1, request->title1);
        placebutton(1, port.right - 16, bestwidth(1));
        HideDialogItem(d, 2);
    } else if (request->buttons == 2) {
        SetDialogItemText(d, 1, request->title2);
        SetDialogItemText(d, 2, request->title1);
        // Two that do not fit side by side both give way: each wider than a
        // third of the room loses 2 pixels a round until they fit.
        int w1 = bestwidth(1), w2 = bestwidth(2);
        const int portw = port.right - port.left, third = (portw - 32) / 3;
        // In a window 297 wide a third is 88. Widths of 200 and 70 need 302 where 281 are left, so
        // the first shrinks in 11 rounds to 178 and the second, under a third, keeps its 70.
        while (w1 + w2 + 32 > portw - 16 && (w1 > third || w2 > third)) {
            if (w1 > third) w1 -= 2;
            if (w2 > third) w2 -= 2;
        }
        const Rect b1 = placebutton(1, port.right - 16, w1);
        placebutton(2, b1.left - 16, w2);
        // Without this the filter finds no cancel item 2, and escape and command-period do not
        // press the button.
        if (!nocancel) SetDialogCancelItem(d, 2);
    }
    SetDialogDefaultItem(d, 1);
    // The list: one column of the non-empty lines, a vertical scroll bar.
    Rect view = area;
    // The List Manager draws the scroll bar outside the view it is given, so the bar's width is
    // taken off first and the two together fill the area.
    view.right = SInt16(view.right - mainglobals.sbarwidth);
    // Starts with no rows and one column; the rows are added below.
    const ListBounds bounds{0, 0, 0, 1};
    ListHandle list = LNew(&view, &bounds, Point{rowheight, SInt16(view.right - view.left)}, nullptr, window, false,
                           false, false, true);
    SInt16 hit = 2;
    if (!list) {
        unlockscreen();
        dialogframe::dispose(d);
        dialogframe::hilitecard(1);
        if (request->hilited) DisposeHandle(request->hilited), request->hilited = Handle();
        return hit;
    }
    // Row by row at the end, so that each cell's bytes go after all the
    // others, with the scroll bar hidden meanwhile so that it is not drawn
    // again for every row.
    ControlRef bar = GetListVerticalScrollBar(list);
    if (bar) SetControlVisibility(bar, false, false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SInt32 row = LAddRow(1, SInt32(i), list);
        LSetCell(rows[i].first, SInt16(rows[i].second), Cell{row, 0}, list);
    }
    if (bar) SetControlVisibility(bar, true, false);
    if (request->hilited) {
        const Size n = GetHandleSize(request->hilited) / 2;
        for (Size i = 0; i < n; ++i) {
            SInt16 line;
            // Copied byte by byte because the handle is only a row of bytes holding 16-bit
            // numbers. They count from 1 and cells from 0, so 3 selects row 2. They count rows of
            // the list, in which empty lines have no place.
            std::memcpy(&line, derefread(request->hilited) + 2 * i, 2);
            // Rows outside the list are left alone.
            if (line >= 1 && line <= SInt32(rows.size())) LSetSelect(true, Cell{line - 1, 0}, list);
        }
        DisposeHandle(request->hilited);
        // Cleared in the request so that nobody disposes the same handle again.
        request->hilited = Handle();
    }
    SetListSelectionFlags(list, request->selflags);
    // The list was made with drawing off, so filling it and selecting its lines drew nothing. From
    // here on changes show.
    LSetDrawingMode(true, list);
    LActivate(true, list);
    SetWRefCon(window, SRefCon(list.id));
    ParamText(request->prompt, nullptr, nullptr, nullptr);
    dialogframe::show(d);
    EventTypeSpec wheel{kEventClassMouse, kEventMouseWheelMoved};
    EventHandlerRef handler{};
    // Installed after the refcon is set, so the handler finds the list from its first event, and
    // removed after the loop, since it is on the whole application and not on this window.
    InstallApplicationEventHandler(PcomaRTasklistmousewheelproc, 1, &wheel, nullptr, &handler);
    unlockscreen();
    dialogframe::drawfirst(d);
    drawlist(d, list);
    for (;;) {
        SInt16 item = 0;
        MovableModalDialog(d, PcomaRTlistdlog, &item);
        if (item == 3) {
            UInt16 modifiers = GetCurrentKeyModifiers() & (shiftKey | cmdKey);
            const bool twice = LClick(lastpress, modifiers, list);
            // A double click stands for the default button only when one line at most can be
            // selected. With several allowed it stays an ordinary click, as the user may still be
            // choosing.
            if (twice && (request->selflags & lOnlyOne)) {
                flashdefault(d);
                item = 1;
            }
        }
        if (item == 1 || item == 2) {
            hit = item;
            break;
        }
    }
    if (hit == 1) {
        Cell c{0, 0};
        bool first = true;
        while (LGetSelect(true, &c, list)) {
            // The separator goes before each answer but the first, so none is left at the end.
            // With rows 2 and 5 selected the numbers come out as "3,6"; with returntext the two
            // lines are joined by a return.
            if (!first) (void)appendcharhand(result, request->returntext ? 13 : ',');  // short: the answer is cut
            first = false;
            if (request->returntext) {
                const std::span<const UInt8> bytes = LGetCellData(c, list);
                (void)PtrAndHand(bytes.data(), result, Size(std::min<std::size_t>(bytes.size(), 255)));  // short of memory the answer is cut
            } else {
                Str255 n;
                longtostring(c.v + 1, n);
                (void)appendstringtohand(n, result);  // short of memory the answer is cut, as above
            }
            // Goes on from the next row; LGetSelect would otherwise give the same cell again
            // without end.
            ++c.v;
        }
    }
    // The refcon is emptied before the list goes, so that an event arriving in between finds no
    // list and not a disposed one.
    SetWRefCon(window, 0);
    LDispose(list);
    mainglobals.withoutcancel = 0;
    RemoveEventHandler(handler);
    dialogframe::dispose(d);
    dialogframe::hilitecard(1);
    return hit;
}

SInt16 xrunlist(asklistrec* request, Handle result) { return runlist(request, result); }

namespace asklistcommand {

// ask list: the tokens from "list" on.
SInt16 run(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    SInt32 at = 1;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + at, text, vars, &used, &value)) return err;
    at += used;
    Handle items{};
    SInt16 err = fredtonewh(&value, &items);
    // The value is disposed before the error is looked at, so it is released on both ways out.
    disposfred(&value);
    if (err) return err;
    HandleGuard heldItems(items);
    Size n = GetHandleSize(items);
    while (n > 0 && derefread(items)[n - 1] == 13) --n;
    SetHandleSize(items, n);
    // With the returns at the end taken off first, the text ends in exactly one return and the
    // zero that runlist stops at. "a", "b" and two spare returns become two lines and a count of
    // 3, from which runlist takes 1.
    const UInt8 tail[2] = {13, 0};
    if (PtrAndHand(tail, items, 2) != noErr) return errnomemory;

    asklistrec request{};
    request.h = request.v = -1;
    request.selflags = SInt8(lOnlyOne);
    // Declared outside the loop, so the lines collected by one clause live until the dialog runs
    // and are still disposed if a later clause fails.
    HandleGuard heldHilited;
    SInt16 titles = 0;
    while (!atend(atoms[at].token)) {
        const int t = atoms[at].token;
        ++at;
        if (t == tkat) {
            if ((err = getloc(path, atoms + at, text, vars, &used, &request.h, &request.v))) return err;
            at += used;
        } else if (t == tkhilitedlines) {
            Handle list{};
            if ((err = listonewh(path, atoms + at, text, vars, &used, &list))) return err;
            at += used;
            HandleGuard heldList(list);
            SInt32 lines[1024];
            SInt32 total = 0;
            if ((err = literalints(derefread(list), SInt32(GetHandleSize(list)), lines, 1024, &total))) return err;
            heldHilited.reset(NewHandle(0));
            Handle hilited = heldHilited.get();
            // total may be more than the 1024 numbers the array holds, so the loop stops at the
            // smaller. Numbers that would not fit a 16-bit line number, and those below 1, are
            // passed over without an error.
            for (SInt32 i = 0; i < std::min<SInt32>(total, 1024); ++i) {
                if (lines[i] < 1 || lines[i] > 32767) continue;
                const SInt16 line = SInt16(lines[i]);
                (void)PtrAndHand(&line, hilited, 2);  // short of memory fewer lines are hilited
            }
        } else if (t == tkreturn) {
            if (atoms[at].token == tklines)
                request.returntext = 0;
            else if (atoms[at].token == tktext)
                request.returntext = 1;
            else
                return errreturnform;
            ++at;
        } else if (t == tkusing) {
            Handle words{};
            if ((err = listonewh(path, atoms + at, text, vars, &used, &words))) return err;
            at += used;
            HandleGuard heldWords(words);
            UInt16 bits = 0;
            if ((err = getliststyles(words, &bits))) return err;
            request.selflags = SInt8(bits);
        } else if (t == tkwith) {
            // A repeated "with" replaces the titles of the first.
            titles = 0;
            request.title1[0] = request.title2[0] = 0;
            if ((err = dialogparse::valuetext(path, atoms, text, vars, &at, request.title1))) return err;
            titles = 1;
            // A second title may follow after "or" or a comma. A third is not taken: its separator
            // goes back to the loop, which refuses it as a syntax error.
            if (atoms[at].token == tkor || atoms[at].token == tkcomma) {
                ++at;
                if ((err = dialogparse::valuetext(path, atoms, text, vars, &at, request.title2))) return err;
                titles = 2;
            }
        } else if (t == tkprompt) {
            if ((err = dialogparse::expressiontext(path, atoms, text, vars, &at, request.prompt))) return err;
        } else {
            return errsyntax;
        }
    }
    if (titles == 0) {
        pstrcpy(request.title1, upstrsrc(1));
        titles = 1;
    }
    request.buttons = titles;
    request.items = derefread(items);
    // The guard gives the handle up here, since runlist disposes it after selecting the lines.
    request.hilited = heldHilited.release();
    Handle answer = NewHandle(0);
    HandleGuard heldAnswer(answer);
    HLock(items);
    const SInt16 hit = runlist(&request, answer);
    HUnlock(items);
    if ((err = handtoit(answer, vars))) return err;
    // With two titles button 1 shows the second, so a hit on 1 reports title2 and a cancel title1.
    // With one title the result is that title whatever ended the dialog.
    return stringtohand(titles == 2 && hit == 1 ? request.title2 : request.title1, mainglobals.result);
}

} // namespace asklistcommand
