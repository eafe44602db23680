// Stand-in: test worlds built as real project files through the record cache replace this file.
// It models one open project with one window on one card and background, its
// records made in memory in their real layouts but never stored, enough for
// messages to travel the object levels; tests fill in the scripts.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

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
