// The find command over windows of 10,000 and 100,000 cards: a word only
// the last card holds (found after searching every other card's stored
// fields) and a word no card holds (cards searched per second). The sort
// command over the 10,000-card window in each of its modes (cards sorted
// per second), by a field's text and by a word of it (both read from the
// stored records), and by a key that goes to each card.
#include "appshell/startup.h"
#include "bench/benchproject.h"
#include "card/navigation.h"
#include "commands/findservices.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "script/destination.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

// Calls the find and sort commands directly on tokenized statements, with no handler around them.
// manycards builds the window, benchproject::open makes it the current one, and a statement object
// holds the source and its atoms so that tokenizing is done once, before the loop. Each find has
// to start from the first card again, which gofirst sees to, while the sorts take turns between
// two opposite statements on the same window.
constexpr UInt32 cardcount = 10000;

pb::project manycards(UInt32 cards) {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Cards";
    w.backs = {{200, "Notes", "", {{2, 1, "Notes"}}}};
    for (UInt32 i = 0; i < cards; ++i) {
        pb::card c;
        c.id = 1000 + i;
        c.parts = {{2, 10, "Text", "", "A field on card " + std::to_string(i) + " with a few more words"}};
        // The card's number is word 4 of this text: "Notes of card 12" gives 12. The sorts by word
        // 4 depend on that wording.
        std::string notes = "Notes of card " + std::to_string(i);
        // Added after the number, so word 4 stays the same on the last card too.
        if (i == cards - 1) notes += " and the needle";
        c.backtexts = {{1, notes}};
        w.cards.push_back(c);
    }
    p.windows = {w};
    return p;
}

// Owns both handles and disposes them in its destructor, so it must not be copied: the copy would
// dispose them again.
struct statement {
    Handle text{}, atoms{};
    explicit statement(const std::string& source) {
        // The source ends with a return and a zero byte. The zero is added as a string of length 1
        // because a "\0" literal would count as empty and add nothing.
        const std::string stop = source + "\r" + std::string(1, '\0');
        (void)PtrToHand(stop.data(), &text, Size(stop.size()));
        (void)tokenize(text, &atoms);
    }
    ~statement() {
        DisposeHandle(atoms);
        DisposeHandle(text);
    }
    SInt16 run(Handle vars) {
        // The first atom picks the command, and whatever is not a sort goes to comfind, so the
        // source must begin with one of these two.
        atom* first = derefas<atom>(atoms);
        return first[0].token == tksort ? comsort(nullptr, first, derefread(text), vars)
                                        : comfind(nullptr, first, derefread(text), vars);
    }
};

void gofirst() {
    form first{};
    first.card = formpart{selnumber, 1, Handle(), 0};
    (void)gotowindow(&first);
    clearfind();
}

void BM_Find(benchmark::State& state, const char* word, bool found, UInt32 cards) {
    if (const std::string failed = benchproject::open(manycards(cards), "Many.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    Handle vars = NewHandle(0);
    statement find(std::string("find \"") + word + "\"");
    for (auto _ : state) {
        // Going back is not timed. Without it the second find for the needle would start on the
        // very card that holds it and would not search the others.
        state.PauseTiming();
        gofirst();
        state.ResumeTiming();
        if (find.run(vars) != 0) state.SkipWithError("find failed");
        // Positions count from 1, so the last card's position equals the number of cards. For a
        // word on no card the position is not checked, but the command must still return 0.
        if (found && mainglobals.curwind.cardpos != SInt32(cards)) state.SkipWithError("not on the last card");
    }
    // The rate counter divides by the elapsed time, so windows of different sizes can be compared.
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations()) * cards, benchmark::Counter::kIsRate);
    DisposeHandle(vars);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
// Each pass sorts the other way, so every pass moves every card.
void BM_Sort(benchmark::State& state, const char* mode, const char* key) {
    if (const std::string failed = benchproject::open(manycards(cardcount), "Sort.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    Handle vars = NewHandle(0);
    // Both directions are tokenized before the loop, which leaves only the sorting in the time.
    statement up(std::string("sort ascending ") + mode + " by " + key);
    statement down(std::string("sort descending ") + mode + " by " + key);
    bool ascending = false;
    for (auto _ : state) {
        // Flipped before use, so the first pass sorts ascending.
        ascending = !ascending;
        if ((ascending ? up : down).run(vars) != 0) state.SkipWithError("sort failed");
    }
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations()) * cardcount, benchmark::Counter::kIsRate);
    DisposeHandle(vars);
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}
// The second argument is only the benchmark's label; the strings after it form the statement, here
// "sort ascending text by bg field 1" and its descending twin. Six iterations make three of each.
BENCHMARK_CAPTURE(BM_Sort, text, "text", "bg field 1")->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, numeric, "numeric", "word 4 of bg field 1")->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, dateTime, "dateTime", "word 4 of bg field 1")->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sort, international, "international", "bg field 1")->Iterations(6)->Unit(benchmark::kMillisecond);
// Joining empty leaves each key's value as it was, so this sorts the same numbers as the numeric
// case and differs only in how the key is obtained.
BENCHMARK_CAPTURE(BM_Sort, numeric_visiting, "numeric", "word 4 of bg field 1 & empty")
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Find, last_card, "needle", true, 10000)->Iterations(20)->Unit(benchmark::kMillisecond);
// No text that manycards writes contains this word, so the search has to cover the whole window.
BENCHMARK_CAPTURE(BM_Find, no_card, "haystack", false, 10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, last_card_of_100000, "needle", true, 100000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
