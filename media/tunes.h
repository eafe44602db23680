// Note tunes: the tune queue and the looping tune that "play instrument"
// starts, played by the synthesizer into the mixer.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// "play [forever] instrument n [tempo t] text ...": atoms begin at
// "instrument"; 0, a result text or a script error.
SInt16 playtune(hier* path, atom* atoms, const UInt8* text, Handle vars, bool forever);
// The tune part of the sound idle step.
void checktunes();
// Stops the queued tunes and the looping tune.
void stoptunes();
// Tunes queued (the looping tune not counted).
int queuedtunes();
// Whether a looping tune plays.
bool loopingtune();
