// Stand-in: sound, tunes and speech replace these; nothing ever plays.
#pragma once

#include "platform/mactypes.h"

// 1 while a sound, a tune, a sound-file movie or speech is playing.
SInt16 soundisplaying();
// The idle step of sound.
void checksound(UInt32 ticks);
// Starts the next queued speech request.
void checkspeech();
