// Re-indenting script text by its block structure: a handler's body, the
// bodies of if, repeat, switch and try blocks and continuation lines are
// pushed right by a number of spaces per level. A structure that does not
// close as it opened (a handler head inside a block, an "end" that closes
// something else, a second "else") ends the indenting: the rest of the text
// is left as it was.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

#include <vector>

// Re-indents the text with tab size spaces per level (0 to 8). In place the
// handle's contents are replaced and null is answered; otherwise a new handle
// holds the result. The selection offsets move with the characters they
// stand on. On failure (no text, no memory) the alert sounds and null is
// answered, the text unchanged.
Handle indent(Handle text, SInt32* start, SInt32* end, SInt16 tabsize, SInt16 inplace);
// indent in place, for external code.
void xvl4indent(Handle text, SInt32* start, SInt32* end, SInt16 tabsize);
// The same with 16-bit offsets.
void xvl3indent(Handle text, SInt16* start, SInt16* end, SInt16 tabsize);

// The indent level of every line of the text (a line ends at a return).
// Lines after a structure that ends the indenting get -1 (left as they are).
// last: the level in force at the end of the text.
std::vector<SInt16> indentlevels(const UInt8* text, SInt32 size, SInt16* last = nullptr);

// The styled-text engine's auto-indent hook for script fields: writes the
// indent level of every line into the record's line array and redraws the
// record when a level changed. Only the record argument is used.
void PscriRTautoindentproc(SInt32 first, SInt32 last, WEReference we);

// Script editing belongs to the editor application: no effect, 0.
SInt16 editscript();
