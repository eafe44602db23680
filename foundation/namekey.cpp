#include "foundation/namekey.h"

#include "platform/memory.h"
#include "script/chartables.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 256> buildtransform() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 26; ++c) {
        t['A' + c] = static_cast<std::uint8_t>(c + 1);
        t['a' + c] = static_cast<std::uint8_t>(c + 1);
    }
    // Digits 5-9 share their values with Q, X, Z, J and V.
    constexpr std::uint8_t digits[10] = {27, 28, 29, 30, 31, 17, 24, 26, 10, 22};
    for (int d = 0; d < 10; ++d) t['0' + d] = digits[d];
    struct Forms {
        std::uint8_t value;
        std::uint8_t codes[13];
    };
    constexpr Forms forms[] = {
        {1, {0x80, 0x81, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0xAE, 0xBB, 0xBE, 0xCB, 0xCC}},
        {3, {0x82, 0x8D}},
        {5, {0x83, 0x8E, 0x8F, 0x90, 0x91}},
        {9, {0x92, 0x93, 0x94, 0x95}},
        {14, {0x84, 0x96}},
        {15, {0x85, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0xAF, 0xBC, 0xBF, 0xCD, 0xCE, 0xCF}},
        {21, {0x86, 0x9C, 0x9D, 0x9E, 0x9F}},
    };
    for (const Forms& f : forms)
        for (std::uint8_t code : f.codes)
            if (code) t[code] = f.value;
    return t;
}

constexpr std::array<std::uint8_t, 256> transform = buildtransform();

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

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
    for (std::int32_t i = 0; i < m - 1; ++i) skip[folded[i]] = m - 1 - i;
    for (std::int32_t p = m - 1; p < n; p += skip[lowertable[text[p]]]) {
        std::int32_t i = m - 1;
        std::int32_t t = p;
        while (i >= 0 && lowertable[text[t]] == folded[i]) {
            --i;
            --t;
        }
        if (i < 0) return p - m + 2;
    }
    return 0;
}

} // namespace

const std::uint8_t transformtable[256] = {
#define ROW(r)                                                                                     \
    transform[r], transform[r + 1], transform[r + 2], transform[r + 3], transform[r + 4],          \
        transform[r + 5], transform[r + 6], transform[r + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

std::uint32_t namekey(const std::uint8_t* text, int length) {
    std::uint32_t h = rotl(static_cast<std::uint32_t>(length), 7);
    for (int i = 0; i < length; ++i) h = rotl(h ^ transform[text[i]], 5);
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
    if (size == 0) return 1;
    return std::memcmp(deref(a), deref(b), static_cast<std::size_t>(size)) == 0 ? 1 : 0;
}

std::int32_t domeststringoff(const std::uint8_t* text, std::int32_t textlength,
                             const std::uint8_t* pattern, std::int32_t patternlength) {
    if (patternlength <= 0) return 1;
    if (textlength < patternlength) return 0;
    if (textlength / patternlength >= 3 && patternlength <= 256)
        return horspool(text, textlength, pattern, patternlength);
    return scanfor(text, textlength, pattern, patternlength);
}

void hash(void* mask, const std::uint8_t*, std::int32_t) { std::memset(mask, 0, hintmaskbytes); }

int goodhint(const void* searchmask, const void* cardmask) {
    std::uint32_t search[8];
    std::uint32_t card[8];
    std::memcpy(search, searchmask, sizeof search);
    std::memcpy(card, cardmask, sizeof card);
    for (int i = 0; i < 8; ++i)
        if ((search[i] & card[i]) != search[i]) return 0;
    return 1;
}
