/*
 * Plays one short tick when a drag starts and keeps a single record, shared by the whole program,
 * of the drag in progress. Beginning sets the kind, opens a channel and plays the tick; ending
 * disposes of the channel and clears the kind, which is what lets the next drag begin.
 */
#include "platform/themesounds.h"

#include "platform/sound.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct dragsound {
    ThemeDragSoundKind kind = kThemeDragSoundNone;
    SndChannelPtr channel = nullptr;
    UInt32 begun = 0;
};

dragsound& state() {
    static dragsound s;
    return s;
}

// 25 milliseconds of a quiet 1.8 kHz tone fading out, in stereo frames.
std::vector<std::int16_t> tick() {
    // 44100 / 40 is 1102 in whole numbers, so the tick has 2204 samples, left and right alike.
    constexpr int rate = 44100, frames = rate / 40;
    std::vector<std::int16_t> out;
    out.reserve(frames * 2);
    for (int i = 0; i < frames; ++i) {
        // The fade is squared below: at frame 551 it is 0.5 and the peak 600.
        const double fade = 1.0 - double(i) / frames;
        const double v = 2400.0 * fade * fade * std::sin(2.0 * M_PI * 1800.0 * i / rate);
        const auto sample = std::int16_t(std::lround(v));
        out.push_back(sample);
        out.push_back(sample);
    }
    return out;
}

} // namespace

OSStatus BeginThemeDragSound(ThemeDragSoundKind kind) {
    dragsound& s = state();
    if (s.kind != kThemeDragSoundNone || kind == kThemeDragSoundNone) return paramErr;
    s.kind = kind;
    ++s.begun;
    // Without a channel the drag goes on silently.
    if (SndNewChannel(&s.channel, sampledSynth, 0, nullptr) == noErr) (void)SndPlayFrames(s.channel, tick());
    return noErr;
}

OSStatus EndThemeDragSound() {
    dragsound& s = state();
    if (s.channel) (void)SndDisposeChannel(s.channel, true);
    s.channel = nullptr;
    s.kind = kThemeDragSoundNone;
    return noErr;
}

namespace velthemesounds {
ThemeDragSoundKind current() { return state().kind; }
UInt32 begun() { return state().begun; }
} // namespace velthemesounds
