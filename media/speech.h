// Speech, listening and sound input as functions: "voices", "speechBusy",
// "recogState" and "soundDevices".
#pragma once

#include "commands/funzero.h"

SInt16 zerospeech(const zerocall& call, fred* value);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): the end of speaking.
void speechdone();
