// Id lists: one-column scrolling lists of texts for dialogs, every row
// carrying a 32-bit id kept in the list's user handle, in row order. Exported
// for external code.
#pragma once

#include "platform/lists.h"
#include "platform/mactypes.h"

// A new list over rect less scrollwidth on the right, in the current port's
// window, cut to whole rows of the port font's height + 2, not drawn until
// the first drawlist.
ListHandle initlist(const Rect* rect, SInt16 scrollwidth);
// Disposes the id array and the list.
void dumplist(ListHandle list);
// Deletes every row and erases the view.
void purgelist(ListHandle list);
// Invalidates the view, widened by extra on the right and grown by 4.
void invalist(ListHandle list, SInt16 extra);
// Appends a row with the text and its id.
void addlist(ListHandle list, ConstStr255Param text, SInt32 id);
// Sorts rows and ids together by text; rows with empty text go last.
void orderlist(ListHandle list);
// A click: 3 when no row is selected afterwards; else *id the selected
// row's id and 4 for a double click, 2 when the selection changed, 1 when not.
SInt16 hitlist(ListHandle list, Point where, UInt16 modifiers, SInt32* id);
// Draws the list with its frame in its port.
void drawlist(ListHandle list);
// Selects the row of the id, scrolled into view: 1; 0 when no row has it
// (no row is then selected).
SInt16 selectmem(ListHandle list, SInt32 id);
// The row of the id gets the text; nothing when no row has it.
void setlistidtext(ListHandle list, ConstStr255Param text, SInt32 id);
// The first selected row's id or row number: 1; 0 when none is selected.
SInt16 getselid(ListHandle list, SInt32* id);
SInt16 getselidx(ListHandle list, SInt32* row);
// The first selected cell's text and cell: 1; 0 (cell 0,0) when none.
SInt16 getseltext(ListHandle list, Str255 text, Cell* cell);
// Sets the first selected cell's text: 1; 0 when none is selected.
SInt16 setseltext(ListHandle list, ConstStr255Param text);
