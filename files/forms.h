// Freeing the name handles of parsed go destinations and menu locations.
#pragma once

#include "storage/destination.h"

// Frees the level's name handle and clears it.
void disposeformpart(formpart* level);
// Frees the name handles of the four levels of a destination, or the two of
// a menu location, and clears them.
void disposeform(form* destination);
void disposetray(tray* location);
