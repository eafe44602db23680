// The music device: General MIDI notes rendered by the FluidSynth synthesizer
// with the TimGM6mb sound font. The library is opened at run time when the
// first tune is rendered, so a player that plays no tune loads none of it.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <vector>

namespace velmusic {

// Tune events, big-endian words in native order, at 600 units a second:
//   note:           001 in bits 29-31, part in 24-28, MIDI note - 32 in
//                   18-23, velocity in 11-17, duration (1-2047) in 0-10;
//   extended note:  two words, 1001 in bits 28-31, part in 16-27, MIDI note
//                   in 0-7; then 10 in bits 30-31, velocity in 22-28,
//                   duration (1-4194303) in 0-21;
//   rest:           000 in bits 29-31, duration in 0-23;
//   end:            0x60000000.
// Notes sound from the current time; only rests move time on.
constexpr std::uint32_t endmarker = 0x60000000;
std::uint32_t noteevent(int part, int note, int velocity, int duration);
void extendednote(int part, int note, int velocity, int duration, std::uint32_t out[2]);
constexpr std::uint32_t restevent(int duration) { return std::uint32_t(duration) & 0xFFFFFF; }

// One note read back from events.
struct note {
    int pitch;
    int velocity;
    long start;     // in 1/600 s
    long duration;
};
// The notes of the events in order, and the length of the tune in 1/600 s.
std::vector<note> readevents(const std::vector<std::uint32_t>& events, long* length);

// Whether the synthesizer and its sound font can be opened (opened on the
// first call).
bool available();
// The events played with the General MIDI instrument (1-128) as 16-bit
// stereo frames at 44,100 a second. noErr, or -2000 when the synthesizer is
// missing.
[[nodiscard]] OSErr render(const std::vector<std::uint32_t>& events, int instrument, std::vector<std::int16_t>* stereo);

} // namespace velmusic
