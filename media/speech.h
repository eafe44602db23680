// Speech, listening and sound input as functions: "voices", "speechBusy",
// "recogState" and "soundDevices".
#pragma once

#include "commands/funzero.h"

SInt16 zerospeech(const zerocall& call, fred* value);
