// The stand-ins reached while the player runs: each stand-in function (in a
// *_standin.cpp file) begins with VELMORA_STANDIN(), which records its name
// the first time it is called in a run, so that the test runners can say which
// missing features a run went through. After the first call in a run the cost
// is one load and one compare.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// A stand-in function's record: its name and the run in which it was last noted.
struct standinsite {
    const char* name;
    std::atomic<unsigned> run;
};

// The current run (never 0); standinsreset starts the next one.
extern std::atomic<unsigned> standinrun;

// Notes the site's name for the current run.
void standinreached(standinsite* site);

#define VELMORA_STANDIN()                                                                          \
    do {                                                                                           \
        static standinsite velmora_standin_site_{__func__, 0};                                     \
        if (velmora_standin_site_.run.load(std::memory_order_relaxed) !=                           \
            standinrun.load(std::memory_order_relaxed))                                            \
            standinreached(&velmora_standin_site_);                                                \
    } while (0)

// The names of the stand-ins reached in the current run, sorted, each once.
std::vector<std::string> standinsreached();
// Starts a new run: nothing is reached in it yet.
void standinsreset();
// The names as one line of text, "comsort, funmath" ("none" for no name).
std::string standinlist(const std::vector<std::string>& names);
