// The one pseudo-random generator of the player: a multiplicative congruential
// generator (multiplier 16807, modulus 2^31 - 1) whose seed scripts and tests
// can set, so every run with the same seed draws the same numbers.
#pragma once

#include "platform/mactypes.h"

// The next number, from -32767 to 32767.
SInt16 Random();
// The seed: any value; 0 and values that are multiples of the modulus are
// taken as 1, since the generator would stay at 0.
void setrandomseed(SInt32 seed);
SInt32 randomseed();
