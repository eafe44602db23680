// Stand-in: the script-error report and its alert replace this file; the first error position is
// recorded as the report will need it, and the report itself only remembers the number.
#pragma once

#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;

// Records the position of the first error of the run: only for the level's
// own script text, when no position is recorded yet and no try block runs.
void posterror(const hier* h, const atom* token, const UInt8* text);
// The error report at the end of the outermost send; nothing below 1.
void doerror(SInt16 err);
// The number the last report was given (0 for none).
SInt16 lastreportederror();
