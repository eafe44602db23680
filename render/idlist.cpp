// Id lists: one-column scrolling lists of texts with an id per row.
#include "render/idlist.h"

#include "render/lists.h"

#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The list starts with no rows and its bounds grow with it, so this difference is also the number
// the next appended row gets.
SInt32 rowcount(ListHandle list) {
    ListBounds data{};
    GetListDataBounds(list, &data);
    return data.bottom - data.top;
}

// The id array, or null when the list has none.
Handle ids(ListHandle list) {
    // A handle that is no longer valid counts as no array, so callers need only a null test.
    const Handle h = GetListUserHandle(list);
    return h && IsValidHandle(h) ? h : Handle();
}

// The id stored for a row, read at byte offset row * 4. Row 2 needs at least 12 bytes; a negative
// row or one past the array gives 0, which looks the same as a stored id of 0.
SInt32 idat(Handle h, SInt32 row) {
    SInt32 id = 0;
    if (row >= 0 && Size(row + 1) * 4 <= GetHandleSize(h)) std::memcpy(&id, derefread(h) + row * 4, 4);
    return id;
}

// The row whose id is id, or -1.
SInt32 rowof(ListHandle list, SInt32 id) {
    const Handle h = ids(list);
    if (!h) return -1;
    // The smaller of the two counts bounds the search, so neither a row without an id nor an id
    // without a row can match. With duplicate ids the lowest row wins.
    const SInt32 n = std::min<SInt32>(rowcount(list), SInt32(GetHandleSize(h) / 4));
    for (SInt32 row = 0; row < n; ++row)
        if (idat(h, row) == id) return row;
    return -1;
}

// The search starts at cell 0,0 and moves the cell on to the first selected one; its value matters
// only when the result is true.
bool firstselected(ListHandle list, Cell* cell) {
    *cell = Cell{};
    return LGetSelect(true, cell, list);
}

} // namespace

ListHandle initlist(const Rect* rect, SInt16 scrollwidth) {
    GrafPtr port = GetQDPort();
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 cellheight = SInt16(info.ascent + info.descent + info.leading + 2);
    Rect view = *rect;
    view.right = SInt16(view.right - scrollwidth);
    // Ascent 9, descent 2 and leading 1 give cells 14 high; a rectangle 100 high then holds 7 rows
    // and the view becomes 97 high. At least one row is kept even when the rectangle is lower than
    // a cell.
    const SInt16 rows = SInt16(std::max(1, (view.bottom - view.top) / std::max<SInt16>(cellheight, 1)));
    view.bottom = SInt16(view.top + rows * cellheight - 1);
    const ListBounds data{0, 0, 0, 1};
    const Point cellsize{cellheight, SInt16(view.right - view.left)};
    const WindowRef window = port ? GetWindowFromPort(port) : WindowRef();
    const ListHandle list = LNew(&view, &data, cellsize, MyListDefinition, window, false, false, false, true);
    if (!list) return list;
    SetListSelectionFlags(list, SInt8(0x82));
    SetListRefCon(list, 0);
    // The id array starts empty and grows by four bytes with each addlist. It belongs to the list
    // until dumplist disposes it.
    SetListUserHandle(list, NewHandle(0));
    return list;
}

void dumplist(ListHandle list) {
    if (!list || !IsValidList(list)) return;
    // The array goes first, because the list that holds its handle cannot be asked for it once
    // disposed.
    if (Handle h = ids(list)) DisposeHandle(h);
    SetListUserHandle(list, Handle());
    LDispose(list);
}

void purgelist(ListHandle list) {
    if (!list || !IsValidList(list)) return;
    const Boolean drawing = GetListDrawingMode(list);
    LSetDrawingMode(false, list);
    // A count of 0 deletes all rows. The id array is emptied to match but kept, so addlist can
    // fill the list again.
    LDelRow(0, 0, list);
    if (Handle h = ids(list)) SetHandleSize(h, 0);
    LSetDrawingMode(drawing, list);
    Rect view;
    GetListViewBounds(list, &view);
    // Erasing works in the current port, which this function does not set; the caller must have
    // the list's port current.
    EraseRect(&view);
}

void invalist(ListHandle list, SInt16 extra) {
    if (!list || !IsValidList(list)) return;
    Rect view;
    GetListViewBounds(list, &view);
    view.right = SInt16(view.right + extra);
    InsetRect(&view, -4, -4);
    if (WindowRef window = GetListWindow(list)) InvalWindowRect(window, &view);
}

void addlist(ListHandle list, ConstStr255Param text, SInt32 id) {
    if (!list || !IsValidList(list)) return;
    // The row number returned by the list is used from here on, for the text and for taking the
    // row back.
    const SInt32 row = LAddRow(1, rowcount(list), list);
    LSetCell(text + 1, text[0], Cell{row, 0}, list);
    // A row whose id cannot be kept goes again, so that ids and rows stay in step.
    if (Handle h = ids(list); h && PtrAndHand(&id, h, 4) != noErr) LDelRow(1, row, list);
}

