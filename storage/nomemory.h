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

// The largest free block less a reserve: 120000 bytes with colour drawing,
// 60000 without; at most 0x7fffffff.
SInt32 availmem();
