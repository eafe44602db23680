// Random get and set statements of properties against the small project
// files of tests/support/objectworld.h, with window 1 of Main shown: no
// crash, no leak, no sanitizer report, and every reference gives back what
// it took.
//
// The first byte picks "set" or "put"; each further byte picks one word of a
// vocabulary of statement words, property words, object words and values.
#include "commands/syscom.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "script/objread.h"

namespace {

constexpr const char* words[] = {
    "set", "put", "get", "into", "x", "the", "of", "to", "loc", "rect", "topLeft", "botRight", "width",
    "height", "left", "bottom", "name", "short", "long", "id", "number", "kind", "script", "properties",
    "customProperties", "cmdChar", "cmdModifiers", "itemDel", "lineDel", "serialControl", "ignoredKeys",
    "fileType", "brush", "fillFore", "lineSize", "userLevel", "numberFormat", "transitionLoc", "colorMode",
    "monitor", "textStyle", "commonProps", "color", "__x", "button", "btn", "field", "graphic", "card",
    "background", "window", "menu", "item", "msg", "cursor", "this", "project", "1", "2", "3", "7", "300",
    "-5", "32767", "0", ",", "(", ")", "+", "&", "\"a,b\"", "\"10,20\"", "\"foo(), 3\"", "\"\"", "empty",
    "none", "shiftKey", "optionKey", "true", "false", "\"9600,7,even\"", "\"Quit\"", "1.5", "OK",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 48) return 0;
    std::string statement = size && (data[0] & 1) ? "set" : "put";
    if (size) fuzzworld::appendwords(statement, words, std::span(data + 1, size - 1));
    HandleGuard text, atoms;
    if (!fuzzworld::tokenizestatement(statement, text, atoms)) return 0;
    Handle vars = NewHandle(0);
    const objbalance before = objreadbalance();
    (void)syscom(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars);  // any status: only what is held after counts
    dumpvars(vars);
    // Restricted mode is a setting the next input should not inherit.
    mainglobals.curwind.plugin = 0;
    fuzzworld::checkbalance(before);
    if (fuzzworld::openprojects() < 1 || mainglobals.windcount != 1) __builtin_trap();
    return 0;
}
