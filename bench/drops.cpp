// Files dropped from another program on a field of a card window, as the
// event loop hands them over (veldrag::hostdrop, then runhostdrops): each
// drag built with an item per file, tracked over the field (its favourite
// file types asked of every item) and received by the field's "mouseDrop"
// handler, which reads each file's path and puts them after the field's
// text. The files come in one drop, or one drop a file queued together (as
// a host may hand several over at once): ms for 1,000, 4,000 and 16,000
// files. Aim: a file costs the same however many come with it.
#include "bench/benchproject.h"
#include "platform/drag.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace pb = projectbuilder;

pb::project droptarget() {
    pb::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Files";
    field.script = "on mouseDrop\r"
                   "  repeat with i = 1 to the number of lines of the dragFlavors\r"
                   "    put dragData(i, \"hfs \") & return after paths\r"
                   "  end repeat\r"
                   "  put paths after me\r"
                   "end mouseDrop\r";
    pb::project p = pb::onecard({field});
    p.windows[0].name = "Drops";
    return p;
}

// The files in one drop, or in one drop each, all queued before the event
// loop runs them; the field emptied before each round.
void dropfiles(benchmark::State& state, bool together) {
    const int files = int(state.range(0));
    if (const std::string failed = benchproject::open(droptarget(), "Drops.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    const std::filesystem::path folder = benchproject::folder() / "dropped";
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        paths.push_back((folder / ("file" + std::to_string(i))).string());
        std::ofstream(paths.back()) << i;
    }
    const auto run = [](const char* line) {
        Handle vars = NewHandle(0);
        const SInt16 err = benchproject::statement(line).run(vars);
        DisposeHandle(vars);
        return err;
    };
    for (const char* line :
         {"set the rect of card field 1 to 0,0,300,200", "set the allowDragAndDrop to true",
          "set the allowDrop of card field 1 to true", "set the allowFavoriteFlavors to true",
          "define \"favoriteHFSFlavors\" of card field 1", "set the favoriteHFSFlavors of card field 1 to \"****\""})
        if (const SInt16 err = run(line)) state.SkipWithError((std::string(line) + ": error " + std::to_string(err)).c_str());
    Rect content;
    GetWindowBounds(mainglobals.curwind.window, kWindowContentRgn, &content);
    const Point over{SInt16(content.top + 100), SInt16(content.left + 100)};
    for (auto _ : state) {
        state.PauseTiming();
        (void)run("put empty into card field 1");
        state.ResumeTiming();
        if (together) veldrag::hostdrop(paths, {}, over);
        else
            for (const std::string& path : paths) veldrag::hostdrop({path}, {}, over);
        if (veldrag::runhostdrops() != (together ? 1 : files)) state.SkipWithError("a drop did not run");
    }
    // Every file reached the field.
    Handle text{};
    const spot s = getspot(mainglobals.curwind.cardspots, 0);
    if (fieldtextcopy(&s, &text) != noErr || !text ||
        std::count(derefread(text), derefread(text) + GetHandleSize(text), '\r') != files)
        state.SkipWithError("the field did not get every file");
    if (text) DisposeHandle(text);
    state.SetItemsProcessed(state.iterations() * files);
    cardnavigation::closewindows();
    releaseglobals();
    veldrag::reset();  // the handlers the setting installed
    std::filesystem::remove_all(benchproject::folder());
}
void DropFilesTogether(benchmark::State& state) { dropfiles(state, true); }
void DropFilesOneByOne(benchmark::State& state) { dropfiles(state, false); }
BENCHMARK(DropFilesTogether)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(DropFilesOneByOne)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
