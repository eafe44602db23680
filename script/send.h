// Message sending: delivers a message or a function call along a message
// path to the first handler of its name, then to the externals and the
// built-in commands and functions.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

// Send modes: 2 reuses the top level (a statement of the running handler);
// any other mode pushes a level for the send. The values the senders use:
enum : SInt16 {
    sendwrapper = 1,   // the send and long forms of the path senders
    sendstatement = 2, // a statement of the running handler; sends while messages are locked
    sendrunhandler = 3,
    sendmessagebox = 4,
    senddo = 5,
    sendvia = 6,       // a function call sent to an object, and every function call
};

// Delivers the message at atom (its arguments follow it) along the path
// from its first element. value is null for a command or message and
// receives the value of a function call. Answers 0 when a handler or a
// built-in took it, a positive error, or a negative status passed through.
[[nodiscard]] OSErr sendmes(hier* path, atom* message, const UInt8* text, Handle vars, fred* value, SInt16 mode);

// The event poll and speech check that sendmes makes around a command: the
// statement executor calls it around a command it runs without the send
// (when the tick noted for it is past polltime, or speech is queued).
void sendpoll();
// The tick until which sends do not poll for update events again.
extern UInt32 polltime;

// Hands the sender a tick count the statement executor read at a loop pass,
// so that the event polls of the sends that follow need not read the clock
// again. The tick serves until a block of statements begins or ends (a
// handler runs or returns, a loop's block is left): sends after that read
// the clock themselves.
struct notedclock {
    UInt32 ticks;
    bool noted;
};
extern notedclock notedtick;
inline void notetick(UInt32 ticks) { notedtick = {ticks, true}; }
inline void forgettick() { notedtick.noted = false; }
