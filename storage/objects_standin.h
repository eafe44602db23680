// Stand-in: the project container, the stored record kinds and their part lists replace this file.
// It models one open project with one window on one card and background, enough
// for messages to travel the object levels; tests fill in the scripts.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// An open project: its name and long name (the full path).
struct starfile {
    Handle name;
    Handle longname;
};

// A card, background, window or head (project) record: its script and ID number.
struct standinrecord {
    Handle script;
    SInt32 id;
    Handle name;
};

// One part of a card's or background's part list.
struct standinspot {
    Handle script;
    SInt32 id;
    SInt16 cls;  // 0 graphic, 1 button, 2 field
    Handle name;
};

// The script handle of a record (null when it has none or there is no record).
Handle recordscript(Handle record);
SInt32 recordid(Handle record);
Handle recordname(Handle record);
// The script of item n (0-based) of a menu record, or null.
Handle itemscript(Handle menu, SInt16 item);
// The part at the index of a part list, or null.
standinspot* spotat(Handle partlist, SInt16 index);

namespace standinworld {
// Discards everything and opens project "Test" (long name "/test/Test.vl45")
// with window ID 1 (window reference 1) on card ID 2051 of background ID 2050.
// The window becomes the current window.
void reset();
// Releases the project, its records and parts, and the window list.
void clear();
// Sets the script of a level: 3 card, 4 background, 5 window, 6 project,
// 7 a shared project (opened on first use).
void setscript(SInt32 kind, const char* text);
// Adds a part to the card (or the background) with the script; answers its
// index in that part list.
SInt16 addpart(bool background, SInt16 cls, const char* script);
Handle cardparts();
Handle backparts();
WindowRef window();
} // namespace standinworld
