// Stand-in: sound, tunes and speech replace these; nothing ever plays.
#pragma once

#include "platform/mactypes.h"

// Set while a sound, a tune, a sound-file movie or speech is playing (the
// sound code keeps it); the executor reads it before every statement.
extern SInt16 soundplaying;
// 1 while a sound, a tune, a sound-file movie or speech is playing.
inline SInt16 soundisplaying() { return soundplaying; }
// The idle step of sound.
void checksound(UInt32 ticks);
// Starts the next queued speech request.
void checkspeech();
