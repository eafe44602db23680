// Drawing a field's styled text with tabs and embedded pictures: 1,000 lines
// of tabbed columns with 200 picture objects among them, laid out once and
// drawn whole into a 32-bit world per frame.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

void BM_DrawTabbedFieldWithPictures(benchmark::State& state) {
    fonts::settestmode(true);
    GWorldPtr world;
    const Rect bounds{0, 0, 768, 1024};
    (void)NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0);
    SetPort(world);
    TextFont(22);
    TextSize(10);
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "row " + std::to_string(i) + "\tname\t" + std::to_string(i * 7) + "\tend\r";
    LongRect dest{0, 0, 0, 1000}, view{0, 0, 768, 1024};
    WEReference we;
    (void)WENew(&dest, &view, 0, &we);
    (void)WEInstallTabHooks(we, 36);
    (void)WEInstallObjectHandler(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("draw"), weprocref(&HandleDrawPicture), we);
    (void)WEInstallObjectHandler(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("free"), weprocref(&HandleDisposePicture), we);
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(deref(h), text.data(), text.size());
    (void)WEUseText(h, we);  // a new record's tables have room for one run: nothing grows
    const Rect frame{0, 0, 12, 16};
    for (int i = 0; i < 200; ++i) {
        const PicHandle p = OpenPicture(&frame);
        FrameOval(&frame);
        ClosePicture();
        // One picture every fifth line, at the start of the line.
        SInt32 start, end;
        (void)WECalText(we);
        WEGetLineRange(i * 5, &start, &end, we);
        (void)_WEInsertObjectAtOffset(start, FOUR_CHAR_CODE("PICT"), Handle(p), Point{12, 16}, we);
    }
    (void)WECalText(we);
    for (auto _ : state) WEUpdate(RgnHandle(), we);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    WEDispose(we);
    DisposeGWorld(world);
}
BENCHMARK(BM_DrawTabbedFieldWithPictures)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
