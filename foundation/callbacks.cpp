#include "foundation/callbacks.h"

#include "shell/mainglobals.h"

#include <cstdio>

ProcPtr carbonproctable[carbonprocslots];

ProcPtr getproc(SInt16 n) { return n >= 0 && n < carbonprocslots ? carbonproctable[n] : nullptr; }

int mysprintf(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vsprintf(buffer, format, arguments);
    va_end(arguments);
    return result;
}

int mysscanf(const char* text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vsscanf(text, format, arguments);
    va_end(arguments);
    return result;
}

int myvsprintf(char* buffer, const char* format, va_list arguments) { return std::vsprintf(buffer, format, arguments); }
int myvsscanf(const char* text, const char* format, va_list arguments) { return std::vsscanf(text, format, arguments); }

// The flag word that would drop stored parts of the given kinds; nothing in the
// player sets it, so every part is kept.
namespace {
UInt32 mustdie = 0;
}
int theyMustDie(UInt32 mask) { return (mustdie & mask) ? 1 : 0; }
