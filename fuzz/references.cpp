// Random token sequences resolved as object references against two small
// project files (tests/support/objectworld.h) in a temporary folder, with
// window 1 of Main shown: no crash, no leak, no sanitizer report, and every
// reference gives back what it took: the records taken and given back
// balance, and no project file but Main stays open.
//
// Each input byte picks one word of a vocabulary of reference words, numbers,
// names and other words; a byte 0xFF ends the statement there.
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "shell/mainglobals.h"
#include "shell/startup.h"
#include "storage/objread.h"
#include "storage/star.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/objectworld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const words[] = {
    "card", "cd", "background", "bkgnd", "window", "project", "stack", "button", "btn", "field", "fld",
    "graphic", "part", "item", "menu", "object", "of", "in", "the", "id", "first", "second", "third",
    "tenth", "last", "middle", "any", "next", "prev", "this", "me", "recent", "msg", "message", "box",
    "sharedScript", "velmora", "0", "1", "2", "3", "4", "5", "9", "-1", "99999", "100", "101", "200", "201",
    "300", "301", "302", "5", "7", "8", "\"Tools\"", "\"tools\"", "\"A\"", "\"Intro\"", "\"Third\"", "\"OK\"",
    "\"Log\"", "\"File\"", "\"Edit\"", "\"Quit\"", "\"Far\"", "\"Other.vl45\"", "\"Main.vl45\"",
    "\":Other.vl45\"", "\"Missing.vl45\"", "\"\"", "Other.vl45", "Intro", "x", "(", ")", "+", "&", "is",
    "not", "there", "a", "an", "into", "to", "from", "front", "with", "\"card 2\"", "\"field 1 of card 3\"",
};
constexpr std::size_t wordcount = sizeof words / sizeof words[0];

fs::path folder;
starfile* mainproject = nullptr;

int openprojects() {
    int n = 0;
    for (starfile* p = mainglobals.projlist; p; p = p->next) ++n;
    return n;
}

void finish() {
    cardnavigation::closewindows();
    releaseglobals();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareglobals(0, nullptr);
    std::string base = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (!mkdtemp(base.data())) std::abort();
    folder = base;
    if (projectbuilder::usefolder(folder) ||
        projectbuilder::write(folder / "Main.vl45", objectworld::mainproject()) ||
        projectbuilder::write(folder / "Other.vl45", objectworld::otherproject()))
        std::abort();
    mainproject = projectbuilder::openproject(folder / "Main.vl45");
    if (!mainproject || cardnavigation::showwindow(mainproject, 1, 1)) std::abort();
    std::atexit(finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) return 0;
    std::string statement;
    for (std::size_t i = 0; i < size && data[i] != 0xFF; ++i) {
        if (!statement.empty()) statement += ' ';
        statement += words[data[i] % wordcount];
    }
    HandleGuard text, atoms;
    if (ptrtonewh(statement.data(), SInt32(statement.size()), text.out()) ||
        tokenize(text.get(), atoms.out()))
        return 0;
    Handle vars = NewHandle(0);
    const objbalance before = objreadbalance();
    const bool scan = size > 0 && (data[0] & 1);
    objread ref{};
    SInt32 count = 0;
    SInt16 err = scan ? scanobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, &ref)
                      : readobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, &ref);
    if (!err) writeobj(&ref);
    // Parsing alone must also leave nothing held.
    readobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, nullptr);
    dumpvars(vars);
    const objbalance after = objreadbalance();
    if (after.takes - before.takes != after.gives - before.gives) __builtin_trap();
    if (after.reads - before.reads != after.writes - before.writes) __builtin_trap();
    if (openprojects() != 1 || mainglobals.windcount != 1) __builtin_trap();
    if (count < 0) __builtin_trap();
    return 0;
}
