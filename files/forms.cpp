/*
 * Frees the name handles in the levels of a destination or tray and clears them, so that a second
 * call does no harm; ownedform fills such levels from numbers.
 */
#include "files/forms.h"

#include "platform/memory.h"

void disposeformpart(formpart* level) {
    if (level->name) DisposeHandle(level->name);
    level->name = Handle();
}

void disposeform(form* destination) {
    for (formpart* level : {&destination->card, &destination->back, &destination->wind, &destination->proj})
        disposeformpart(level);
}

void disposetray(tray* location) {
    disposeformpart(&location->menu);
    disposeformpart(&location->proj);
}

ownedform::ownedform(SInt16 cardkind, SInt32 cardvalue, SInt16 windkind, SInt32 windvalue) {
    f.card.kind = cardkind;
    f.card.value = cardvalue;
    f.wind.kind = windkind;
    f.wind.value = windvalue;
}

ownedform& ownedform::file(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    // An earlier name is freed first, so calling this twice does not leak it.
    disposeformpart(&f.proj);
    f.proj.kind = vref;
    f.proj.directory = UInt32(dirid);
    if (PtrToHand(name + 1, &f.proj.name, name[0]) != noErr) f.proj.name = Handle();
    return *this;
}
