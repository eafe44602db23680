// Freeing the name handles of parsed go destinations and menu locations, and
// destinations made from numbers.
#pragma once

#include "script/destination.h"

// Frees the level's name handle and clears it.
void disposeformpart(formpart* level);
// Frees the name handles of the four levels of a destination, or the two of
// a menu location, and clears them.
void disposeform(form* destination);
void disposetray(tray* location);

// A destination made from numbers that frees its names when it goes: the card
// and window levels by kind and value, and optionally the project's file.
struct ownedform {
    form f{};
    ownedform(SInt16 cardkind, SInt32 cardvalue, SInt16 windkind, SInt32 windvalue);
    ~ownedform() { disposeform(&f); }
    ownedform(const ownedform&) = delete;
    ownedform& operator=(const ownedform&) = delete;
    // The project level: the file with this volume, folder and name.
    ownedform& file(SInt16 vref, SInt32 dirid, ConstStr255Param name);
};
