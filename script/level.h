// The message-level stack: one level record per send that is not a
// statement of the running handler, and one per running handler. Other code
// reads the top level to learn the running handler, its variables, the
// running statement and whether a script runs at all (interp().messages.leveltop
// is -1 when none does).
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"
#include "platform/memory.h"
#include "script/context.h"

struct hier;

struct level {
    Handle variables;   // the variable table of the handler or statement
    const UInt8* text;  // the script text that atom refers to
    hier* hierarchy;    // the hier record of the script (a message-path element)
    atom* atoms;        // the message atom of a send, or the first atom of a running body
    UInt8 mode;         // the send mode; 2 while a handler of this level runs
    UInt8 linedel;      // this level's line, item and word delimiters
    UInt8 itemdel;
    UInt8 worddel;
};

// A new level: everything zero but the delimiters (return, comma, space).
extern const level dummylevl;

// Pushes a level when flag is non-zero; answers the top record (null when
// no level exists, or when the stack could not grow: nothing is then pushed).
level* addlevel(SInt16 flag);
// Pops the top level when flag is non-zero.
void deletelevel(SInt16 flag);
// The top level, or null when no script runs. Inline: every statement that
// runs a command notes itself there.
inline level* toplevel() {
    const SInt32 top = interp().messages.leveltop;
    if (top < 0) return nullptr;
    level* all = derefas<level>(interp().messages.levels);
    return all ? all + top : nullptr;
}
// The message-path element of the innermost handler that runs: the script
// the running statement belongs to (also for what it does and sends). Null
// when no handler runs: a statement of the message box, of the command line
// or of another program.
hier* runninghandler();
