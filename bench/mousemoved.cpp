// One mouse-moved step of a card window over a card of 500 buttons, the
// mouse going from one button to another each step: the cursor for the
// point, the topmost part under it, "mouseLeave" to the old part and
// "mouseEnter" to the new, both handled by the card's script (µs per step).
#include "bench/benchproject.h"
#include "card/cardwindow.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "render/spot.h"
#include "appshell/eventloop.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

constexpr int partcount = 500, columns = 25;

pb::project manyparts() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Parts";
    w.backs = {{200, "Back", "", {}}};
    pb::card c;
    c.id = 1000;
    c.script = "on mouseEnter\r  global n\r  add 1 to n\rend mouseEnter\ron mouseLeave\r  global n\r"
               "  subtract 1 from n\rend mouseLeave\r";
    for (int i = 0; i < partcount; ++i) c.parts.push_back(pb::part{1, UInt32(10 + i), "B" + std::to_string(i), "", "", 201});
    w.cards = {c};
    p.windows = {w};
    return p;
}

// Lays the parts out in a grid of 20 by 12 pixel cells.
void grid() {
    Handle parts = mainglobals.curwind.cardspots;
    for (int i = 0; i < partcount; ++i) {
        spot s = getspot(parts, i);
        const SInt16 left = SInt16((i % columns) * 20), top = SInt16((i / columns) * 12);
        s.rect = Rect{top, left, SInt16(top + 12), SInt16(left + 20)};
        putspot(parts, i, s);
    }
}

void BM_MouseMovedStep(benchmark::State& state) {
    if (const std::string failed = benchproject::open(manyparts(), "Parts.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    grid();
    velclock::setmode(velclock::Mode::manual);
    velclock::set(1000);
    mainglobals.allowmousemessages = 1;
    // Two buttons in the middle of the card: the 250th and its neighbour below.
    const Point points[2] = {{SInt16(10 * 12 + 5), SInt16(0 * 20 + 5)}, {SInt16(11 * 12 + 5), SInt16(3 * 20 + 5)}};
    int n = 0;
    for (auto _ : state) {
        const Point p = points[n++ & 1];
        velclock::advance(UInt32(mainglobals.trackticks) + 1);
        cardnavigation::mouseover(p);
        runedit(actionmouse, (UInt32(UInt16(p.v)) << 16) | UInt16(p.h), mainglobals.curwind.window);
    }
    if (mainglobals.mousespot < 0) state.SkipWithError("no part was entered");
    velclock::setmode(velclock::Mode::real);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
BENCHMARK(BM_MouseMovedStep)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
