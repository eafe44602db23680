// The command dispatcher: the table of built-in command words, restricted
// mode and the emptying of "the result".
#include "commands/syscom.h"

#include "commands/wordslots.h"
#include "foundation/atom.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <array>
#include <new>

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
#include "state/words.def"
#undef WORD
};

constexpr bool hasrow(const command& c) { return c.named || c.flags; }

using commandslots = wordslots<words, tkfirstcommand, tklastcommand, hasrow>;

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

// Runs a command's procedure as every built-in command runs.
[[gnu::always_inline]] inline SInt16 runproc(comproc proc, hier* path, atom* atoms, const UInt8* text, Handle vars) {
    SInt16 status;
    const WriteBackWatch writes;
    try {
        status = proc(path, atoms, text, vars);
    } catch (const std::bad_alloc&) {
        // The reserve is spent and an allocation deep in the command (its
        // drawing, a field's layout, a font) still found no memory: the
        // command ends with the out-of-memory error, not the player.
        status = errnomemory;
    }
    // A record the command changed and gave back that could not be written
    // (a card other than the current one, given back by its reference) fails
    // the command, which would otherwise answer success for a change lost.
    if (status == 0) status = writes.failed();
    if (status > 0) posterror(path, atoms, text);
    return status;
}

} // namespace

SInt16 syscom(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const int token = atoms->token;
    const command* row = commandslots::find(token);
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
    return runproc(proc, path, atoms, text, vars);
}

SInt16 syscomput(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    static_assert(commandslots::find(tkput)->proc == comput && commandslots::find(tkput)->flags == 0,
                  "syscom runs a put's row as it is");
    return runproc(comput, path, atoms, text, vars);
}

SInt16 comothers(hier*, atom* atoms, const UInt8*, Handle) {
    const int token = atoms->token;
    return token == tkendofline || (token >= tkfirstcommand && token <= tklastcommand) ? 0 : errnocommand;
}
