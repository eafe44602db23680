// Benchmarks that run on an open project: the player's globals, the
// offscreen buffer, and the project written to a fresh temporary folder and
// opened as the current window.
#pragma once

#include "commands/syscom.h"
#include "foundation/texthand.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchproject {

// The folder the project went into; remove it with the player's globals
// released (closewindows and releaseglobals are the caller's).
inline std::filesystem::path folder() {
    return std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
}

// Starts the player and opens the project written as file: empty text when it
// is open, else what failed.
inline std::string open(const projectbuilder::project& project, const char* file) {
    fonts::settestmode(true);
    prepareglobals(0, nullptr);
    cardnavigation::makeoffscreen();
    for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed})
        if (!*list) *list = NewHandle(0);
    std::filesystem::create_directories(folder());
    const std::filesystem::path path = folder() / file;
    if (projectbuilder::write(path, project) != noErr) return "the project could not be written";
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    projectbuilder::locate(path, &vref, &dirid, name);
    if (lowopen(name, vref, dirid, 0) != 0) return "the project could not be opened";
    return {};
}

// A command written as a statement, tokenized once and run as often as
// wanted on the current card (its handler found by the dispatch table).
struct statement {
    Handle text{}, atoms{};
    explicit statement(const std::string& source) {
        const std::string stop = source + "\r" + std::string(1, '\0');
        (void)PtrToHand(stop.data(), &text, Size(stop.size()));
        (void)tokenize(text, &atoms);
    }
    ~statement() {
        DisposeHandle(atoms);
        DisposeHandle(text);
    }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;
    SInt16 run(Handle vars) { return syscom(nullptr, derefas<atom>(atoms), derefread(text), vars); }
};

} // namespace benchproject
