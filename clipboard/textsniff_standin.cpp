// Stand-in: the clipboard's text sniffing replaces this with the same tests.
#include "clipboard/textsniff.h"

#include "platform/memory.h"

// Two independent tests over a handle's bytes, both false for a null or empty handle. The first
// compares how many zero bytes fall on even and odd offsets; the second decodes each sequence and
// checks its value. Neither changes the data, and byteorder is written only when the answer is
// true.
Boolean smells_like_utf16(Handle data, SInt16* byteorder) {
    if (!data) return false;
    const Size n = GetHandleSize(data);
    if (n < 2 || (n & 1)) return false;
    const UInt8* p = derefread(data);
    Size evenzero = 0, oddzero = 0;
    for (Size i = 0; i < n; i += 2) {
        evenzero += p[i] == 0;
        oddzero += p[i + 1] == 0;
    }
    // Both comparisons are strict: with 8 units, one side needs at least 5 zeros and the other
    // none, since 1 * 8 < 8 fails.
    const Size units = n / 2;
    // Most units of Latin text have one zero byte, always on the same side.
    if (evenzero * 2 > units && oddzero * 8 < units) {
        if (byteorder) *byteorder = 4;
        return true;
    }
    if (oddzero * 2 > units && evenzero * 8 < units) {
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
    for (Size i = 0; i < n;) {
        const UInt8 c = p[i];
        int more;
        UInt32 u;
        if (c < 0x80) more = 0, u = c;
        else if (c >= 0xC2 && c < 0xE0) more = 1, u = c & 0x1F;
        else if (c >= 0xE0 && c < 0xF0) more = 2, u = c & 0x0F;
        else if (c >= 0xF0 && c < 0xF5) more = 3, u = c & 0x07;
        else return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
            u = (u << 6) | (p[i + k] & 0x3F);
        }
        // E0 9F BF decodes to 0x7FF and is refused as overlong; two-byte forms need no check
        // because a lead of C2 already gives 0x80.
        if ((more == 2 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)))
            return false;
        i += 1 + more;
    }
    return true;
}
