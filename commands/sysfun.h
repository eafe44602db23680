// The built-in function dispatcher. A function call that no script handler
// and no external function answered comes here with its atoms (starting at
// "the" when the call began with it); the function word's token picks the
// handler, which parses its own arguments and leaves its answer in a value.
//
// Every function handler takes six arguments: the four of a command handler
// (commands/syscom.h), the out count of atoms the call took (counted from
// the first atom, "the" included) and the value that receives the answer.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/words.h"

struct atom;
struct hier;

using funproc = SInt16 (*)(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);

// Runs the built-in function at the atoms. 176 for the functions refused
// while the current window is restricted; 41 for a word that is no
// function; positive errors of handlers have their position recorded.
[[nodiscard]] SInt16 sysfun(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Function words without a handler: 41.
[[nodiscard]] SInt16 neverfunproc(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Whether the word after a function word is one that only that function's
// arguments begin with, though it begins no operand (spellCheck's operation
// words): the function word is then a call, not a word of its own.
bool beginsarguments(UInt16 function, UInt16 next);

// --- function handlers -------------------------------------------------------------
// One declaration for each handler of the table of words (state/words.def), so
// that a new function is its row and its handler's body.
#define VELMORA_FUNCTION(name) \
    [[nodiscard]] SInt16 name(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
#define WORD(name, number, kind, spellings, command, commandflags, function, ...) WORDS_IFSET(function, VELMORA_FUNCTION)
#include "state/words.def"
#undef WORD
#undef VELMORA_FUNCTION

// The names of all global variables separated by commas, as a new owned text.
[[nodiscard]] SInt16 globaltofred(fred* value);
