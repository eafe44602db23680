// Movies: decoding a 640 x 480 movie into the player's pixels, frame after
// frame (counter "fps": frames a second; a movie of 30 frames a second plays
// in real time above 30).
#include "platform/movies/media.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string makemovie() {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()) + ".mov")).string();
    auto w = velmovies::writer::create(path, 640, 480);
    if (!w) return {};
    std::vector<std::uint32_t> pixels(640 * 480);
    // A moving gradient with a square crossing it: every frame changes.
    for (int f = 0; f < 60; ++f) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool square = x >= f * 8 && x < f * 8 + 120 && y >= 180 && y < 300;
                pixels[size_t(y * 640 + x)] = square ? 0xFFFFFFFFu
                                                     : 0xFF000000u | std::uint32_t((x + f * 4) & 0xFF) << 16 |
                                                           std::uint32_t(y & 0xFF) << 8 | std::uint32_t(f * 4 & 0xFF);
            }
        w->addframe(pixels.data(), 20);
    }
    return w->finish() ? path : std::string();
}

void BM_DecodeMovie640x480(benchmark::State& state) {
    const std::string path = makemovie();
    if (path.empty()) {
        state.SkipWithError("no movie");
        return;
    }
    std::vector<std::uint32_t> pixels;
    long frames = 0;
    for (auto _ : state) {
        auto r = velmovies::reader::open(path);
        long time = 0;
        while (r && r->nextframe(&pixels, &time)) ++frames;
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
BENCHMARK(BM_DecodeMovie640x480)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
