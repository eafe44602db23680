// Random get and set statements of properties against the small project
// files of tests/support/objectworld.h, with window 1 of Main shown: no
// crash, no leak, no sanitizer report, and every reference gives back what
// it took.
//
// Each input byte picks one word of a vocabulary of statement words,
// property words, object words and values; a byte 0xFF ends the statement.
#include "commands/syscom.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "shell/mainglobals.h"
#include "shell/startup.h"
#include "storage/objread.h"
#include "storage/star.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/objectworld.h"

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const words[] = {
    "set", "put", "get", "into", "x", "the", "of", "to", "loc", "rect", "topLeft", "botRight", "width",
    "height", "left", "bottom", "name", "short", "long", "id", "number", "kind", "script", "properties",
    "customProperties", "cmdChar", "cmdModifiers", "itemDel", "lineDel", "serialControl", "ignoredKeys",
    "fileType", "brush", "fillFore", "lineSize", "userLevel", "numberFormat", "transitionLoc", "colorMode",
    "monitor", "textStyle", "commonProps", "color", "__x", "button", "btn", "field", "graphic", "card",
    "background", "window", "menu", "item", "msg", "cursor", "this", "project", "1", "2", "3", "7", "300",
    "-5", "32767", "0", ",", "(", ")", "+", "&", "\"a,b\"", "\"10,20\"", "\"foo(), 3\"", "\"\"", "empty",
    "none", "shiftKey", "optionKey", "true", "false", "\"9600,7,even\"", "\"Quit\"", "1.5", "OK",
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
    // The global record is packed, so the leak checker that runs after an
    // input does not find this pointer inside it; it lives until the end.
    __lsan_ignore_object(mainglobals.exprstack);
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
    if (size > 48) return 0;
    std::string statement = size && (data[0] & 1) ? "set" : "put";
    for (std::size_t i = 1; i < size && data[i] != 0xFF; ++i) {
        statement += ' ';
        statement += words[data[i] % wordcount];
    }
    HandleGuard text, atoms;
    if (ptrtonewh(statement.data(), SInt32(statement.size()), text.out()) || tokenize(text.get(), atoms.out()))
        return 0;
    Handle vars = NewHandle(0);
    const objbalance before = objreadbalance();
    syscom(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars);
    dumpvars(vars);
    // Restricted mode is a setting the next input should not inherit.
    mainglobals.curwind.plugin = 0;
    const objbalance after = objreadbalance();
    if (after.takes - before.takes != after.gives - before.gives) __builtin_trap();
    if (after.reads - before.reads != after.writes - before.writes) __builtin_trap();
    if (openprojects() < 1 || mainglobals.windcount != 1) __builtin_trap();
    return 0;
}
