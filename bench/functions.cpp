// The built-in functions through the interpreter: the ticks and abs(x) in a
// loop of 100,000 calls (items per second, beside an empty loop), and the
// text functions over large texts (bytes per second): upper, digest, encode
// and stringToHex of 10 MB, replace over 1 MB, merge of 8,192 brackets and
// the number of words of a 582 KB text. A handler "prep" builds the texts in
// globals once; the handler "bench" is what is timed.
#include "script/hier.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/startup.h"
#include "storage/objects_standin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void load(const std::string& script) {
    standinworld::clear();
    releaseglobals();
    prepareglobals(0, nullptr);
    standinworld::reset();
    std::string text = script;
    for (char& c : text)
        if (c == '\n') c = '\r';
    standinworld::addpart(false, 1, text.c_str());
}

OSErr send(const unsigned char* message) {
    return spotsend(0, standinworld::cardparts(), 0, message, standinworld::window());
}

const std::string texts = R"(on prep
  global big, mb, brackets, words
  put "0123456789" into big
  repeat 20
    put big after big
  end repeat
  put "abc-def-gh" into mb
  repeat 17
    put mb after mb
  end repeat
  put "[[1]]" into brackets
  repeat 13
    put brackets after brackets
  end repeat
  put "lorem ipsum dolor sit amet, consectetur adipisci" into words
  repeat 13
    put words after words
  end repeat
  put char 1 to 595968 of words into words
end prep
)";

void run(benchmark::State& state, const std::string& body, double bytes, double items) {
    load(texts + "on bench\n  global big, mb, brackets, words\n" + body + "\nend bench\n");
    static const unsigned char prep[] = "\004prep";
    static const unsigned char bench[] = "\005bench";
    if (OSErr err = send(prep); err || mainglobals.globals == Handle{}) {
        state.SkipWithError(("prep failed with " + std::to_string(err)).c_str());
        return;
    }
    for (auto _ : state) {
        if (OSErr err = send(bench)) {
            state.SkipWithError(("bench failed with " + std::to_string(err)).c_str());
            break;
        }
    }
    if (bytes > 0) state.SetBytesProcessed(SInt64(double(state.iterations()) * bytes));
    if (items > 0) state.SetItemsProcessed(SInt64(double(state.iterations()) * items));
}

constexpr double calls = 100000;
constexpr double tenmb = 10485760;

void EmptyLoop(benchmark::State& state) { run(state, "  repeat 100000\n  end repeat", 0, calls); }
void Ticks(benchmark::State& state) { run(state, "  repeat 100000\n    get the ticks\n  end repeat", 0, calls); }
void Abs(benchmark::State& state) {
    run(state, "  put -3 into x\n  repeat 100000\n    get abs(x)\n  end repeat", 0, calls);
}
void Upper(benchmark::State& state) { run(state, "  get upper(big)", tenmb, 0); }
void Digest(benchmark::State& state) { run(state, "  get digest(big)", tenmb, 0); }
void Encode(benchmark::State& state) { run(state, "  get encode(big)", tenmb, 0); }
void StringToHex(benchmark::State& state) { run(state, "  get stringToHex(big)", tenmb, 0); }
void Replace(benchmark::State& state) { run(state, "  get replace(mb, \"-\", \"+=\")", 1310720, 0); }
void Merge(benchmark::State& state) { run(state, "  get merge(brackets)", 0, 8192); }
void NumberOfWords(benchmark::State& state) { run(state, "  get number(words of words)", 595968, 0); }

BENCHMARK(EmptyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Ticks)->Unit(benchmark::kMillisecond);
BENCHMARK(Abs)->Unit(benchmark::kMillisecond);
BENCHMARK(Upper)->Unit(benchmark::kMillisecond);
BENCHMARK(Digest)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(StringToHex)->Unit(benchmark::kMillisecond);
BENCHMARK(Replace)->Unit(benchmark::kMillisecond);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberOfWords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
