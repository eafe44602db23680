// The navigation commands: go, open, help and the window commands.
#pragma once
#include "foundation/atom.h"
#include "platform/mactypes.h"


struct hier;
struct form;

// Parses the destination that begins at the tokens into the form: the
// one-word forms (next, prev, last, middle, any, first to tenth, this, back,
// recent, forth), a quoted project name, a value that holds a destination,
// or any other destination of the parser. 0, 19 when words are left, or the
// parser's error.
[[nodiscard]] SInt16 scangoto(hier* h, atom* tokens, const UInt8* text, Handle vars, form* destination);
