// The callback table: every procedure the player hands to the platform or to
// external code, entered once at start-up into fixed, numbered slots
// (foundation/callbacks.def lists them). The player calls a slot only through
// its typed name, procof<callbacks::name>(), whose type the table's fill
// holds to the procedure's own.
#pragma once

#include "foundation/weobjectprocs.h"
#include "platform/appleevents.h"
#include "platform/eventhandlers.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "state/werec.h"

#include <cstdarg>

using ProcPtr = void (*)();

constexpr int carbonprocslots = 482;
extern ProcPtr carbonproctable[carbonprocslots];

// Fills every slot whose procedure exists, then stores the table's address
// into the global record. Called once at start-up; cannot fail.
void initcarbonprocs();
// Slot n's address, as external code is handed it; null for an empty slot or
// a number outside the table. Not a way to call a slot (see procof).
void* procaddress(SInt16 n);

namespace callbacks {

using VoidProcPtr = void (*)();
using InteriorProcPtr = void (*)(Rect* interior);
using IndentProcPtr = void (*)(Handle text, SInt32* start, SInt32* end, SInt16 tabsize);
// What the wait for the user's attention calls with each event it sees.
using AEIdleProcPtr = Boolean (*)(EventRecord* event, SInt32* sleep, RgnHandle* mouseRegion);
// The text engine's inline-input handlers take a 32-bit reference constant.
using TSMHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, SInt32 refcon);

// A slot the player calls: its number and the type of its procedure.
template <SInt16 Number, class Type> struct slot {
    static constexpr SInt16 number = Number;
    using type = Type;
};

#define CALLED(number, name, type, procedure) using name = slot<number, type>;
#define CLIENTCALLED(number, name, type, procedure) using name = slot<number, type>;
#include "foundation/callbacks.def"

} // namespace callbacks

// The procedure of a typed slot; null while the slot is empty (a program that
// did not start the player, or a slot whose owner is not built).
template <class Slot> typename Slot::type procof() {
    return reinterpret_cast<typename Slot::type>(carbonproctable[Slot::number]);
}

// Formatted printing and scanning, with a fixed entry for external code.
int mysprintf(char* buffer, const char* format, ...);
int mysscanf(const char* text, const char* format, ...);
int myvsprintf(char* buffer, const char* format, va_list arguments);
int myvsscanf(const char* text, const char* format, va_list arguments);

// 1 when any bit of mask is set in the global drop flags, which nothing sets.
int theyMustDie(UInt32 mask);
