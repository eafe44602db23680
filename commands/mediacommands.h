// The media commands that other command families hand over to.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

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
// Closes every file a script opened (and a picture sequence or movie being
// recorded): before the script-error alert.
void closealluserfiles();
// Disposes of every movie shown in the window; redraws it when redraw is set
// (the multimedia layer's own, declared here for the commands that remove
// movies).
void dumpmoovs(WindowRef window, SInt16 redraw);
