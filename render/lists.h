// List fields: the fields whose lines are shown as a list of cells.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Takes a list field's list display down (off) or puts it up.
void setlistmode(spot* part, bool on);
// Rebuilds a list field's cells from its text.
void forcelistload(spot* part, SInt16 flag);
// Draws the lines of a list field.
void drawthelist(spot* part, Handle list, SInt16 index);
// Scrolls the live lists of the current window's list fields back to the top.
void cleanlist();
// A browse click in a list field: the list selects by the click; 1 for a
// double click. *scrolled is set when its scroll bar moved it.
SInt16 activatethelist(spot* part, Point where, bool* scrolled, SInt16 sender);
// Notes the time of the list's last click (its double-click timing).
void updateclicktime(spot* part);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): the list definition of list fields.
void MyListDefinition();
