// Chunk and put workloads through the whole engine: building a 10,000-line
// text by appending and by putting into line i, reading a word of a line at
// a fixed and at a moving position, and walking the lines; building and
// reading or rewriting texts of growing size, line by line. Each benchmark
// sends one message whose handler does the whole workload.
#include "platform/memory.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "storage/objects_standin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const script =
    "on build\r"
    "  global s\r"
    "  put empty into s\r"
    "  repeat with i = 1 to 10000\r"
    "    put \"line\" && i && \"has a few words on it\" & return after s\r"
    "  end repeat\r"
    "end build\r"
    "on buildbyline\r"
    "  put empty into t\r"
    "  repeat with i = 1 to 10000\r"
    "    put \"line\" && i && \"has a few words on it\" into line i of t\r"
    "  end repeat\r"
    "end buildbyline\r"
    "on fixedword\r"
    "  global s\r"
    "  repeat 10000\r"
    "    get word 5 of line 1000 of s\r"
    "  end repeat\r"
    "end fixedword\r"
    "on movingword\r"
    "  global s\r"
    "  repeat with i = 1 to 10000\r"
    "    get word 5 of line i of s\r"
    "  end repeat\r"
    "end movingword\r"
    "on eachline\r"
    "  global s\r"
    "  put 0 into n\r"
    "  repeat for each line L in s\r"
    "    add 1 to n\r"
    "  end repeat\r"
    "end eachline\r"
    "on scaledword n\r"
    "  put empty into t\r"
    "  repeat with i = 1 to n\r"
    "    put \"line\" && i && \"has a few words on it\" & return after t\r"
    "  end repeat\r"
    "  repeat with i = 1 to n\r"
    "    get word 5 of line i of t\r"
    "  end repeat\r"
    "end scaledword\r"
    "on scaledput n\r"
    "  put empty into t\r"
    "  repeat with i = 1 to n\r"
    "    put \"line\" && i && \"has a few words on it\" into line i of t\r"
    "    put \"line\" && i && \"has other words\" into line i of t\r"
    "  end repeat\r"
    "end scaledput\r";

class Engine {
public:
    Engine() {
        prepareglobals(0, nullptr);
        standinworld::reset();
        standinworld::setscript(3, script);
        send("build");
    }
    ~Engine() {
        standinworld::clear();
        releaseglobals();
    }
    OSErr send(const std::string& message) {
        std::string p = std::string(1, char(message.size())) + message;
        return cardsend(reinterpret_cast<const unsigned char*>(p.data()), 0, standinworld::window());
    }
};

void run(benchmark::State& state, const char* message) {
    Engine engine;
    for (auto _ : state) {
        OSErr err = engine.send(message);
        if (err) state.SkipWithError("the handler failed");
        benchmark::DoNotOptimize(err);
    }
}

void BM_AppendLines(benchmark::State& state) { run(state, "build"); }
void BM_PutIntoLineI(benchmark::State& state) { run(state, "buildbyline"); }
void BM_FixedWordOfLine(benchmark::State& state) { run(state, "fixedword"); }
void BM_MovingWordOfLine(benchmark::State& state) { run(state, "movingword"); }
void BM_EachLine(benchmark::State& state) { run(state, "eachline"); }
// Building and reading a text of n lines, line by line: both halves stay
// linear in n, as the complexity fit shows.
void BM_ScaledWordOfLine(benchmark::State& state) {
    run(state, ("scaledword " + std::to_string(state.range(0))).c_str());
    state.SetComplexityN(state.range(0));
}

// Putting into line i for i = 1 to n, each line written twice (the line
// after the last one, then the same line again): linear in n.
void BM_ScaledPutIntoLine(benchmark::State& state) {
    run(state, ("scaledput " + std::to_string(state.range(0))).c_str());
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_AppendLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutIntoLineI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedWordOfLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingWordOfLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EachLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledWordOfLine)->RangeMultiplier(2)->Range(5000, 80000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ScaledPutIntoLine)->RangeMultiplier(2)->Range(5000, 80000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
