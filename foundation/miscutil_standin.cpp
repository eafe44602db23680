// Stand-in: the miscellaneous utilities (foundation/miscutil.cpp) replace this file.
#include "foundation/miscutil_standin.h"

#include <cstdint>
#include <cstdlib>

namespace {
// A 16-bit generator from -32767 to 32767 over a fixed seed, so runs repeat.
SInt16 nextrandom() {
    static std::uint32_t seed = 1;
    seed = static_cast<std::uint32_t>((std::uint64_t(seed) * 16807u) % 2147483647u);
    auto r = static_cast<SInt16>(seed & 0xFFFF);
    return r == -32768 ? 0 : r;
}
} // namespace

void randomrange(SInt32 n, SInt32* out) {
    if (n < 1) {
        *out = 1;
        return;
    }
    *out = 1 + static_cast<SInt32>(std::int64_t(std::abs(nextrandom())) * n / 32768);
}
