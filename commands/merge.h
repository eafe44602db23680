// The [[expression]] substitution of texts: the merge function, printing and
// the replace function's neighbours use it.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// Replaces every [[expression]] of the value's text by the expression's value
// (backquotes become double quotes first); an expression that does not
// evaluate stays, marked [?...?]. The value is released and becomes a new
// owned text. Always 0.
[[nodiscard]] SInt16 merge(hier* path, atom* atoms, const UInt8* text, Handle vars, fred* value);

// Replaces the bracketed expression whose "[[" starts at *position of the
// handle (a text ending in CR and NUL) and leaves in *position the offset
// where scanning goes on.
void mungehandle(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* position, Handle h);
