// Inter-application events between two players on a private bus: 10,000
// 'misc' 'eval' round trips, each asking the other player to evaluate 1+1
// and taking its answer (round trips per second).
#include "bench/benchproject.h"
#include "externals/aeserve.h"
#include "platform/aebus.h"
#include "platform/appleevents.h"
#include "platform/memory.h"
#include "tests/support/privatebus.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace pb = projectbuilder;

constexpr int trips = 10000;

void evalroundtrips(benchmark::State& state) {
    privatebus bus;
    // An empty address means there is no bus to connect to. SkipWithError only marks the run as
    // skipped, so the return is needed to leave the function.
    if (bus.address().empty()) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Evaluator";
    w.backs = {{200, "B", "", {}}};
    w.cards = {pb::card{}};
    w.cards[0].id = 1000;
    p.windows = {w};
    if (const std::string failed = benchproject::open(p, "Eval.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    // Both connections live in this one process and join the same private bus under different
    // numbers, 4001 answering and 4002 asking.
    velaebus::connection served(bus.address(), 4001), asking(bus.address(), 4002);
    served.sethandler(serveevent);
    AppleEvent e{};
    (void)AECreateAppleEvent(FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("eval"), nullptr, 0, 0, &e);
    (void)AEPutParamPtr(&e, keyDirectObject, typeChar, "1+1", 3);
    // Flattened once, outside the timed loop, so every trip sends the same bytes; the vector owns
    // its copy, and the event can be disposed of before the first send.
    const std::vector<UInt8> flat = AEFlatten(e);
    AEDisposeDesc(&e);
    for (auto _ : state) {
        // Atomic because the asking thread sets it while this thread polls it between pumps.
        std::atomic<bool> done{false};
        // A plain int is enough: only the asking thread changes it, and it is read here after the
        // join.
        int failed = 0;
        // The asking player runs on its own thread; this one serves.
        std::thread other([&] {
            std::vector<UInt8> reply;
            for (int i = 0; i < trips; ++i)
                if (asking.send(served.name(), flat, 5000, &reply) != 0 || reply.empty()) ++failed;
            done = true;
        });
        while (!done) served.pump(1);
        other.join();
        if (failed) state.SkipWithError("a round trip failed");
    }
    state.counters["trips/s"] = benchmark::Counter(double(state.iterations()) * trips, benchmark::Counter::kIsRate);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
// One iteration already makes 10,000 trips, so the count is fixed at 1 and the rate counter gets 1
// × 10000.
BENCHMARK(evalroundtrips)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
