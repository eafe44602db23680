// The number function (funumbr, declared in commands/sysfun.h) and the
// phrases it counts, which the number property leaves to it.
#pragma once

struct atom;

// Whether the atoms, the first after *number of* or *number(*, begin a
// phrase the number function counts (*cards*, *bg buttons*, *this windows*,
// *lines of x* ...) rather than name an object whose number is asked
// (*card 3*, *this window*, *button "OK"*).
bool countedphrase(const atom* atoms);
