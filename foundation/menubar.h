// The menu bar's state (shown, hidden, disabled around a modal state) and
// the lookups of open windows, inserted menus and background numbers that
// the shell, the object model and the commands share.
#pragma once

#include "platform/mactypes.h"
#include "platform/menus.h"
#include "state/menuline.h"
#include "state/windloc.h"

struct starfile;

// Marks the menu bar wanted and, while the player is in front, shows it
// unless a resident external takes the event; that external's answer, else 0.
SInt32 showmenu();
void hidemenu();
// Disables the menus of the current menu set for a modal state; answers the
// mask (bit id mod 32) of those that were enabled, for ReEnableMenuBar.
UInt32 DisableMenuBar();
void ReEnableMenuBar(UInt32 mask);
// Makes the system rebuild the menu's command-key table after its items changed.
void FlushBuggyOSXMenuKeyCache(MenuRef menu);

// The open windows of the project.
SInt16 totwind(starfile* project);
// The first open window of the project with that window number whose system
// window still exists; copied into out.
bool haswind(starfile* project, SInt32 windid, windloc* out);
// The first entry of the current menu set for that project and menu number;
// copied into out with its 0-based index.
bool hasmenu(starfile* project, SInt32 menunumber, menuline* out, SInt16* index);
// Closes the project when nothing uses it: not the shared project and no
// record of it in use.
void dumpfile(starfile* project);
// The 1-based number of a background in the order of first use along the
// window's cards: 0, 60 when no card uses it, 37 when memory is short.
SInt16 backidtobacknum(starfile* project, Handle window, UInt32 backid, SInt32* number);
