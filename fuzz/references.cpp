// Random token sequences resolved as object references against two small
// project files (tests/support/objectworld.h) in a temporary folder, with
// window 1 of Main shown: no crash, no leak, no sanitizer report, and every
// reference gives back what it took: the records taken and given back
// balance, and no project file but Main stays open.
//
// Each input byte picks one word of a vocabulary of reference words, numbers,
// names and other words; a byte 0xFF ends the statement there.
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "script/objread.h"

namespace {

constexpr const char* words[] = {
    "card", "cd", "background", "bkgnd", "window", "project", "stack", "button", "btn", "field", "fld",
    "graphic", "part", "item", "menu", "object", "of", "in", "the", "id", "first", "second", "third",
    "tenth", "last", "middle", "any", "next", "prev", "this", "me", "recent", "msg", "message", "box",
    "sharedScript", "velmora", "0", "1", "2", "3", "4", "5", "9", "-1", "99999", "100", "101", "200", "201",
    "300", "301", "302", "5", "7", "8", "\"Tools\"", "\"tools\"", "\"A\"", "\"Intro\"", "\"Third\"", "\"OK\"",
    "\"Log\"", "\"File\"", "\"Edit\"", "\"Quit\"", "\"Far\"", "\"Other.vl45\"", "\"Main.vl45\"",
    "\":Other.vl45\"", "\"Missing.vl45\"", "\"\"", "Other.vl45", "Intro", "x", "(", ")", "+", "&", "is",
    "not", "there", "a", "an", "into", "to", "from", "front", "with", "\"card 2\"", "\"field 1 of card 3\"",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) return 0;
    std::string statement;
    fuzzworld::appendwords(statement, words, std::span(data, size));
    HandleGuard text, atoms;
    if (!fuzzworld::tokenizestatement(statement, text, atoms)) return 0;
    Handle vars = NewHandle(0);
    const objbalance before = objreadbalance();
    const bool scan = size > 0 && (data[0] & 1);
    objread ref{};
    SInt32 count = 0;
    SInt16 err = scan ? scanobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, &ref)
                      : readobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, &ref);
    if (!err) writeobj(&ref);
    // Parsing alone must also leave nothing held.
    (void)readobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars, &count, nullptr);  // any status
    dumpvars(vars);
    fuzzworld::checkbalance(before);
    if (fuzzworld::openprojects() != 1 || mainglobals.windcount != 1) __builtin_trap();
    if (count < 0) __builtin_trap();
    return 0;
}
