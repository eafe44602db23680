// Files that scripts open, read and write by name: up to 20 at a time, each
// known by the exact text that opened it (compared without regard to case),
// each with its own read and write positions.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// "close file name": atoms begin at "file"; result text 2 when no file is
// open under the name.
[[nodiscard]] SInt16 closefilex(hier* path, atom* atoms, const UInt8* text, Handle vars);
// The open user files (for tests).
int openuserfiles();
