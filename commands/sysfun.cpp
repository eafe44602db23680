// The function dispatcher: the table of built-in function words and the
// refusals of restricted mode.
#include "commands/sysfun.h"

#include "commands/syscom.h"
#include "script/atom.h"
#include "script/scripterrors.h"
#include "script/textsearch.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <array>

namespace {

enum : UInt8 {
    refused = 1,  // refused while the current window is restricted
};

struct function {
    int token;
    funproc proc;
    UInt8 flags;
    bool set; // the row names a handler (tested here rather than proc: the
              // address of a function is no constant under the sanitizers)
};

// The function columns of the table of words.
constexpr function words[] = {
#define WORD(name, number, kind, spellings, command, commandflags, proc, flags, ...) \
    {number, proc, flags, WORDS_ISZERO(proc) == 0},
#include "script/words.def"
#undef WORD
};

// One slot per number of the function class, then one for each word
// outside that range that names a function.
constexpr int firstword = tkfirstfunction;
constexpr int wordcount = tklastfunction - tkfirstfunction + 1;

constexpr bool outside(const function& f) { return f.set && (f.token < firstword || f.token >= firstword + wordcount); }

constexpr int outsidecount = [] {
    int n = 0;
    for (const function& f : words) n += outside(f);
    return n;
}();

constexpr std::array<int, outsidecount> outsidetokens = [] {
    std::array<int, outsidecount> r{};
    std::size_t k = 0;
    for (const function& f : words)
        if (outside(f)) r[k++] = f.token;
    return r;
}();

constexpr int slotof(int token) {
    if (token >= firstword && token < firstword + wordcount) return token - firstword;
    for (int i = 0; i < outsidecount; ++i)
        if (outsidetokens[std::size_t(i)] == token) return wordcount + i;
    return -1;
}

struct slot {
    funproc proc;
    UInt8 flags;
};

constexpr std::array<slot, wordcount + outsidecount> maketable() {
    std::array<slot, wordcount + outsidecount> table{};
    for (const function& f : words)
        if (f.set) table[std::size_t(slotof(f.token))] = slot{f.proc, f.flags};
    return table;
}

constexpr auto table = maketable();

static_assert([] {
    for (const function& f : words)
        if (f.flags && !f.set) return false;
    return true;
}(), "a function row with flags has a handler");

} // namespace

SInt16 sysfun(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    int token = atoms->token;
    if (token == tkthe) token = atoms[1].token;
    const int at = slotof(token);
    const slot row = at >= 0 && table[std::size_t(at)].proc ? table[std::size_t(at)] : slot{neverfunproc, 0};
    if ((row.flags & refused) && mainglobals.curwind.plugin) return errrestrictedfunction;
    const funproc proc = row.proc;
    const SInt16 status = proc(path, atoms, text, vars, count, value);
    if (status > 0) posterror(path, atoms, text);
    return status;
}

SInt16 neverfunproc(hier*, atom*, const UInt8*, Handle, SInt32*, fred*) { return 41; }
