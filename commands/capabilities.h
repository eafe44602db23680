// The media capabilities the player asks once at start.
#pragma once

#include "platform/mactypes.h"

SInt16 hasquicktime();
SInt16 hasqtvr();
SInt16 haspeech();
SInt16 haspeechrecog();
// Records the sound version in mainglobals.soundversion; whether sounds play from disk.
SInt16 hasfileplay();
