// The command dispatcher: the table of built-in command words, restricted
// mode and the emptying of "the result".
#include "commands/syscom.h"

#include "platform/memory.h"
#include "script/atom.h"
#include "script/scripterrors.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <array>

namespace {

enum : UInt8 {
    clears = 1,     // "the result" is emptied before the handler runs
    refused = 2,    // refused while the current window is restricted
    picks = 4,      // the handler is picked by the words after the command
    forbidden = 8,  // refused in every window ("edit"): scripts may not run it
};

struct command {
    int token;
    comproc proc;
    UInt8 flags;
    bool named;  // the row names a handler (told by the macro, since a
                 // function's address is no constant to test in every build)
};

// The command columns of the table of words.
constexpr command words[] = {
#define WORD(name, number, kind, spellings, proc, flags, ...) {number, proc, flags, !WORDS_ISZERO(proc)},
#include "script/words.def"
#undef WORD
};

constexpr bool hasrow(const command& c) { return c.named || c.flags; }

// One slot per number of the command class, then one for each word outside
// that range with a row; slots without a row are empty.
constexpr int firstword = tkfirstcommand;
constexpr int wordcount = tklastcommand - tkfirstcommand + 1;

constexpr bool outside(const command& c) { return hasrow(c) && (c.token < firstword || c.token >= firstword + wordcount); }

constexpr int outliers = [] {
    int n = 0;
    for (const command& c : words) n += outside(c);
    return n;
}();

constexpr std::array<int, outliers> outliertokens = [] {
    std::array<int, outliers> r{};
    std::size_t k = 0;
    for (const command& c : words)
        if (outside(c)) r[k++] = c.token;
    return r;
}();

constexpr int slotof(int token) {
    if (token >= firstword && token < firstword + wordcount) return token - firstword;
    for (int i = 0; i < outliers; ++i)
        if (outliertokens[std::size_t(i)] == token) return wordcount + i;
    return -1;
}

constexpr std::array<command, wordcount + outliers> maketable() {
    std::array<command, wordcount + outliers> table{};
    for (const command& c : words)
        if (hasrow(c)) table[std::size_t(slotof(c.token))] = c;
    return table;
}

constexpr auto table = maketable();

static_assert([] {
    for (const command& c : words)
        if (c.flags && !(c.flags & forbidden) && !c.named) return false;
    return true;
}(), "a command row with flags has a handler, unless scripts may never run it");

// "enable" and "disable" go to the picture filters for *enable filter ...*,
// *enable filters ...* and *enable the filters ...*; to the menus otherwise.
comproc enableproc(const atom* atoms) {
    const int t1 = atoms[1].token;
    if (t1 == tkfilter || t1 == tkfilters || (t1 == tkthe && atoms[2].token == tkfilters)) return enablefilters;
    return comenabdisab;
}

} // namespace

SInt16 syscom(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const int token = atoms->token;
    const int slot = slotof(token);
    const command* row = slot >= 0 && hasrow(table[std::size_t(slot)]) ? &table[std::size_t(slot)] : nullptr;
    comproc proc = comothers;
    if (row) {
        // Most rows have no flags: one test passes them.
        proc = row->proc;
        if (const UInt8 flags = row->flags) {
            if (flags & forbidden) return errrestrictedcommand;
            if ((flags & refused) && mainglobals.curwind.plugin) return errrestrictedcommand;
            if ((flags & clears) && mainglobals.result) SetHandleSize(mainglobals.result, 0);
            if (flags & picks) proc = enableproc(atoms);
        }
    }
    const SInt16 status = proc(path, atoms, text, vars);
    if (status > 0) posterror(path, atoms, text);
    return status;
}

SInt16 comothers(hier*, atom* atoms, const UInt8*, Handle) {
    const int token = atoms->token;
    return token == tkendofline || (token >= tkfirstcommand && token <= tklastcommand) ? 0 : errnocommand;
}
