// Tokenizing a 1 MB script of handlers, control structures, strings and
// comments; reports the throughput in bytes per second.
#include "foundation/atom.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A script like the ones authors write, from a fixed seed.
std::string makescript(std::size_t bytes) {
    // The fixed seed and a fixed order of calls to next give the same script on every run; an
    // added or moved call changes all that follows.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        // A linear congruential step that relies on unsigned wraparound at 32 bits. The upper half
        // is used because the low bits repeat after short periods. The first step gives 54236, and
        // 54236 % 4 is 0, so the script opens with a function.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* names[] = {"counter", "total", "theName", "x", "y", "lineCount", "tempList", "result2"};
    const char* messages[] = {"mouseUp", "openCard", "closeCard", "updateTotals", "checkEntry", "idle"};
    const char* statements[] = {
        "  put field \"Name\" of card 3 into theName\r",
        "  add 1 to counter -- keep count\r",
        "  put the number of cards of this window into total\r",
        "  if x > 10 and y <= 20 then put \"large\" into result2 else put empty into result2\r",
        "  repeat with i = 1 to the number of lines of tempList\r    put line i of tempList & return after x\r  end repeat\r",
        "  set the hilite of button \"Check\" to not the hilite of button \"Check\"\r",
        "  get offset(\",\", theName) + 2 * (lineCount - 1) / 3\r",
        "  -- a comment line that explains what the next lines do\r",
        "  try\r    go to card \"Index\" of window \"Main\"\r  catch errorNumber\r    answer \"Cannot go: \" && errorNumber\r  end try\r",
        "  switch the short name of the target\r  case \"OK\"\r    beep\r    break\r  case \"Cancel\"\r    exit switch\r  end switch\r",
        "  put abs(total - 3.25) into y\r",
    };
    std::string s;
    while (s.size() < bytes) {
        bool function = next(4) == 0;
        std::string name = function ? std::string(names[next(8)]) + "Of" : messages[next(6)];
        s += (function ? "function " : "on ") + name + (function ? " a, b\r" : "\r");
        // Three to ten statements per handler. The size is tested only between handlers, so the
        // script ends with a complete one, a little over the requested size.
        for (std::uint32_t n = 3 + next(8); n > 0; --n) s += statements[next(11)];
        if (function) s += "  return a + b\r";
        s += "end " + name + "\r\r";
    }
    s += '\r';
    // atomize receives the handle without a length, so the terminator has to be part of the string
    // and is copied with it.
    s += '\0';
    return s;
}

// The token table and the script are prepared outside the timing. Each timed pass allocates a new
// atom handle, with room for as many atoms as the benchmark argument says, and tokenizes the whole
// script.
void tokenize(benchmark::State& state, bool withhier) {
    (void)hashtokens();
    const std::string script = makescript(1 << 20);
    HandleGuard text;
    (void)PtrToHand(script.data(), text.out(), static_cast<Size>(script.size()));
    for (auto _ : state) {
        HandleGuard atoms(NewHandle(state.range(0) * sizeof(atom)));
        hier level{};
        // Zero initialisation is not enough for these two, which must start at -1. A new level for
        // each pass keeps one pass's results out of the next.
        level.firston = level.firstfunc = -1;
        benchmark::DoNotOptimize(atomize(text.get(), atoms.get(), withhier ? &level : nullptr));
    }
    // Uses the script's real size, which is slightly more than 1 << 20.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}

void BM_TokenizeScript(benchmark::State& state) { tokenize(state, true); }
void BM_TokenizeWithoutHier(benchmark::State& state) { tokenize(state, false); }
BENCHMARK(BM_TokenizeScript)->Arg(32)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeWithoutHier)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_StringToToken(benchmark::State& state) {
    (void)hashtokens();
    const char* words[] = {"put", "into", "counter", "mouseUp", "the", "number", "theName", "end"};
    // Counts words and not passes, eight per pass, so the reported rate is for single lookups. The
    // length of each word is also measured inside the timed loop.
    std::int64_t n = 0;
    for (auto _ : state)
        for (const char* w : words) {
            benchmark::DoNotOptimize(stringtotoken(reinterpret_cast<const unsigned char*>(w),
                                                   static_cast<int>(std::char_traits<char>::length(w))));
            ++n;
        }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_StringToToken);

} // namespace

BENCHMARK_MAIN();
