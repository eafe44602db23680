// Stand-in: the text primitives replace this file with a string form of atomchars.
#include "foundation/atomtext.h"

#include <algorithm>
#include <cstring>

void atomtostring(const atom* a, const UInt8* text, StringPtr out) {
    const UInt8* chars = nullptr;
    const int n = std::min<int>(atomchars(a, text, &chars), 255);
    out[0] = static_cast<UInt8>(n);
    if (n > 0) std::memcpy(out + 1, chars, std::size_t(n));
}
