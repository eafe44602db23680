// Start-up of the player, headless: from a cleared global record to the
// event loop (no project), and on to the first window of a project named on
// the command line. The goal is the first window within 100 ms; an idle
// pass of the loop shows what the loop costs when nothing happens.
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/screen.h"
#include "platform/timemanager.h"
#include "platform/windows.h"
#include "shell/eventloop.h"
#include "shell/startup.h"
#include "shell/project.h"
#include "storage/objects_standin.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

char program[] = "velmoraplayer";
char* arguments[] = {program, nullptr};

// One headless host and screen for every run.
struct Headless {
    Headless() {
        velscreen::configure(1024, 768);
        velhost::install(&host);
    }
    velhost::HeadlessHost host;
};

void end() {
    standinworld::clear();
    releaseglobals();
    velwindows::reset();
    velmenus::reset();
    velhandlers::reset();
    veltimers::reset();
    velevents::reset();
}

void StartUpToTheEventLoop(benchmark::State& state) {
    static Headless headless;
    for (auto _ : state) {
        if (!startplayer(1, arguments)) state.SkipWithError("start-up failed");
        state.PauseTiming();
        end();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUpToTheEventLoop)->Unit(benchmark::kMillisecond);

void StartUpToTheFirstWindow(benchmark::State& state) {
    static Headless headless;
    namespace pb = projectbuilder;
    std::filesystem::path project = std::filesystem::temp_directory_path() / "velmora-bench-start.vl45";
    std::filesystem::remove(project);
    prepareglobals(0, nullptr);
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", "", 0, {{1, 1, "Go", "on mouseUp\rgo next\rend mouseUp"}}, {}}};
    p.windows = {w};
    if (pb::write(project, p) != noErr) state.SkipWithError("the project cannot be written");
    end();
    for (auto _ : state) {
        if (!startplayer(1, arguments)) state.SkipWithError("start-up failed");
        velinput::openfiles({project.string()});
        waitforfirstwindow();
        runlaunchargs();
        state.PauseTiming();
        while (mainglobals.windcount > 0) dumpcurrent();
        end();
        state.ResumeTiming();
    }
    std::filesystem::remove(project);
}
BENCHMARK(StartUpToTheFirstWindow)->Unit(benchmark::kMillisecond);

void IdlePass(benchmark::State& state) {
    static Headless headless;
    startplayer(1, arguments);
    looppass pass;
    pass.hadevent = false;
    for (auto _ : state) {
        pass.hadevent = true;  // no sleep: the work of a pass alone
        eventpass(pass);
    }
    end();
}
BENCHMARK(IdlePass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
