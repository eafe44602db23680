// Global settings whose setting does more than store a value: menu sets,
// locked menus, palette and drag opacity, the event time-out and modal
// palettes.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

// The value of such a setting that has no row of its own in
// properties/properties.def: true with its status when the token is one.
bool actingglobal(UInt16 token, fred* value, SInt16* status);
// Sets it from the value after "to" at the atoms: true with its status
// when the token is one. A restricted window's refusal is checked before.
bool setactingglobal(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, UInt16 token, SInt16* status);

// The zoomed (standard) size of every open window, from its screen, the
// largest window size and, when windows are limited, its background.
void setzoomlimits();

// Procedures handed to the platform through the callback table.
struct TMTask;
// The busy cursor's timer task: turns the cursor one step.
void spincursor(TMTask* task);
