// List Manager of the desktop layer: a scrolling grid of cells, each holding
// bytes, drawn by a list definition procedure into a port, with selection by
// clicks (shift and command extension, dragging, auto-scroll), double-click
// detection, type-ahead search and optional scroll bars of the Control
// Manager at its right and bottom edges.
//
// A list is a 32-bit id of its own kind (ListHandle, platform/slottable.h;
// ids from 0x100001 upward): a disposed list's id is refused until the whole
// range has been issued, and every call given a stale or unknown id does
// nothing (or answers false, 0, an empty cell).
//
// A cell is a column h and a row v, counting from 0, both 32-bit so that a
// list may hold more than 32767 rows. The data bounds are (0, 0) to (rows,
// columns); the visible cells a rectangle of cells whose top-left is the
// first shown (its bottom and right take in a cell shown in part).
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#include <span>
#include <vector>

struct ListKind;
using ListHandle = SlotId<ListKind>;
using ListRef = ListHandle;
struct Cell {
    SInt32 v = 0;
    SInt32 h = 0;
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};
struct ListBounds {
    SInt32 top = 0;
    SInt32 left = 0;
    SInt32 bottom = 0;
    SInt32 right = 0;
    friend constexpr bool operator==(const ListBounds&, const ListBounds&) = default;
};

// Selection flags (GetListSelectionFlags).
enum : SInt8 {
    lOnlyOne = SInt8(0x80),   // at most one cell selected
    lExtendDrag = 0x40,       // dragging without shift extends as shift-dragging does
    lNoDisjoint = 0x20,       // a command click deselects the other cells (no disjoint selection)
    lNoExtend = 0x10,         // shift does not extend to a rectangle: it adds the cells passed
    lNoRect = 0x08,           // shift-dragging selects the cells passed, not the rectangle
    lUseSense = 0x04,         // shift-dragging deselects when the first cell was selected
    lNoNilHilite = 0x02,      // empty cells are never selected
};

// Messages to a list definition procedure.
enum : SInt16 { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };

// The definition procedure: init (once, after LNew), draw a cell (its
// selected state given, the port set and clipped to the view, the cell's
// rectangle in local coordinates, its bytes at dataOffset in the list's data:
// GetListData), highlight a cell whose selection changed (it draws the cell in
// its new state), close.
using ListDefProcPtr = void (*)(SInt16 message, Boolean selected, Rect* cellRect, Cell cell, SInt32 dataOffset,
                                SInt16 dataLength, ListHandle list);
// A search procedure: 0 when the cell's bytes match the searched bytes.
using ListSearchProcPtr = SInt16 (*)(const void* cellData, const void* searchData, SInt16 cellDataLength,
                                     SInt16 searchDataLength);
// Called while LClick tracks; false ends the tracking at once.
using ListClickLoopProcPtr = Boolean (*)();

// A new list over the view rectangle (local coordinates of window's port; the
// scroll bars lie outside it) with the data bounds' rows and columns.
// cellSize 0 takes the defaults: height the port font's ascent + descent +
// leading (listdefaultcellheight), width the view's width divided by the
// columns. definition null draws each cell's bytes as text. Returns 0 when
// the bounds are bad (negative counts, an empty view) or memory is short.
ListHandle LNew(const Rect* viewRect, const ListBounds* dataBounds, Point cellSize, ListDefProcPtr definition,
                WindowRef window, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert);
void LDispose(ListHandle list);

// Rows and columns: inserted before rowNum/colNum (pinned to the bounds);
// the number of the first new one. LDelRow/LDelColumn with count 0 delete all.
SInt32 LAddRow(SInt32 count, SInt32 rowNum, ListHandle list);
void LDelRow(SInt32 count, SInt32 rowNum, ListHandle list);
SInt32 LAddColumn(SInt32 count, SInt32 colNum, ListHandle list);
void LDelColumn(SInt32 count, SInt32 colNum, ListHandle list);

// Cell data (a cell holds at most 32767 bytes; longer data is cut).
void LSetCell(const void* dataPtr, SInt16 dataLength, Cell cell, ListHandle list);
void LAddToCell(const void* dataPtr, SInt16 dataLength, Cell cell, ListHandle list);
void LClrCell(Cell cell, ListHandle list);
// Copies at most *dataLength bytes and sets *dataLength to the number copied.
void LGetCell(void* dataPtr, SInt16* dataLength, Cell cell, ListHandle list);
// Where the cell's bytes lie in the list's data (GetListData); -1, 0 outside.
void LGetCellDataLocation(SInt32* offset, SInt16* length, Cell cell, ListHandle list);
// The bytes of a cell, valid until the list changes.
std::span<const UInt8> LGetCellData(Cell cell, ListHandle list);
// The bytes of every cell, row by row; valid until the list changes.
std::span<const UInt8> GetListData(ListHandle list);

// Selection. LGetSelect with next searches from *cell onward (by rows, then
// columns) and sets *cell to the first selected cell; without next it tests
// the cell.
void LSetSelect(Boolean setIt, Cell cell, ListHandle list);
Boolean LGetSelect(Boolean next, Cell* cell, ListHandle list);
// The next cell after *cell, moving along rows (hNext) and/or down columns
// (vNext); false past the end.
Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* cell, ListHandle list);

