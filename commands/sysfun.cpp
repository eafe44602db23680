// The function dispatcher: the table of built-in function words and the
// refusals of restricted mode.
#include "commands/sysfun.h"

#include "commands/syscom.h"
#include "commands/wordslots.h"
#include "foundation/atom.h"
#include "foundation/tokens.h"
#include "script/scripterrors.h"
#include "script/textsearch.h"
#include "state/mainglobals.h"

#include <array>

namespace {

enum : UInt8 {
    refused = 1,  // refused while the current window is restricted
};

struct function {
    int token;
    funproc proc;
    UInt8 flags;
    bool named;  // the row names a handler (told by the macro, since a
                 // function's address is no constant to test in every build)
};

// The function columns of the table of words.
constexpr function words[] = {
#define WORD(name, number, kind, spellings, command, commandflags, proc, flags, ...) \
    {number, proc, flags, !WORDS_ISZERO(proc)},
#include "state/words.def"
#undef WORD
};

constexpr bool named(const function& f) { return f.named; }

using functionslots = wordslots<words, tkfirstfunction, tklastfunction, named>;

static_assert([] {
    for (const function& f : words)
        if (f.flags && !f.named) return false;
    return true;
}(), "a function row with flags has a handler");

} // namespace

SInt16 sysfun(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    int token = atoms->token;
    if (token == tkthe) token = atoms[1].token;
    const function* row = functionslots::find(token);
    if (row && (row->flags & refused) && mainglobals.curwind.plugin) return errrestrictedfunction;
    const funproc proc = row ? row->proc : neverfunproc;
    const SInt16 status = proc(path, atoms, text, vars, count, value);
    if (status > 0) posterror(path, atoms, text);
    return status;
}

SInt16 neverfunproc(hier*, atom*, const UInt8*, Handle, SInt32*, fred*) { return errnofunction; }
