/*
 * Turns names into 32-bit keys and compares names, handles and runs of text. A key mixes the
 * length with each character's transformtable value, so equal keys only suggest equal names and a
 * text comparison must decide. That comparison and the pattern search both fold through
 * lowertable, while equalmehands compares raw bytes. The search chooses between a plain scan and a
 * skipping one by the sizes of text and pattern.
 */
#include "foundation/namekey.h"

#include "foundation/chartables.h"
#include "platform/memory.h"

#include <cstring>

// Letters of either case 1-26; digits 27-31, then 17, 24, 26, 10, 22 (the values
// of Q, X, Z, J, V); accented forms of a, c, e, i, n, o, u their letter's value.
const std::uint8_t transformtable[256] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 00
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 10
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 20
    27, 28, 29, 30, 31, 17, 24, 26, 10, 22, 0,  0,  0,  0,  0,  0,  // 30
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, // 40
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0,  0,  0,  0,  0,  // 50
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, // 60
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0,  0,  0,  0,  0,  // 70
    1,  1,  3,  5,  14, 15, 21, 1,  1,  1,  1,  1,  1,  3,  5,  5,  // 80
    5,  5,  9,  9,  9,  9,  14, 15, 15, 15, 15, 15, 21, 21, 21, 21, // 90
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  15, // A0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  15, 0,  1,  15, // B0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  15, 15, 15, // C0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // D0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // E0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // F0
};

namespace {

// n must lie from 1 to 31, since a shift by 32 is undefined; the callers use 5 and 7.
constexpr std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline bool sameletter(std::uint8_t a, std::uint8_t b) {
    return a == b || lowertable[a] == lowertable[b];
}

// Plain scan: every start from the first, m characters each.
std::int32_t scanfor(const std::uint8_t* text, std::int32_t n, const std::uint8_t* pat,
                     std::int32_t m) {
    for (std::int32_t start = 0; start + m <= n; ++start)
        if (equalchars(text + start, pat, m)) return start + 1;
    return 0;
}

// Boyer-Moore-Horspool on folded characters, for patterns of at most 256.
std::int32_t horspool(const std::uint8_t* text, std::int32_t n, const std::uint8_t* pat,
                      std::int32_t m) {
    std::uint8_t folded[256];
    for (std::int32_t i = 0; i < m; ++i) folded[i] = lowertable[pat[i]];
    std::int32_t skip[256];
    for (std::int32_t& s : skip) s = m;
    // The last character is left out, so no shift is ever 0 and the search always advances. For
    // "abca" the shifts are a 3, b 2, c 1 and anything else 4.
    for (std::int32_t i = 0; i < m - 1; ++i) skip[folded[i]] = m - 1 - i;
    // p is the text position under the pattern's last character; that character alone sets the
    // shift, wherever the mismatch fell.
    for (std::int32_t p = m - 1; p < n; p += skip[lowertable[text[p]]]) {
        std::int32_t i = m - 1;
        std::int32_t t = p;
        while (i >= 0 && lowertable[text[t]] == folded[i]) {
            --i;
            --t;
        }
        // The match starts at p - m + 1 counted from 0, so one more makes it 1-based: m = 3
        // matched at p = 2 gives 1.
        if (i < 0) return p - m + 2;
    }
    return 0;
}

} // namespace

std::uint32_t namekey(const std::uint8_t* text, int length) {
    std::uint32_t h = rotl(static_cast<std::uint32_t>(length), 7);
    // Rotating after each character makes order count. For "a" or "A" the length gives 128, xor 1
    // makes 129, and the rotation by 5 gives 4128.
    for (int i = 0; i < length; ++i) h = rotl(h ^ transformtable[text[i]], 5);
    return h;
}

std::uint32_t* getkey(ConstStr255Param name, std::uint32_t* key) {
    *key = namekey(name + 1, name[0]);
    return key;
}

int myequalstring(ConstStr255Param a, ConstStr255Param b) {
    if (a[0] != b[0]) return 0;
    return equalchars(a + 1, b + 1, a[0]);
}

int equalchars(const std::uint8_t* a, const std::uint8_t* b, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        if (!sameletter(a[i], b[i])) return 0;
    return 1;
}

int equalhands(Handle a, Handle b) {
    if (!a && !b) return 1;
    if (!a || !b) return 0;
    Size size = GetHandleSize(a);
    if (size != GetHandleSize(b)) return 0;
    return equalchars(deref(a), deref(b), size);
}

int equalmehands(Handle a, Handle b) {
    if (!a && !b) return 1;
    if (!a || !b) return 0;
    Size size = GetHandleSize(a);
    if (size != GetHandleSize(b)) return 0;
    // Two empty handles are equal without their contents being touched.
    if (size == 0) return 1;
    return std::memcmp(deref(a), deref(b), static_cast<std::size_t>(size)) == 0 ? 1 : 0;
}

std::int32_t domeststringoff(const std::uint8_t* text, std::int32_t textlength,
                             const std::uint8_t* pattern, std::int32_t patternlength) {
    if (patternlength <= 0) return 1;
    if (textlength < patternlength) return 0;
    // Building the skip table must pay off, and folded holds 256 characters. With a pattern of 10,
    // a text of 29 is scanned plainly and one of 30 uses horspool.
    if (textlength / patternlength >= 3 && patternlength <= 256)
        return horspool(text, textlength, pattern, patternlength);
    return scanfor(text, textlength, pattern, patternlength);
}

void hash(void* mask, const std::uint8_t*, std::int32_t) {
    std::memset(mask, 0, hintmaskbytes);
}

// Copying into local words lets the masks lie at any alignment. A search mask without bits passes
// every card.
int goodhint(const void* searchmask, const void* cardmask) {
    std::uint32_t search[8];
    std::uint32_t card[8];
    std::memcpy(search, searchmask, sizeof search);
    std::memcpy(card, cardmask, sizeof card);
    for (int i = 0; i < 8; ++i)
        if ((search[i] & card[i]) != search[i]) return 0;
    return 1;
}
