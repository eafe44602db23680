// The menu sets and the menu bar, choosing menus and menu keys.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// Makes the sixteen empty menu sets.
void initmenusets();
// Builds the menu bar from the current menu set.
void buildmenubar();
// The current menu set's entries (menuline records) and their number.
Handle currentline();
SInt16 currentnumlines();
// Non-zero when the reference's menu line names the dock menu.
int isdockmenuline(const void* line);
// "set the dockMenu to": the menu reference at the atoms becomes the dock
// menu, or "none" removes it. 0 or the reference's error.
SInt16 setdockmenu(hier* h, atom* atoms, const UInt8* text, Handle vars);
// Acts on a menu choice: menu id in the high 16 bits, item in the low.
void docommand(SInt32 choice);
// Sends "menuKey", "enterKey" or "returnKey" for a command key no menu took.
void sendmenukey(SInt16 character);