void orderlist(ListHandle list) {
    if (!list || !IsValidList(list)) return;
    const Handle h = ids(list);
    const SInt32 n = rowcount(list);
    // Sorting needs an id for every row; with a shorter array the list is left as it was.
    if (!h || n == 0 || GetHandleSize(h) < Size(n) * 4) return;
    struct row {
        SInt32 id;
        std::string text;
    };
    // Texts and ids are copied out first, since writing the sorted rows back overwrites cells
    // still to be read.
    std::vector<row> rows;
    for (SInt32 i = 0; i < n; ++i) {
        const auto bytes = LGetCellData(Cell{i, 0}, list);
        rows.push_back({idat(h, i), std::string(bytes.begin(), bytes.end())});
    }
    // Rows with equal text keep their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [](const row& a, const row& b) {
        // Two empty texts compare as equal, in both directions, which the sort needs for a
        // consistent order.
        if (a.text.empty() || b.text.empty()) return !a.text.empty() && b.text.empty();
        return CompareText(a.text.data(), b.text.data(), SInt16(std::min<std::size_t>(a.text.size(), 32767)),
                           SInt16(std::min<std::size_t>(b.text.size(), 32767))) < 0;
    });
    const Boolean drawing = GetListDrawingMode(list);
    LSetDrawingMode(false, list);
    for (SInt32 i = 0; i < n; ++i) {
        LSetCell(rows[std::size_t(i)].text.data(), SInt16(rows[std::size_t(i)].text.size()), Cell{i, 0}, list);
        // The handle is dereferenced anew for each row, because setting a cell can move memory.
        std::memcpy(deref(h) + i * 4, &rows[std::size_t(i)].id, 4);
    }
    LSetDrawingMode(drawing, list);
}

SInt16 hitlist(ListHandle list, Point where, UInt16 modifiers, SInt32* id) {
    if (!list || !IsValidList(list)) return 3;
    Cell before{};
    // The selection is noted before the click is tracked, as LClick changes it. With row 2
    // selected, a click on row 2 gives 1 and a click on row 5 gives 2; a double click gives 4 in
    // either case.
    const bool had = firstselected(list, &before);
    const bool twice = LClick(where, modifiers, list);
    Cell after{};
    if (!firstselected(list, &after)) return 3;
    if (id) *id = idat(ids(list), after.v);
    if (twice) return 4;
    return had && before == after ? 1 : 2;
}

void drawlist(ListHandle list) {
    if (!list || !IsValidList(list)) return;
    GrafPtr saved = GetQDPort();
    if (GrafPtr port = GetListPort(list)) SetPort(port);
    SetThemeBackground(ThemeBrush(15), 32, true);
    SetThemeTextColor(kThemeTextColorBlack, 32, true);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    Rect view;
    GetListViewBounds(list, &view);
    Rect erase = view;
    // The 15 added on the right, here and for the frame, takes in the strip beside the view where
    // the scroll bar lies.
    erase.right = SInt16(erase.right + 15);
    InsetRect(&erase, -1, -1);
    EraseRect(&erase);
    // Drawing must be on before the update, or the list would draw nothing. It stays on
    // afterwards, so later changes to the list can show at once.
    LSetDrawingMode(true, list);
    LUpdate(RgnHandle{}, list);
    Rect frame = view;
    frame.right = SInt16(frame.right + 15);
    ControlRef root{};
    const WindowRef window = GetListWindow(list);
    // The frame follows the window's root control; without a window or a root control it is drawn
    // inactive.
    const bool active = window && GetRootControl(window, &root) == noErr && root && IsControlActive(root);
    DrawThemeListBoxFrame(&frame, active ? kThemeStateActive : kThemeStateInactive);
    if (saved) SetPort(saved);
}

SInt16 selectmem(ListHandle list, SInt32 id) {
    if (!list || !IsValidList(list)) return 0;
    Cell cell{};
    while (firstselected(list, &cell)) LSetSelect(false, cell, list);
    // The lookup comes after the old selection is cleared, so an unknown id still leaves the list
    // deselected.
    const SInt32 row = rowof(list, id);
    if (row < 0) return 0;
    LSetSelect(true, Cell{row, 0}, list);
    LAutoScroll(list);
    return 1;
}

void setlistidtext(ListHandle list, ConstStr255Param text, SInt32 id) {
    if (!list || !IsValidList(list)) return;
    const SInt32 row = rowof(list, id);
    if (row < 0) return;
    const Boolean drawing = GetListDrawingMode(list);
    // With drawing off the cell is not redrawn here; the new text shows at the next update.
    LSetDrawingMode(false, list);
    LSetCell(text + 1, text[0], Cell{row, 0}, list);
    LSetDrawingMode(drawing, list);
}

// The id is written only when the result is 1; a selected row with no stored id gives 0 as its id.
SInt16 getselid(ListHandle list, SInt32* id) {
    Cell cell{};
    if (!list || !IsValidList(list) || !firstselected(list, &cell)) return 0;
    *id = idat(ids(list), cell.v);
    return 1;
}

// Rows count from 0, and the row is written only when the result is 1.
SInt16 getselidx(ListHandle list, SInt32* row) {
    Cell cell{};
    if (!list || !IsValidList(list) || !firstselected(list, &cell)) return 0;
    *row = cell.v;
    return 1;
}

SInt16 getseltext(ListHandle list, Str255 text, Cell* cell) {
    text[0] = 0;
    *cell = Cell{};
    if (!list || !IsValidList(list) || !firstselected(list, cell)) {
        *cell = Cell{};
        return 0;
    }
    const auto bytes = LGetCellData(*cell, list);
    // The length byte of a Pascal string holds at most 255, so longer cell text is cut there.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
    text[0] = UInt8(n);
    std::memcpy(text + 1, bytes.data(), n);
    return 1;
}

SInt16 setseltext(ListHandle list, ConstStr255Param text) {
    Cell cell{};
    if (!list || !IsValidList(list) || !firstselected(list, &cell)) return 0;
    // Unlike setlistidtext, this turns drawing on and leaves it on, so the new text appears
    // immediately.
    LSetDrawingMode(true, list);
    LSetCell(text + 1, text[0], cell, list);
    return 1;
}
