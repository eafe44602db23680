// Tune events and their rendering through FluidSynth, opened at the first
// tune (platform/lazylibs.def).
#include "platform/music.h"

#include "platform/lazylibs.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace velmusic {

// Packs notes into 32-bit tune words, reads such words back into timed notes, and plays those
// notes into a sample buffer. render opens the one shared synthesizer at first use, has readevents
// give each note its start time, splits the notes into on and off moments, and writes the sound
// between moments in order of time. The synthesizer stays open for later tunes, so render resets
// it before each one.
std::uint32_t noteevent(int part, int note, int velocity, int duration) {
    return 0x20000000u | (std::uint32_t(part & 0x1F) << 24) | (std::uint32_t((note - 32) & 0x3F) << 18) |
           (std::uint32_t(velocity & 0x7F) << 11) | (std::uint32_t(duration) & 0x7FF);
}

void extendednote(int part, int note, int velocity, int duration, std::uint32_t out[2]) {
    out[0] = 0x90000000u | (std::uint32_t(part & 0xFFF) << 16) | std::uint32_t(note & 0xFF);
    out[1] = 0x80000000u | (std::uint32_t(velocity & 0x7F) << 22) | (std::uint32_t(duration) & 0x3FFFFF);
}

std::vector<note> readevents(const std::vector<std::uint32_t>& events, long* length) {
    std::vector<note> notes;
    long now = 0, end = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const std::uint32_t e = events[i];
        if (e == endmarker) break;
        if ((e >> 29) == 0) {
            now += long(e & 0xFFFFFF);
        } else if ((e >> 29) == 1) {
            // The pitch is stored less 32 in six bits, so this form holds 32 to 95: 0x2073212C
            // gives 28 + 32 = 60, velocity 100 and duration 300.
            const int pitch = int((e >> 18) & 0x3F) + 32;
            const long d = long(e & 0x7FF);
            notes.push_back({pitch, int((e >> 11) & 0x7F), now, d});
            end = std::max(end, now + d);
        } else if ((e >> 28) == 9 && i + 1 < events.size()) {
            // The index moves past the second word here, so that it is not read as an event of its
            // own.
            const std::uint32_t f = events[++i];
            const long d = long(f & 0x3FFFFF);
            notes.push_back({int(e & 0xFF), int((f >> 22) & 0x7F), now, d});
            end = std::max(end, now + d);
        }
    }
    // A tune may end in a rest or in a note still sounding; the later of the two is its length.
    if (length) *length = std::max(now, end);
    return notes;
}

namespace {

fluid_synth_t* synth = nullptr;
bool tried = false;

const char* soundfont() {
    if (const char* path = std::getenv("VELMORA_SOUNDFONT"); path && *path) return path;
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

bool open() {
    if (tried) return synth != nullptr;
    // A failure is remembered too: later calls return false without trying the library again.
    tried = true;
    if (!vellazy::available(vellazy::library::fluidsynth)) return false;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* s = new_fluid_synth(settings);
    if (!s) return false;
    if (fluid_synth_sfload(s, soundfont(), 1) < 0) return false;
    synth = s;
    return true;
}

} // namespace

bool available() { return open(); }

OSErr render(const std::vector<std::uint32_t>& events, int instrument, std::vector<std::int16_t>* stereo) {
    stereo->clear();
    if (!open()) return -2000;
    fluid_synth_system_reset(synth);
    fluid_synth_program_change(synth, 0, std::clamp(instrument, 1, 128) - 1);
    long length = 0;
    const std::vector<note> notes = readevents(events, &length);
    // Note-on and note-off moments in order, the offs first at a moment.
    struct moment {
        long at;
        bool on;
        int pitch;
        int velocity;
    };
    std::vector<moment> moments;
    for (const note& n : notes) {
        moments.push_back({n.start, true, n.pitch, n.velocity});
        moments.push_back({n.start + n.duration, false, n.pitch, 0});
    }
    std::stable_sort(moments.begin(), moments.end(), [](const moment& a, const moment& b) {
        // With pitch 60 at 0-300 and again at 300-600, the off at 300 must come before the on, or
        // it would silence the new note.
        return a.at != b.at ? a.at < b.at : (!a.on && b.on);
    });
    // Multiplying before dividing keeps the half frames: a unit is 73.5 frames, so 3 units give
    // 220, not 219.
    auto frameat = [](long units) { return long(units * 44100 / 600); };
    const long total = frameat(length);
    stereo->resize(size_t(total) * 2);
    long done = 0;
    auto renderto = [&](long frame) {
        while (done < frame) {
            const int n = int(std::min<long>(frame - done, 4096));
            fluid_synth_write_s16(synth, n, stereo->data() + 2 * done, 0, 2, stereo->data() + 2 * done, 1, 2);
            done += n;
        }
    };
    for (const moment& m : moments) {
        renderto(std::min(frameat(m.at), total));
        // MIDI takes a note-on of velocity 0 as a note-off, so at least 1 is sent.
        if (m.on)
            fluid_synth_noteon(synth, 0, m.pitch, std::max(1, m.velocity));
        else
            fluid_synth_noteoff(synth, 0, m.pitch);
    }
    renderto(total);
    return noErr;
}

} // namespace velmusic
