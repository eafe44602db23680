// The styled text engine: laying out 1 MB of styled text, a keystroke's
// splice and re-layout in the middle of a 10,000-line text with its redraw,
// a full redraw of a 1024 x 768 field, hit testing per call, and paginating
// 1 MB for printing.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weprint.h"
#include "textengine/weprivate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

class World {
public:
    // Leaves the new world as the current port with its font and size set, so each benchmark
    // declares its World before it makes a record or draws.
    World() {
        fonts::settestmode(true);
        const Rect r{0, 0, 768, 1024};
        (void)NewGWorld(&world_, 32, &r, CTabHandle(), GDHandle(), 0);
        SetPort(world_);
        TextFont(21);
        TextSize(12);
    }
    ~World() { DisposeGWorld(world_); }

private:
    GWorldPtr world_;
};

// Ends a paragraph with a return once its words and separators reach linelength, so paragraphs run
// slightly over it: 55 gives 55 to 61 bytes, as the longest word takes seven with its separator.
// The final resize may cut the last paragraph short.
std::string sometext(std::size_t bytes, std::size_t linelength) {
    const std::string words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "and",
                                 "then", "r\x8Esum\x8E", "caf\x8E", "ships", "twelve", "boxes."};
    std::string text;
    std::size_t line = 0;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += words[i % 16];
        line += words[i % 16].size() + 1;
        if (line >= linelength) {
            text += '\r';
            line = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(bytes);
    return text;
}

// A record over the text, styled every 37 bytes in one of four styles.
WEReference styled(const std::string& text, SInt32 width, SInt32 height) {
    LongRect dest{0, 0, 0, width}, view{0, 0, height, width};
    WEReference we;
    (void)WENew(&dest, &view, 0, &we);
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(deref(h), text.data(), text.size());
    (void)WEUseText(h, we);  // a new record's tables have room for one run: nothing grows
    // Starts from the record's own first style, so the loop only has to vary the face.
    WEStyle s = westyles(werec(we))[0].style;
    for (SInt32 at = 0; at + 10 < SInt32(text.size()); at += 37) {
        // Faces cycle plain, bold, italic, bold italic at 0, 37, 74 and 111, then plain again at
        // 148. Each range covers the first 10 of its 37 bytes. No layout is asked for here;
        // callers run WECalText themselves.
        s.tsFace = Style((at / 37) % 4);
        (void)_WESetStyleRange(at, at + 10, weDoFace | weDoReplaceFace, &s, we);
    }
    return we;
}

void CalTextOneMegabyte(benchmark::State& state) {
    World world;
    const std::string text = sometext(1 << 20, 300);
    WEReference we = styled(text, 600, 600);
    for (auto _ : state) (void)WECalText(we);
    state.SetBytesProcessed(state.iterations() * SInt64(text.size()));
    WEDispose(we);
}
BENCHMARK(CalTextOneMegabyte)->Unit(benchmark::kMillisecond);

// One paragraph of 200 KB without returns.
void CalTextLongParagraph(benchmark::State& state) {
    World world;
    // The limit of 1 << 30 is far beyond 200,000 bytes, so sometext never writes a return.
    const std::string text = sometext(200000, 1 << 30);
    WEReference we = styled(text, 600, 600);
    for (auto _ : state) (void)WECalText(we);
    state.SetBytesProcessed(state.iterations() * SInt64(text.size()));
    WEDispose(we);
}
BENCHMARK(CalTextLongParagraph)->Unit(benchmark::kMillisecond);

