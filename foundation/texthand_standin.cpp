// Stand-in: replaced by foundation/texthand.cpp.
#include "foundation/texthand_standin.h"

#include <algorithm>
#include <cstring>

// Extends a counted string in place, clipping the source so the length byte cannot wrap.
void appendstring(const unsigned char* source, unsigned char* destination) {
    // With 250 held and 10 offered, 5 are copied.
    int count = std::min<int>(source[0], 255 - destination[0]);
    std::memcpy(destination + 1 + destination[0], source + 1, static_cast<std::size_t>(count));
    // Raised last, because the copy starts from the old length.
    destination[0] = static_cast<unsigned char>(destination[0] + count);
}
