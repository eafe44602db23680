// The system feature queries: a selector gives a 32-bit answer. The player
// runs on an emulated system of version 10.6; every query below answers for
// that system, and a selector not listed is undefined.
#pragma once

#include "platform/mactypes.h"

constexpr OSErr gestaltUndefSelectorErr = -5551;

constexpr SInt32 emulatedsystemversion = 0x1060;

// Fills *response and answers noErr, or gestaltUndefSelectorErr for a
// selector this system does not know (the response is then left alone).
[[nodiscard]] OSErr Gestalt(OSType selector, SInt32* response);
// One bit of a selector's answer (false for a selector not known), finding
// out only what that bit needs: of 'snd ', bits 3 and 5 look for the sound
// input devices (platform/sound), the others do not, so asking whether
// sound plays from disk opens no audio.
bool gestaltbit(OSType selector, int bit);

// The version of the sound service (NumVersion: major, minor and fix level
// in BCD, then stage and release): 3.8.0.
constexpr UInt32 emulatedsoundversion = 0x03800000;
inline UInt32 SndSoundManagerVersion() { return emulatedsoundversion; }