void KeystrokeInTenThousandLines(benchmark::State& state) {
    World world;
    // With paragraphs of 55 to 61 bytes, 600,000 bytes come to roughly ten thousand of them.
    const std::string text = sometext(10000 * 60, 55);
    WEReference we = styled(text, 600, 600);
    (void)WECalText(we);
    const SInt32 middle = SInt32(text.size() / 2);
    // Passes alternate between inserting an x and deleting it again, so the text never grows by
    // more than one byte and every pass works at the same place. The reported time is an average
    // over both kinds of edit.
    bool insert = true;
    for (auto _ : state) {
        if (insert) (void)_WEInsertText(middle, "x", 1, we);
        else (void)_WEDeleteRange(middle, middle + 1, we);
        (void)_WERedraw(middle, middle + (insert ? 1 : 0), we);
        // Flipped only after the redraw, whose range depends on the edit just made: one character
        // after an insertion, empty after a deletion.
        insert = !insert;
    }
    WEDispose(we);
}
BENCHMARK(KeystrokeInTenThousandLines)->Unit(benchmark::kMicrosecond);

void KeystrokeInOneMegabyte(benchmark::State& state) {
    World world;
    const std::string text = sometext(1 << 20, 300);
    WEReference we = styled(text, 600, 600);
    (void)WECalText(we);
    // With redrawing inhibited, the time is that of the splice and the new layout, without the
    // drawing that the benchmark above includes.
    WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    const SInt32 middle = SInt32(text.size() / 2);
    bool insert = true;
    for (auto _ : state) {
        if (insert) (void)_WEInsertText(middle, "x", 1, we);
        else (void)_WEDeleteRange(middle, middle + 1, we);
        (void)_WERedraw(middle, middle + (insert ? 1 : 0), we);
        insert = !insert;
    }
    WEDispose(we);
}
BENCHMARK(KeystrokeInOneMegabyte)->Unit(benchmark::kMicrosecond);

void UpdateFullField(benchmark::State& state) {
    World world;
    // The line length exceeds the text's 20,000 bytes, so this is a single paragraph broken by
    // width alone.
    const std::string text = sometext(20000, 100000);
    WEReference we = styled(text, 1024, 768);
    (void)WECalText(we);
    for (auto _ : state) WEUpdate(RgnHandle(), we);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    WEDispose(we);
}
BENCHMARK(UpdateFullField)->Unit(benchmark::kMillisecond);

void GetOffsetAndPoint(benchmark::State& state) {
    World world;
    const std::string text = sometext(20000, 100000);
    WEReference we = styled(text, 1024, 768);
    (void)WECalText(we);
    SInt32 o = 0;
    for (auto _ : state) {
        LongPoint p;
        SInt16 h;
        WEGetPoint(o, 0, &p, &h, we);
        SInt8 edge;
        // Moves the point from the top of the line to half its height, so that the hit test falls
        // inside the line and not on its edge.
        p.v += h / 2;
        benchmark::DoNotOptimize(WEGetOffset(&p, &edge, we));
        // 7919 shares no factor with 20,000, so the walk visits every offset before it repeats, in
        // scattered order: 0, 7919, 15838, 3757.
        o = (o + 7919) % SInt32(text.size());
    }
    WEDispose(we);
}
BENCHMARK(GetOffsetAndPoint)->Unit(benchmark::kMicrosecond);

// 1 MB paginated for US Letter's printable page (576 x 756): at the record's
// own width (arg 0) and laid out again for the page (arg 1).
void PaginateOneMegabyte(benchmark::State& state) {
    World world;
    const std::string text = sometext(1 << 20, 300);
    // A width of 576 equals the page's and 600 does not, which is what makes the second case need
    // a new layout.
    WEReference we = styled(text, state.range(0) ? 600 : 576, 600);
    (void)WECalText(we);
    // Rect runs top, left, bottom, right, so the page is 756 high and 576 wide.
    const WEPrintOptions options{Rect{0, 0, 756, 576}, 0};
    SInt64 pages = 0;
    for (auto _ : state) {
        WEPrintSession session{};
        (void)WENewPrintSession(&options, we, &session);
        // Summed over all passes, because the rate counter divides the total by the elapsed time.
        // Each pass opens its own session, so every pass paginates from the start.
        pages += WECountPages(session);
        WEDisposePrintSession(session);
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * SInt64(text.size()));
    WEDispose(we);
}
BENCHMARK(PaginateOneMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
