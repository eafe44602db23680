// The tokenizer: turns a script text into its atom array.
#pragma once

#include "platform/mactypes.h"

struct fred;
struct hier;

// Tokenizes the text of a stop handle (the text, a return and a NUL; a NUL
// ends the text) into the atom array handle, which may come with any room
// and is left sized to exactly the atoms written, the last being the end of
// text. With the script's hier (its first-handler fields -1), the "on" and
// "function" handlers are chained and the handler-present flags of the
// built-in commands and functions they override are set. Answers 0; 37 when
// the array cannot grow or be given its final size (the atoms written so
// far then end with an end-of-text atom where there was room for one); 1
// for a null handle. The text is only read.
[[nodiscard]] OSErr atomize(Handle text, Handle atoms, hier* level);

// True once a script tokenized with its hier had a handler of a message that
// the event loop sends on null events, "idle" or "mouseWithin": the loop then
// wakes at its own rate to send them (it sleeps longer while no script could
// take them). Like the handler-present flags, it is never cleared.
extern bool nullhandlerseen;

// Makes the text a stop handle in place and tokenizes it into a new atom
// handle; the tokenizer's result, or 37.
[[nodiscard]] SInt16 tokenize(Handle text, Handle* atoms);
// Tokenizes a stop handle into a new atom handle (room for 32 atoms to start).
[[nodiscard]] SInt16 atomizenew(Handle stoptext, Handle* atoms);
// Tokenizes the fred's text (made format 4) into a new atom handle.
[[nodiscard]] SInt16 tokenizefred(fred* f, Handle* atoms);
