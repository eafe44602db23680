// Inter-application events sent by scripts.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// The send command from the word "program" on: sends the message to another
// program as an inter-application event. first is the token that began the
// message expression, file the flag of "send file". 0 or an error (19 for
// extra words).
[[nodiscard]] SInt16 sendae(hier* level, atom* tokens, const UInt8* text, Handle vars, fred* message, UInt16 first, SInt16 file);

// The result text of an error of creating, sending or answering an event
// (time-out 30, not handled 29, no user interaction 28, cancelled 1, else
// the number in result text 31); answers the status of setting it.
[[nodiscard]] SInt16 setresult(OSErr err);
