// List fields: the fields whose lines are shown as a list of cells.
#pragma once

#include "platform/lists.h"
#include "platform/mactypes.h"
#include "storage/records.h"

// On: the field takes the style (302 or 303; 0 keeps its own) and a new
// list of its lines; a field that was no list field loses its text scroll.
// Off: a list field's list is disposed. Fields only.
void setlistmode(spot* part, bool on, UInt16 style = 0);
// Loads the field's lines into its list, making the list first unless reuse
// is set and it has one. Nothing without a current window.
void forcelistload(spot* part, SInt16 reuse);
// The cell size (the text's line height, the view's width) and view of the
// field's list.
void setcellsize(spot* part);
// Draws a list field in the current window.
void drawthelist(spot* part, Handle list, SInt16 index);
// Every list field of the current window's card and background scrolls
// back to its top and loses its selection.
void cleanlist();
// A browse click in a list field: the list selects by the click; 1 for a
// double click. *scrolled is set when a scrolling list's first row moved.
// mode 1 makes the click complete at once (a click a script gives).
SInt16 activatethelist(spot* part, Point where, bool* scrolled, SInt16 mode);
// Notes the time of the list's last click (its double-click timing).
void updateclicktime(spot* part);
// A list field without a live list: a temporary list of its lines (not
// drawing, no bars, the field's selection flags), which the caller
// disposes; the field's scroll is lowered to its rows. Else 0.
ListHandle fudgealistrec(spot* part);

// The current port's text font, face, transfer mode, size and foreground
// colour, saved and restored.
struct TextState {
    SInt16 font, face, mode, size;
    RGBColor fore;
};
void GetTextState(TextState* state);
void SetTextState(const TextState* state);

// Procedures handed to the platform through the callback table.
// The list definition of list fields: draws a cell, selected or not, with
// an ellipsis ending a line too long for it.
void MyListDefinition(SInt16 message, Boolean selected, Rect* cellRect, Cell cell, SInt32 dataOffset,
                      SInt16 dataLength, ListHandle list);
