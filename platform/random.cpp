#include "platform/random.h"

namespace {

constexpr SInt64 modulus = 0x7FFFFFFF;
constexpr SInt64 multiplier = 16807;

SInt32 seed = 1;

SInt32 sane(SInt64 value) {
    value %= modulus;
    if (value < 0) value += modulus;
    return value == 0 ? 1 : SInt32(value);
}

} // namespace

SInt16 Random() {
    seed = sane(SInt64(seed) * multiplier);
    // The low 16 bits as a signed number; -32768 is folded to 0 so that the
    // range is symmetric.
    SInt16 value = SInt16(UInt16(seed & 0xFFFF));
    return value == -32768 ? 0 : value;
}

void setrandomseed(SInt32 value) { seed = sane(value); }

SInt32 randomseed() { return seed; }
