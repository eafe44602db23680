// Stand-in: the card display (card directory upkeep, colour tables, the recent cards) replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"
#include "shell/windloc.h"

struct starfile;

// When the location's card or background record is marked changed, saves the
// card's background field texts and their extras into the card record.
void updateword(const windloc* location);
// Stores the colour table of a card or background into the slot; there are
// no colour tables yet: the slot is cleared.
void getclut(starfile* project, SInt32 clutid, Handle* slot);
// A new handle with the newest entry of the recent cards, or none.
void getrecent(Handle* out);
