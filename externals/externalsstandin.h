// The per-project list of external modules, before the externals subsystem exists.
#pragma once

#include "platform/windows.h"

struct starfile;

// Stand-in: the externals subsystem replaces this. Builds the project's list
// of external modules from its resources when it is opened.
void xinit(starfile* project);
// Stand-in: the externals subsystem replaces this. Releases them when it closes.
void xdump(starfile* project);

// Stand-in: resident externals replace this. Offers the event code to every
// resident external registered for it; none is ever loaded, so 0.
SInt32 sendxrtnevent(WindowRef window, SInt16 code, void* data);

// Stand-in: the externals subsystem replaces this. Asks the system to bring
// the player to the front before a modal alert; nothing to do here.
void notify(SInt32 ticks);
