// Text drawing speed: a paragraph of 2,000 characters broken into lines and
// drawn into a 1024 x 768 world at 32 bits, as a field would draw it.
#include "platform/fonts.h"
#include "platform/quickdraw.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Cycles through the sixteen words until at least 2,000 bytes are there, then cuts to exactly
// 2,000, so the last word may be partial. \x8E is a single-byte é in Mac Roman, which keeps bytes
// and characters equal.
std::string paragraph() {
    const std::string words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "and",
                                 "then", "r\x8Esum\x8E", "caf\x8E", "ships", "twelve", "boxes."};
    std::string text;
    for (size_t i = 0; text.size() < 2000; ++i) text += words[i % 16] + " ";
    text.resize(2000);
    return text;
}

struct Line {
    SInt32 start;
    SInt32 length;
};

// Breaks the text into lines of the given width the way a field does.
std::vector<Line> breaklines(const std::string& text, int width) {
    std::vector<Line> lines;
    SInt32 start = 0, n = SInt32(text.size());
    while (start < n) {
        // StyledLineBreak reduces the width it is given by address, so each line starts again from
        // the full width in 16.16 fixed point, 600 * 65536 for 600 pixels.
        Fixed w = Fixed(width) << 16;
        // A nonzero offset on entry marks the first run on a line, where StyledLineBreak may break
        // inside a word that doesn't fit.
        SInt32 offset = 1;
        StyledLineBreak(text.data() + start, n - start, 0, n - start, 0, &w, &offset);
        // An offset of 0 would leave start unchanged and the loop would never end.
        if (offset < 1) offset = 1;
        lines.push_back({start, offset});
        start += offset;
    }
    return lines;
}

class World {
public:
    World() {
        Rect r{0, 0, 768, 1024};
        (void)NewGWorld(&world_, 32, &r, nullptr, nullptr, 0);
        // setup, the measuring and the drawing all work on the current port, so a World has to
        // exist before any of them.
        SetPort(world_);
    }
    ~World() { DisposeGWorld(world_); }

private:
    GWorldPtr world_;
};

void setup(SInt16 font, SInt16 size, SInt16 face) {
    TextFont(font);
    TextSize(size);
    TextFace(Style(face));
}

void BM_DrawParagraph(benchmark::State& state) {
    fonts::settestmode(true);
    World world;
    setup(SInt16(state.range(0)), 12, SInt16(state.range(1)));
    const std::string text = paragraph();
    // Broken once outside the timed loop, and after setup, because the breaks depend on the port's
    // font, size and face.
    const auto lines = breaklines(text, 600);
    FontInfo info;
    GetFontInfo(&info);
    const int height = info.ascent + info.descent + info.leading;
    for (auto _ : state) {
        int v = 20;
        for (const Line& line : lines) {
            MoveTo(10, SInt16(v));
            DrawText(text.data(), SInt16(line.start), SInt16(line.length));
            v += height;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * SInt64(text.size()));
}
BENCHMARK(BM_DrawParagraph)->Args({21, 0})->Args({20, bold})->Args({21, underline | italic})->Args({21, outline});

void BM_LayoutParagraph(benchmark::State& state) {
    fonts::settestmode(true);
    World world;
    setup(21, 12, 0);
    const std::string text = paragraph();
    // Here the line breaking itself is timed, including the growth of the returned vector.
    for (auto _ : state) benchmark::DoNotOptimize(breaklines(text, 600));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutParagraph);

} // namespace

BENCHMARK_MAIN();