// Tracks a press at a local point of the list's port (in the view or on a
// scroll bar) until the button goes up, selecting by the flags and the
// modifiers (shiftKey extends, cmdKey toggles), auto-scrolling while the
// mouse is above or below the view. True for a double click: a second click
// on the same cell within GetDblTime of the first.
Boolean LClick(Point where, UInt16 modifiers, ListHandle list);
// The cell of the last click (may lie outside the data bounds: a click in the
// view below the last row); (-1, -1) before any.
Cell LLastClick(ListHandle list);

// Drawing: LUpdate draws the visible cells meeting the region (the whole view
// for a null region) and the scroll bars; LDraw one cell. Nothing while
// drawing is off.
void LUpdate(RgnHandle updateRgn, ListHandle list);
void LDraw(Cell cell, ListHandle list);
void LSetDrawingMode(Boolean drawIt, ListHandle list);
// Scrolls by columns and rows, kept within the limits: the first visible row
// from 0 to rows - visible rows (0 when all fit).
void LScroll(SInt32 dCols, SInt32 dRows, ListHandle list);
// Scrolls the first selected cell into view at the top left.
void LAutoScroll(ListHandle list);
void LActivate(Boolean act, ListHandle list);
// New view size (the top-left stays); the scroll bars follow.
void LSize(SInt16 width, SInt16 height, ListHandle list);
void LCellSize(Point cellSize, ListHandle list);
// The cell's rectangle in the port (empty for a cell outside the visible cells).
void LRect(Rect* cellRect, Cell cell, ListHandle list);

// Finds the first cell from *cell onward (along each row, then down) whose
// bytes match (the match procedure answers 0; without one, IdenticalText)
// and sets *cell to it.
Boolean LSearch(const void* dataPtr, SInt16 dataLength, ListSearchProcPtr searchProc, Cell* cell, ListHandle list);

// Accessors.
Boolean IsValidList(ListHandle list);
Rect* GetListViewBounds(ListHandle list, Rect* view);
void SetListViewBounds(ListHandle list, const Rect* view);
GrafPtr GetListPort(ListHandle list);
void SetListPort(ListHandle list, GrafPtr port);
ListBounds* GetListDataBounds(ListHandle list, ListBounds* bounds);
ListBounds* GetListVisibleCells(ListHandle list, ListBounds* visible);
Point* GetListCellSize(ListHandle list, Point* size);
Point* GetListCellIndent(ListHandle list, Point* indent);
void SetListCellIndent(ListHandle list, Point* indent);
Boolean GetListActive(ListHandle list);
Boolean GetListDrawingMode(ListHandle list);
SInt8 GetListSelectionFlags(ListHandle list);
void SetListSelectionFlags(ListHandle list, SInt8 flags);
SInt32 GetListRefCon(ListHandle list);
void SetListRefCon(ListHandle list, SInt32 refCon);
Handle GetListUserHandle(ListHandle list);
void SetListUserHandle(ListHandle list, Handle userHandle);
SInt32 GetListClickTime(ListHandle list);
void SetListClickTime(ListHandle list, SInt32 time);
Point* GetListClickLocation(ListHandle list, Point* where);
ControlRef GetListVerticalScrollBar(ListHandle list);
ControlRef GetListHorizontalScrollBar(ListHandle list);
void SetListClickLoop(ListHandle list, ListClickLoopProcPtr clickLoop);
WindowRef GetListWindow(ListHandle list);
// Cell height for the current port's font: ascent + descent + leading.
SInt16 listdefaultcellheight();

namespace vellists {

// Pure geometry and selection rules, shared by the manager and its tests.

// The cell under a local point of a view whose first visible cell is topLeft
// (may lie outside the data bounds: points left of or above the view give
// cells before topLeft).
Cell cellat(Point where, const Rect& view, Point cellSize, Cell topLeft);
// First visible row (or column) kept within 0 .. max(0, count - shown).
SInt32 scrolllimit(SInt64 first, SInt32 count, SInt32 shown);

// A selection: rows × columns cells, row major, true for selected; empty
// marks the cells without data (for lNoNilHilite; may be left empty).
struct Grid {
    SInt32 rows = 0;
    SInt32 columns = 0;
    std::vector<bool> selected;
    std::vector<bool> empty;
    std::size_t index(Cell c) const { return std::size_t(c.v) * std::size_t(columns) + std::size_t(c.h); }
    bool inside(Cell c) const { return c.v >= 0 && c.h >= 0 && c.v < rows && c.h < columns; }
    bool at(Cell c) const { return inside(c) && selected[index(c)]; }
    bool isempty(Cell c) const { return !empty.empty() && inside(c) && empty[index(c)]; }
};
// The selection while a press that began on `clicked` (inside the grid) is
// over `current` (inside the grid), from the selection `start` before the
// press, by the flags and the modifiers:
// - lOnlyOne: the current cell alone;
// - command (unless lNoDisjoint): the cells from clicked to current take the
//   opposite of the clicked cell's state before the press, the others keep
//   theirs;
// - shift (or lExtendDrag without modifiers): from the anchor to current,
//   where the anchor is the selected cell nearest the top-left when the
//   current cell lies at or after it, else the one nearest the bottom-right
//   (the clicked cell when nothing is selected, or with lNoExtend); the cells
//   between are selected and the others deselected; with lUseSense and a
//   clicked cell that was selected they are deselected and the others kept;
// - otherwise: the cells from clicked to current alone.
// "From a to b" is the rectangle of cells they span, or with lNoRect the
// cells between them in reading order. lNoNilHilite never selects an empty
// cell.
std::vector<bool> trackselection(const Grid& start, Cell clicked, Cell current, SInt8 flags, UInt16 modifiers);

} // namespace vellists
