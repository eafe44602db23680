// The media commands that other command families hand over to.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// "close file", "close movie", "close sound", "close film", "close pics" and
// "close print job" (a batch print job open): the statement from its command
// word; 0 or an error.
SInt16 closemedia(hier* path, atom* atoms, const UInt8* text, Handle vars);
// Shows (1) or hides (0) the controllers of the open movies.
void showhidecontrollers(SInt16 show);
// "start listening" and "stop listening": the statement from its command word.
SInt16 comlisten(hier* path, atom* atoms, const UInt8* text, Handle vars);
