// The built-in command dispatcher. A statement or message that no script
// handler and no external command took comes here with its atoms; the
// command word's token picks the handler. Words without built-in behaviour
// (system messages such as "mouseUp") succeed without effect.
//
// Every command handler takes the same four arguments: the script level
// running the statement, the atom of the command word, the script text the
// atoms point into and the running handler's variable table; it answers 0,
// a script error number, or a negative interpreter status.
#pragma once

#include "foundation/errors.h"
#include "platform/mactypes.h"
#include "script/words.h"

struct atom;
struct hier;

using comproc = SInt16 (*)(hier* path, atom* atoms, const UInt8* text, Handle vars);

// Restricted mode refuses a command, a function or a property with
// errrestrictedcommand, errrestrictedfunction or errrestrictedproperty.

// Runs the built-in command of the statement. 175 for "edit", and for the
// commands refused while the current window is restricted; 1 for a word
// that is no command; positive errors of handlers have their position
// recorded as the run's first error.
[[nodiscard]] SInt16 syscom(hier* path, atom* atoms, const UInt8* text, Handle vars);
// syscom for a statement whose command word is "put", which it runs without
// looking its row up.
[[nodiscard]] SInt16 syscomput(hier* path, atom* atoms, const UInt8* text, Handle vars);
// Words without a handler: 0 for the end of the line and every command and
// message word, 1 for anything else.
[[nodiscard]] SInt16 comothers(hier* path, atom* atoms, const UInt8* text, Handle vars);

// --- command handlers -------------------------------------------------------------
// One declaration for each handler of the table of words (state/words.def), so
// that a new command is its row and its handler's body.
#define VELMORA_COMMAND(name) [[nodiscard]] SInt16 name(hier* path, atom* atoms, const UInt8* text, Handle vars);
#define WORD(name, number, kind, spellings, command, ...) WORDS_IFSET(command, VELMORA_COMMAND)
#include "state/words.def"
#undef WORD
// Handlers without a row of their own: "enable" and "disable" pick the picture
// filters' handler; comdelete hands the clipboard's clear to comclear.
VELMORA_COMMAND(enablefilters)
VELMORA_COMMAND(comclear)
#undef VELMORA_COMMAND
