// Hostile 'CURS' and 'clut' records in a project: a cursor and a colour
// table of random bytes (any length) stored in the project of the object
// world, then found by name for the cursor, the default and object cursors
// and the clut of a card and a background. No crash, overread or leak;
// a record that is no cursor or table is an error or "No such resource.".
//
// The first byte picks the statement; the rest are the record's bytes.
#include "commands/syscom.h"
#include "externals/xmodules.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "script/objread.h"

#include <cstring>

namespace {

constexpr const char* statements[] = {
    "set the cursor to \"Fuzzed\"",
    "set the defaultCursor to \"Fuzzed\"",
    "put the clut of this card into x",
    "set the clut of this card to \"Fuzzed\"",
    "set the clut of bg 1 to \"Fuzzed\"",
    "set the cursor to 0",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    starfile* project = mainglobals.curwind.proj;
    if (!project) __builtin_trap();
    HandleGuard bytes(NewHandle(Size(size - 1)));
    if (!bytes.get()) return 0;
    if (size > 1) std::memcpy(deref(bytes.get()), data + 1, size - 1);
    static const UInt8 name[] = "\x06" "Fuzzed";
    const OSType type = FOUR_CHAR_CODE(data[0] & 0x80 ? "clut" : "CURS");
    if (!addres(type, name, bytes.get(), project)) return 0;
    fuzzworld::runstatement(statements[data[0] % std::size(statements)]);
    fuzzworld::runstatement("set the cursor to 0");
    if (delres(type, name, project) != noErr) __builtin_trap();
    if (fuzzworld::openprojects() < 1 || mainglobals.windcount != 1) __builtin_trap();
    return 0;
}
