// Rendering services that project storage calls before rendering exists.
#pragma once

#include "storage/records.h"

// Stand-in: list fields of the rendering subsystem replace this. Takes a list
// field's list display down (off) or puts it up; nothing to do here.
void setlistmode(spot* part, bool on);

// Stand-in: picture info of the rendering subsystem replaces this. Gives the
// part a zeroed 102-byte picture info (alternate type 1) and an empty picture
// (alternate type 2), creating its alternate-data list.
void New_PictInfoHandle(spot* part);

// Stand-in: picture info of the rendering subsystem replaces this. Installs
// data as the part's picture (alternate type 2); the part takes the handle.
void SetPictInfoHandle(spot* part, Handle data, int flag);

// Stand-in: the picture cache replaces this. Frees the least recently used
// picture-cache entry; 1 when one was freed. There is no cache yet: 0.
int cleanpicts();

// Stand-in: native controls replace this. Takes a version-4 button's native
// control away (moved off screen, hidden, its popup menu removed, disposed)
// and clears the part's control word.
void disposespotcontrol(spot* part);

// Stand-in: list fields of the rendering subsystem replace this. Rebuilds a
// list field's cells from its text; there are no cells yet.
void forcelistload(spot* part, int flag);

// Stand-in: native controls replace this. Gives a version-4 button's native
// control its value and highlight (part code, 0 unhighlighted); there are no
// controls yet.
void setspotcontrolstate(const spot* part, SInt16 value, SInt16 hilite);
