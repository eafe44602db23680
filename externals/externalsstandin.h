// The per-project list of external modules, before the externals subsystem exists.
#pragma once

struct starfile;

// Stand-in: the externals subsystem replaces this. Builds the project's list
// of external modules from its resources when it is opened.
void xinit(starfile* project);
// Stand-in: the externals subsystem replaces this. Releases them when it closes.
void xdump(starfile* project);
