// The select command proper, for the words after "select": 0, a negative
// status or an error number (a positive one when the words do not read as
// a selection directly).
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

[[nodiscard]] SInt16 lowselect(hier* path, atom* a, const UInt8* text, Handle vars);
