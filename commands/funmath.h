// The numeric, financial and list functions. The handlers are declared with
// the others in commands/sysfun.h.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// The present value of an annuity of 1 per period, (1 - (1 + rate)^-periods)
// / rate; periods at rate 0.
double annuity(double rate, double periods);
// (1 + rate)^periods.
double compound(double rate, double periods);

// Average, maximum, minimum or sum (function is the word's token) of the
// comma-separated expressions at the atoms; count covers them and the commas.
[[nodiscard]] SInt16 lowlist(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value, int function);
