#include "clipboard/textsniff.h"

#include "platform/memory.h"

namespace {

bool within(UInt8 c, UInt8 low, UInt8 high) { return c >= low && c <= high; }

} // namespace

Boolean smells_like_utf16(Handle data, SInt16* byteorder) {
    if (!data) return false;
    const Size n = GetHandleSize(data);
    if (n < 2 || (n & 1)) return false;
    const UInt8* p = derefread(data);
    // Zero bytes by the parity of their index. A zero after a surrogate's
    // high byte is part of that unit, and one stray zero on the other side
    // is forgiven where a control code or a small high byte explains it.
    Size tally[2] = {0, 0};
    for (Size i = 0; i < n; ++i) {
        if (p[i] == 0 && !(i > 0 && within(p[i - 1], 0xD8, 0xDF))) ++tally[i & 1];
        if (tally[0] == 0 || tally[1] == 0) continue;
        if (i < 4 || tally[0] == tally[1]) return false;
        Size& smaller = tally[0] < tally[1] ? tally[0] : tally[1];
        if (smaller != 1) return false;
        if (within(p[i - 2], 1, 16) && p[i - 3] == 0) {
            --smaller;
            ++i;
        } else if (p[i - 1] <= 16) {
            return false;
        } else {
            --smaller;
        }
    }
    if (tally[0] && !tally[1]) {
        if (byteorder) *byteorder = 4;
        return true;
    }
    if (tally[1] && !tally[0]) {
        if (byteorder) *byteorder = 5;
        return true;
    }
    return false;
}

Boolean smells_like_utf8(Handle data) {
    if (!data) return false;
    const Size n = GetHandleSize(data);
    if (n <= 0) return false;
    const UInt8* p = derefread(data);
    auto tail = [&](Size at) { return at < n && within(p[at], 0x80, 0xBF); };
    for (Size i = 0; i < n;) {
        const UInt8 c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range narrows after E0, ED, F0 and F4, which keeps
        // out overlong forms, surrogates and values past U+10FFFF.
        UInt8 low = 0x80, high = 0xBF;
        int more;
        if (within(c, 0xC2, 0xDF)) more = 1;
        else if (c == 0xE0) more = 2, low = 0xA0;
        else if (c == 0xED) more = 2, high = 0x9F;
        else if (within(c, 0xE1, 0xEF)) more = 2;
        else if (c == 0xF0) more = 3, low = 0x90;
        else if (c == 0xF4) more = 3, high = 0x8F;
        else if (within(c, 0xF1, 0xF3)) more = 3;
        else return false;
        if (i + 1 >= n || !within(p[i + 1], low, high)) return false;
        for (int k = 2; k <= more; ++k)
            if (!tail(i + k)) return false;
        i += 1 + more;
    }
    return true;
}
