// The Script Manager's variables: the settings of the system's writing
// systems that a program reads and sets. One script (Roman) exists here, so
// most of them are fixed; the font-force setting is kept as set.
#pragma once

#include "platform/mactypes.h"

enum : SInt16 {
    smFontForce = 8,  // when non-zero, Roman fonts are forced to the system script
};

// The variable's value; 0 for one this system does not keep.
SInt32 GetScriptManagerVariable(SInt16 selector);
// Sets a kept variable: 0, or -5 (smBadVerb) for one this system does not keep.
OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value);
