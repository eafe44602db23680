// Script errors: where the first error of a run happened, and the report at
// the end of the outermost send: the message "scriptError" with the error
// number goes to the object whose script failed (or the current card), and
// when no script takes it, the error alert offers Cancel and Quit.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"

struct hier;

// Records the position of the first error of the run: only for the level's
// own script text, when no position is recorded yet and no try block runs.
void posterror(const hier* h, const atom* token, const UInt8* text);
// The error report at the end of the outermost send; nothing below 1.
void doerror(SInt16 err);
// Shows the menu bar and the error alert for the number (the built-in
// scriptError command and other callers).
void showerrordialog(SInt16 err);
// The error alert (identity 600): answers 1 after Cancel on an editable
// error (0 on another), 2 at once while lockErrorDialogs is set; Quit ends
// the player.
SInt16 errordialog(SInt16 id, SInt16 err, SInt16 editable);
// The number the last report was given (0 for none).
SInt16 lastreportederror();
// How many error reports standard error has had.
SInt32 terminalreports();
// Writes the error's report on standard error unless it is the last one
// written there since the count given: a statement that fails with an error
// the report keeps from the user (a cancel) still says why.
void tellunsaid(SInt16 err, SInt32 since);
