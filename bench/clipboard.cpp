// The object clipboard on a card of a real project window: copy and paste of
// 500 parts (buttons, fields and graphics), the pasted copies cleared again
// after each round (objects per second, counting each part copied and pasted).
#include "bench/benchproject.h"
#include "clipboard/objectclip.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "render/selection.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace pb = projectbuilder;

// Times rounds of copy, paste and clear on one card of a project built in memory and opened
// through benchproject. The world object opens the project and tears it down, while the rounds
// work on the card's part list in mainglobals. Each round must end with the list back at this
// count, or the next one would copy a different number of parts.
constexpr int partcount = 500;

pb::project manyparts() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{200, "Plain", "", {}}};
    pb::card c;
    c.id = 1000;
    for (int i = 0; i < partcount; ++i) {
        pb::part part;
        // The class cycles 2, 1, 0: part 4 has remainder 1, so it gets class 1 and id 5. Only
        // class 2 parts carry text.
        part.cls = UInt16(i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0);
        part.id = UInt32(1 + i);
        part.name = "part " + std::to_string(i);
        if (part.cls == 2) part.text = "some text of part " + std::to_string(i);
        c.parts.push_back(part);
    }
    w.cards = {c};
    p.windows = {w};
    return p;
}

class world {
public:
    explicit world(benchmark::State& state) {
        if (const std::string failed = benchproject::open(manyparts(), "Clip.vl45"); !failed.empty())
            state.SkipWithError(failed.c_str());
        mainglobals.curwind.tool = toolpointer;
        mainglobals.lockmessages = 1;
    }
    // The folder goes last, after the windows showing its project are closed.
    ~world() {
        emptyobjectclip();
        cardnavigation::closewindows();
        releaseglobals();
        std::filesystem::remove_all(benchproject::folder());
    }
    // A copy would run the teardown twice.
    world(const world&) = delete;
    world& operator=(const world&) = delete;
};

void selectall(Handle list) {
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        // This is a local copy, so the selection reaches the list only through putspot.
        spot s = getspot(list, i);
        s.select = 1;
        putspot(list, i, s);
    }
}

void CopyPaste500(benchmark::State& state) {
    world w(state);
    for (auto _ : state) {
        // Needed in every round, because the paste moves the selection to the copies.
        selectall(mainglobals.curwind.cardspots);
        SInt16 done = 0;
        if (objectcopy(&mainglobals.curwind, &done) || !done || objectpaste(&done) || !done) {
            // SkipWithError does not leave a running loop by itself, hence the break.
            state.SkipWithError("copy or paste failed");
            break;
        }
        // The pasted copies are the selected parts: they go again.
        if (objectclear(&mainglobals.curwind) || spotcount(mainglobals.curwind.cardspots) != partcount) {
            state.SkipWithError("clearing the copies failed");
            break;
        }
    }
    state.SetItemsProcessed(SInt64(state.iterations()) * partcount);
}

BENCHMARK(CopyPaste500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
