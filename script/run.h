// The statement executor, with the repeat loops and switch statements.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/events.h"
#include "platform/mactypes.h"
#include "script/context.h"

struct hier;

// Statuses that pass between block runs and message sends besides 0
// (success) and positive error numbers.
enum : OSErr {
    statpass = -1000,         // pass the message on
    statdone = -999,          // the handler finished
    statexittop = -998,       // stop all running handlers
    statexitrepeat = -997,    // "exit repeat" whose loop end lies outside the block
    statnextrepeat = -996,    // "next repeat" likewise
    statexitswitch = -995,    // "exit switch" likewise
    statmoved = -991,         // the current card or window changed under the operation
};

// Runs the statements from first up to (not including) end. name is the
// handler's name atom (for "pass" and "exit"); value receives a function's
// value ("return" in a function handler), null for a command or message.
[[nodiscard]] OSErr runblock(hier* h, atom* name, atom* first, atom* end, Handle vars, fred* value);
// The same for the body of a handler whose send has just checked the stack
// (sendmes): the block itself does not check it again.
[[nodiscard]] OSErr runbody(hier* h, atom* name, atom* first, atom* end, Handle vars, fred* value);
// A function body whose first statement, at first, is "return v op x" (the
// arithmetic variablearithmetic reads): the value written whole into value,
// which holds nothing of its own (what it held is not read), as runbody
// would write it into a fresh one, true; false, value untouched, for any
// other statement, or when runbody would first attend to the busy cursor, a
// playing sound or a flush.
[[nodiscard]] bool returnsarithmetic(const hier* h, const atom* first, Handle vars, fred* value);
// Declares one global variable, named by the atom, in the handler's table.
// 0, 40 (a local of that name exists) or an error of creating it.
[[nodiscard]] OSErr globalutil(atom* name, const UInt8* text, Handle vars);

// One running loop on the repeat stack (interp().stacks.repeatstack).
struct repeatrec {
    SInt32 step;       // 0 re-decided by its "repeat" line; +1 or -1 counting
    SInt32 low;
    SInt32 high;
    SInt32 current;    // the counter, or the 0-based position in the text of a for-each loop
    Handle variable;   // the loop variable's value handle, or null
    atom* resume;      // step 0: the "repeat" atom; else the first atom of the body
    Handle container;  // for each: the container variable's value handle
    SInt32 chunk;      // for each: the chunk type 8001-8004; 0 otherwise
    velevents::Looks looks;  // step 0: what scripts had looked at when the pass began
};

// The stacks grow and shrink by this many records.
constexpr int repeatstep = 256;
constexpr int switchstep = 256;

// Raises interp().stacks.repeattop and makes sure the stack holds the new top;
// 0 or 20.
[[nodiscard]] OSErr addrepeat();
// Shrink the stacks to the whole steps holding their tops (at least one).
void trimrepeatque();
void trimswitchque();
// Counts the times the repeat or switch stack was about to grow: stacks
// that did not grow since a count was noted need no trimming back to it.
extern UInt32 loopstackgrowths;
