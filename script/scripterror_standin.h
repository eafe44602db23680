// Stand-in: the script-error module (script/errors) replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// Records the position of the first error of a run (none inside a try block).
void posterror(hier* path, const atom* token, Handle text);
