// Hostile bytes imported as the text of a field, as data of each kind and
// as a file of each kind and name: the readers (encodings, byte-order marks,
// property lists, RTF by name or by signature) never crash, overread or
// leak, and the field's references are all given back.
//
// The first byte picks data or file and the kind; the rest is the bytes.
#include "commands/syscom.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "script/objread.h"

#include <cstring>
#include <fstream>

namespace {

// The words before "data" or "file" (a name's extension decides the kind
// of a file given none).
constexpr const char* kinds[] = {"", "text", "rtf", "utxt", "utf8", "raw"};
constexpr const char* extensions[] = {".txt", ".rtf", ".utxt", ".plist", ".csv", ""};

void check(const objbalance& before) {
    fuzzworld::checkbalance(before);
    if (fuzzworld::openprojects() < 1 || mainglobals.windcount != 1) __builtin_trap();
}

// The statement with "it" holding a copy of value (when given).
void run(const std::string& statement, Handle value) {
    HandleGuard given(value), text, atoms;
    if (!fuzzworld::tokenizestatement(statement, text, atoms)) return;
    Handle vars = NewHandle(0);
    if (value && handtoit(value, vars)) {
        dumpvars(vars);
        return;
    }
    const objbalance before = objreadbalance();
    (void)syscom(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars);  // any status: only what is held after counts
    dumpvars(vars);
    check(before);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536) return 0;
    const std::uint8_t pick = data[0];
    const std::string kind = kinds[(pick >> 1) % std::size(kinds)];
    const std::string words = kind.empty() ? "" : kind + " ";
    if (!(pick & 1)) {
        Handle bytes = NewHandle(Size(size - 1));
        if (!bytes) return 0;
        if (size > 1) std::memcpy(deref(bytes), data + 1, size - 1);
        run("set the text of card field \"Log\" to " + words + "data it", bytes);
        return 0;
    }
    const std::filesystem::path path =
        fuzzworld::folder() / ("import" + std::string(extensions[(pick >> 4) % std::size(extensions)]));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    run("set the text of card field \"Log\" to " + words + "file \"" + path.string() + "\"", Handle());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
