// Sound: mixing 20 channels of queued sampled sound, the most the sound queue
// and the tunes leave playing at once. Aim: a small share of real time; the
// counter "realtime" is the share of one second of output that mixing one
// second takes.
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/sound.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A native-order format-2 'snd ' resource of 16-bit mono at 22,050 frames a
// second; the header lies at offset 14.
Handle sineresource(double hz, int frames) {
    std::vector<UInt8> v(14 + 64 + size_t(frames) * 2, 0);
    auto put32 = [&](size_t at, UInt32 x) { std::memcpy(v.data() + at, &x, 4); };
    auto put16 = [&](size_t at, UInt16 x) { std::memcpy(v.data() + at, &x, 2); };
    put16(0, 2);
    put16(4, 1);
    put32(14 + 4, 1);                // channels
    put32(14 + 8, 22050u << 16);     // rate
    v[14 + 20] = 0xFF;               // extended header
    put32(14 + 22, UInt32(frames));  // frames
    put16(14 + 48, 16);              // sample size
    for (int i = 0; i < frames; ++i) {
        const auto s = std::int16_t(8000 * std::sin(2 * M_PI * hz * i / 22050));
        std::memcpy(v.data() + 78 + 2 * size_t(i), &s, 2);
    }
    Handle h;
    (void)PtrToHand(v.data(), &h, Size(v.size()));
    return h;
}

void BM_MixTwentyChannels(benchmark::State& state) {
    // The mixer alone: on a clock that stands still the sink takes nothing
    // while the channels are refilled, and no audio device is opened.
    velclock::setmode(velclock::Mode::manual);
    std::vector<SndChannelPtr> channels(20);
    std::vector<Handle> sounds;
    for (int i = 0; i < 20; ++i) {
        sounds.push_back(sineresource(220 + 20 * i, 22050 * 2));
        (void)SndNewChannel(&channels[size_t(i)], sampledSynth, 0, nullptr);
    }
    std::vector<std::int16_t> out(2 * 735);
    double seconds = 0;
    Size frames = 0;
    auto refill = [&] {
        for (size_t i = 0; i < channels.size(); ++i) {
            if (SndQueuedFrames(channels[i]) >= 735) continue;
            SndCommand c;
            c.cmd = bufferCmd;
            c.sound = sounds[i];
            c.header = 14;
            (void)SndDoCommand(channels[i], &c, true);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        velsound::mix(out.data(), 735);  // one tick of output
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += 735;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = seconds / (double(frames) / velsound::outputrate);
    for (auto* c : channels) SndDisposeChannel(c, true);
    for (Handle h : sounds) DisposeHandle(h);
}
BENCHMARK(BM_MixTwentyChannels);

} // namespace

BENCHMARK_MAIN();
