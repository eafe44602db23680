// Full-screen drawing at the working depth: copies, a masked copy and a region fill.
#include "platform/quickdraw.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr SInt16 width = 1024, height = 768;

// Builds the two 32-bit worlds outside the timed loops. The destination stays the current port, so
// later drawing calls that name no port land there.
struct Screens {
    GWorldPtr src, dst;
    Screens() {
        Rect r{0, 0, height, width};
        (void)NewGWorld(&src, 32, &r, nullptr, nullptr, 0);
        (void)NewGWorld(&dst, 32, &r, nullptr, nullptr, 0);
        SetPort(src);
        // Paints 8 rows of each 16 so the source is not uniform. At the last band, y = 752, red is
        // 60160 and blue 5375, so both still fit 16 bits.
        for (SInt16 y = 0; y < height; y += 16) {
            Rect band{y, 0, SInt16(y + 8), width};
            RGBColor c{UInt16(y * 80), 0x4000, UInt16(0xFFFF - y * 80)};
            RGBForeColor(&c);
            PaintRect(&band);
        }
        SetPort(dst);
    }
    ~Screens() {
        DisposeGWorld(src);
        DisposeGWorld(dst);
    }
};

double memcpyseconds(int iterations) {
    // Filling both vectors touches their 3,145,728 bytes before the clock starts, which keeps
    // first-touch page faults out of the baseline.
    std::vector<std::uint8_t> a(std::size_t(width) * height * 4, 1), b(a.size());
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        std::memcpy(b.data(), a.data(), a.size());
        // Nothing reads b, so these two calls keep the compiler from dropping the copies.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CopyBitsSrcCopy(benchmark::State& state) {
    Screens s;
    Rect r{0, 0, height, width};
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        CopyBits(GetPortBitMapForCopyBits(s.src), GetPortBitMapForCopyBits(s.dst), &r, &r, srcCopy, RgnHandle());
    double copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Both times cover the same number of iterations, so their quotient is already per frame: 0.2
    // s against 0.1 s gives 2.
    state.counters["x memcpy"] = copy / memcpyseconds(int(state.iterations()));
}
BENCHMARK(CopyBitsSrcCopy)->Unit(benchmark::kMillisecond);

void CopyBitsThroughOvalMask(benchmark::State& state) {
    Screens s;
    Rect r{0, 0, height, width};
    RgnHandle mask = NewRgn();
    // While the region is open, FrameOval adds its outline to it instead of drawing; CloseRgn then
    // stores the result in mask, which must already be allocated.
    OpenRgn();
    FrameOval(&r);
    CloseRgn(mask);
    for (auto _ : state)
        CopyBits(GetPortBitMapForCopyBits(s.src), GetPortBitMapForCopyBits(s.dst), &r, &r, srcCopy, mask);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DisposeRgn(mask);
}
BENCHMARK(CopyBitsThroughOvalMask)->Unit(benchmark::kMillisecond);

void PaintRegionWithPattern(benchmark::State& state) {
    Screens s;
    RgnHandle rgn = NewRgn(), piece = NewRgn();
    // Each 300 by 40 rectangle overlaps the one before by 275 columns and 21 rows. XorRgn cancels
    // areas covered an even number of times, leaving a region of many separate spans. The last
    // rectangle reaches column 1275 and row 781, past the port's edges.
    for (SInt16 i = 0; i < 40; ++i) {
        SetRectRgn(piece, SInt16(i * 25), SInt16(i * 19), SInt16(i * 25 + 300), SInt16(i * 19 + 40));
        XorRgn(rgn, piece, rgn);
    }
    Pattern grey;
    GetQDGlobalsGray(&grey);
    // Sets the pen of the current port, the destination, which PaintRgn then fills with.
    PenPat(&grey);
    for (auto _ : state) PaintRgn(rgn);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DisposeRgn(rgn);
    DisposeRgn(piece);
}
BENCHMARK(PaintRegionWithPattern)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
