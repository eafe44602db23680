// Note tunes: the tune queue and the looping tune that "play instrument"
// starts, rendered by the music device into the mixer.
#pragma once

#include "platform/sound.h"
#include "platform/mactypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct atom;
struct hier;

// "play [forever] instrument n [tempo t] text ...": atoms begin at
// "instrument"; 0, a result text or a script error.
[[nodiscard]] SInt16 playtune(hier* path, atom* atoms, const UInt8* text, Handle vars, bool forever);
// The tune part of the sound idle step.
void checktunes();
// Stops the queued tunes and the looping tune.
void stoptunes();
// Tunes queued (the looping tune not counted).
int queuedtunes();
// Whether a looping tune plays.
bool loopingtune();
// The channel of the looping tune (null when none).
SndChannelPtr looptunechannel();

// The tune events of the texts read in turn with the quarter's duration (at
// 600 units a second), ending with the closing rest and the end marker; the
// largest chord in *polyphony. No texts: one middle C and a rest.
std::vector<std::uint32_t> buildtunesequence(const std::vector<std::string>& texts, int quarter, int* polyphony);

// Procedures handed to the platform through the callback table.
void PtuneRTcallproc(SndChannelPtr channel, SndCommand* command);
