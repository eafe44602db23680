// Taking and giving back the records that object references hold, counted
// for the balance check of objreadbalance (script/objread.h). Shared by the
// reference and destination code only.
#pragma once

#include "platform/mactypes.h"

struct starfile;
struct windloc;

// getvir, counted on success.
[[nodiscard]] OSErr objtake(starfile* project, SInt32 id, Handle* record);
// putvir, counted; a failure (a changed record that cannot be written) is
// noted (noteerr), and the running command answers it (WriteBackWatch,
// storage/vir.h): the reference is done with. A change that could not be
// written is let go, the record taken back in its stored form, so that
// nothing shows what the file does not hold.
void objgive(starfile* project, SInt32 id);
// Gives back the colour tables of a location and clears them.
void dropcluts(windloc* location, bool checked);
// Loads the card's background field texts and extras into the background
// part list, with the location current for the time.
void loadbacktexts(const windloc& location, Handle backspots, Handle card);
