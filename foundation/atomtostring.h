// Stand-in: the small converters of preference values and result texts replace this file; only
// the token text as a length-prefixed string is here.
#pragma once

#include "foundation/texthand.h"
#include "platform/mactypes.h"
#include "script/atom.h"

#include <algorithm>
#include <cstring>

// The token's text: the atom's cached string, else up to 255 characters of
// the script text at its offset.
inline void atomtostring(const atom* a, const UInt8* text, StringPtr out) {
    const UInt8* chars = nullptr;
    SInt32 n = std::min<SInt32>(atomchars(a, text, &chars), 255);
    out[0] = UInt8(n);
    if (n > 0) std::memcpy(out + 1, chars, std::size_t(n));
}
