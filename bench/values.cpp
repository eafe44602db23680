// The value routines on the interpreter's hot path: numbers to text under the
// number format and back, text comparison and search, name keys. Each
// benchmark reports items (conversions, comparisons, keys) per second.
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/keywords.h"
#include "state/mainglobals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct PStr {
    unsigned char s[256];
    explicit PStr(const std::string& text) {
        s[0] = static_cast<unsigned char>(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
};

void setpicture(const char* picture) {
    if (!mainglobals.numberformat) mainglobals.numberformat = NewHandle(0);
    PStr p(picture);
    (void)stringtohand(p.s, mainglobals.numberformat);  // a short picture; memory is ample here
    decodeformat();
}

// A spread of doubles of different sizes and fraction lengths, from a fixed seed.
std::vector<double> doubles() {
    std::vector<double> values;
    std::uint32_t seed = 4711;
    for (int i = 0; i < 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        values.push_back(((seed >> 8) % 2000000) / 1000.0 - 1000.0 + i * 0.37);
    }
    return values;
}

void IntegerToText(benchmark::State& state) {
    setpicture("0.######");
    SInt32 n = 0;
    for (auto _ : state) {
        fred f{};
        longtonewfred(n++ * 7919, &f);
        Str255 s;
        fredtostring(&f, s);
        benchmark::DoNotOptimize(s[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IntegerToText);

void DoubleToText(benchmark::State& state) {
    setpicture(state.range(0) ? "0.00" : "0.######");
    std::vector<double> values = doubles();
    std::size_t i = 0;
    for (auto _ : state) {
        fred f{};
        doubletonewfred(values[i++ & 1023], &f);
        Str255 s;
        fredtostring(&f, s);
        benchmark::DoNotOptimize(s[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DoubleToText)->Arg(0)->Arg(1);

void TextToNumber(benchmark::State& state) {
    std::vector<PStr> texts;
    for (double x : doubles()) {
        Str255 s;
        doubletostring(x, s);
        texts.emplace_back(std::string(reinterpret_cast<char*>(s + 1), s[0]));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        fred f{};
        stringtonewfred(texts[i++ & 1023].s, &f);
        double x;
        (void)fredtodouble(&f, &x);  // the conversion is measured, not its answer
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToNumber);

void TextToInteger(benchmark::State& state) {
    PStr text(" -2147483 ");
    for (auto _ : state) {
        SInt32 n;
        (void)stringtolong(text.s, &n);  // the conversion is measured, not its answer
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextToInteger);

void CompareNames(benchmark::State& state) {
    PStr a("theCurrentTotalOfTheOrder"), b("THECURRENTTOTALOFTHEORDER");
    for (auto _ : state) benchmark::DoNotOptimize(myequalstring(a.s, b.s));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CompareNames);

void NameKey(benchmark::State& state) {
    PStr name("theCurrentTotal");
    for (auto _ : state) {
        std::uint32_t key;
        benchmark::DoNotOptimize(*getkey(name.s, &key));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NameKey);

// Searching a 64 KB text for a pattern near its end; bytes per second.
void SearchText(benchmark::State& state) {
    std::string text;
    while (text.size() < 65536) text += "the quick brown fox jumps over the lazy dog. ";
    text += "Needle In The Haystack";
    std::string pattern = state.range(0) ? "needle in the haystack" : "needle";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            domeststringoff(reinterpret_cast<const std::uint8_t*>(text.data()),
                            static_cast<std::int32_t>(text.size()),
                            reinterpret_cast<const std::uint8_t*>(pattern.data()),
                            static_cast<std::int32_t>(pattern.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(SearchText)->Arg(0)->Arg(1);

// Reading a variable of a handler's table of range(0) variables through its
// marked token, as the evaluator does for every variable operand.
void VariableLookup(benchmark::State& state) {
    (void)hashtokens();
    Handle table = NewHandle(0);
    std::string script;
    std::vector<atom> atoms;
    for (int i = 0; i < state.range(0); ++i) {
        std::string name = "localValue" + std::to_string(i);
        atom a{};
        a.token = tkunknown;
        a.offset = static_cast<std::int32_t>(script.size());
        a.length = static_cast<std::uint16_t>(name.size());
        script += name + " ";
        atoms.push_back(a);
    }
    const auto* text = reinterpret_cast<const UInt8*>(script.data());
    for (atom& a : atoms) {
        varentry e;
        // findvars marks the token.
        if (createvars(&a, text, table, &e) != 0 || findvars(&a, text, table, &e) != 0)
            state.SkipWithError("a variable could not be made");
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const atom& a = atoms[i++ % atoms.size()];
        fred copy;
        (void)fastfindvars(&a, text, table, &copy);  // every token names a variable made above
        disposfred(&copy);
        benchmark::DoNotOptimize(copy.format);
    }
    state.SetItemsProcessed(state.iterations());
    dumpvars(table);
}
BENCHMARK(VariableLookup)->Arg(4)->Arg(32);

} // namespace

BENCHMARK_MAIN();
