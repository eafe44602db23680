// The harness of the targets that run random statements against the small
// project files of tests/support/objectworld.h: Main and Other written to a
// temporary folder, Main opened with its window 1 shown, everything released
// and removed at exit. Each input byte picks one word of a target's
// vocabulary; a byte 0xFF ends the statement there.
#pragma once

#include "commands/syscom.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "script/objread.h"
#include "storage/star.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/objectworld.h"

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

namespace fuzzworld {

inline std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

inline void finish() {
    cardnavigation::closewindows();
    releaseglobals();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
}

// Aborts when the world cannot be made: no input could mean anything.
inline void open() {
    prepareglobals(0, nullptr);
    // The global record is packed, so the leak checker that runs after an
    // input does not find this pointer inside it; it lives until the end.
    __lsan_ignore_object(interp().stacks.exprstack);
    std::string base = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (!mkdtemp(base.data())) std::abort();
    folder() = base;
    if (projectbuilder::usefolder(folder()) ||
        projectbuilder::write(folder() / "Main.vl45", objectworld::mainproject()) ||
        projectbuilder::write(folder() / "Other.vl45", objectworld::otherproject()))
        std::abort();
    starfile* mainproject = projectbuilder::openproject(folder() / "Main.vl45");
    if (!mainproject || cardnavigation::showwindow(mainproject, 1, 1)) std::abort();
    std::atexit(finish);
}

inline int openprojects() {
    int n = 0;
    for (starfile* p = mainglobals.projlist; p; p = p->next) ++n;
    return n;
}

// Appends the words the bytes from `data` on pick, up to a 0xFF byte.
inline void appendwords(std::string& statement, std::span<const char* const> words, std::span<const std::uint8_t> data) {
    for (const std::uint8_t byte : data) {
        if (byte == 0xFF) break;
        if (!statement.empty()) statement += ' ';
        statement += words[byte % words.size()];
    }
}

// The statement as text and atoms; false when it does not tokenize.
inline bool tokenizestatement(const std::string& statement, HandleGuard& text, HandleGuard& atoms) {
    return !ptrtonewh(statement.data(), SInt32(statement.size()), text.out()) && !tokenize(text.get(), atoms.out());
}

// Traps unless every reference taken or read since `before` was given back
// or written.
inline void checkbalance(const objbalance& before) {
    const objbalance after = objreadbalance();
    if (after.takes - before.takes != after.gives - before.gives) __builtin_trap();
    if (after.reads - before.reads != after.writes - before.writes) __builtin_trap();
}

// Runs one statement through the command dispatcher; traps when it leaves a
// reference held.
inline void runstatement(const std::string& statement) {
    HandleGuard text, atoms;
    if (!tokenizestatement(statement, text, atoms)) return;
    Handle vars = NewHandle(0);
    const objbalance before = objreadbalance();
    (void)syscom(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars);  // any status: only what is held after counts
    dumpvars(vars);
    checkbalance(before);
}

} // namespace fuzzworld
