// The callback table: every procedure the player hands to the platform or to
// external code, entered once at start-up into fixed, numbered slots.
#pragma once

#include "platform/mactypes.h"

#include <cstdarg>

using ProcPtr = void (*)();

constexpr int carbonprocslots = 482;
extern ProcPtr carbonproctable[carbonprocslots];

// Fills every slot whose procedure exists, then stores the table's address
// into the global record. Called once at start-up; cannot fail.
void initcarbonprocs();
// Slot n's procedure; null for an empty slot or a number outside the table.
ProcPtr getproc(SInt16 n);

// Formatted printing and scanning, with a fixed entry for external code.
int mysprintf(char* buffer, const char* format, ...);
int mysscanf(const char* text, const char* format, ...);
int myvsprintf(char* buffer, const char* format, va_list arguments);
int myvsscanf(const char* text, const char* format, va_list arguments);

// 1 when any bit of mask is set in the global drop flags, which nothing sets.
int theyMustDie(UInt32 mask);
