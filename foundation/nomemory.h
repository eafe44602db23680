// The player's general memory check: every allocation that grows with user
// data asks it first. Answers 0 when the bytes can be had, 1 when not (the
// caller then reports error 37).
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

int nomemory(std::int64_t bytes);
// Puts the check back in its start-up state: the next request is checked at
// once, whatever came before (tests that limit memory call it).
void nomemoryreset();

// What the last failing check needed, in kilobytes rounded up, and the
// memory available then; exported for external code.
extern SInt32 lastmemreq;
extern SInt32 lastmemavail;

// A cache the check shrinks while memory is short: frees one of its entries
// and answers true, or false when it holds nothing it can free.
using memorypurge = bool (*)();
// Adds a cache to those the check shrinks, one entry of each per round. The
// module that keeps a cache adds it when the program is loaded, so that the
// check reaches every cache linked in, whether start-up ran or not; answers
// true, for a namespace-scope initialiser.
bool addmemorypurge(memorypurge purge);

// The largest free block less a reserve: 120000 bytes with colour drawing,
// 60000 without; at most 0x7fffffff.
SInt32 availmem();
