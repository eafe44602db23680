/*
 * Hashes a byte stream in 64-byte blocks, keeping all progress in the caller's context. MD5Init
 * must come first; MD5Update may then be called repeatedly, holding back a partial block in the
 * buffer and passing full ones to Transform. MD5Final pads through MD5Update itself and stores the
 * digest. md5digest runs that whole sequence on a local context, and md5hex spells out its result.
 */
#include "foundation/md5.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt32 initialstate[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Per-step constants: floor(abs(sin(i + 1)) * 2^32).
constexpr UInt32 sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay between 1 and 31, since a shift by 32 is undefined; the table's amounts run from 4
// to 23.
inline UInt32 rotl(UInt32 x, int n) { return (x << n) | (x >> (32 - n)); }

inline UInt32 loadle(const UInt8* p) {
    return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
}

inline void storele(UInt8* p, UInt32 v) {
    p[0] = UInt8(v);
    p[1] = UInt8(v >> 8);
    p[2] = UInt8(v >> 16);
    p[3] = UInt8(v >> 24);
}

// The compression function: 64 steps over one block of sixteen little-endian words.
void Transform(UInt32 state[4], const UInt8 block[64]) {
    UInt32 x[16];
    // Assembling words byte by byte gives the same result on hosts of either byte order.
    for (int i = 0; i < 16; ++i) x[i] = loadle(block + 4 * i);
    UInt32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        UInt32 f;
        int k;
        // Each round visits all sixteen words in its own order: step 16 takes word 81 % 16 = 1,
        // step 17 word 86 % 16 = 6.
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        UInt32 next = b + rotl(a + f + sines[i] + x[k], shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5Init(MD5Context* context) {
    context->count[0] = context->count[1] = 0;
    std::memcpy(context->state, initialstate, sizeof initialstate);
}

void MD5Update(MD5Context* context, const UInt8* input, UInt32 count) {
    UInt32 used = (context->count[0] >> 3) & 63;
    UInt32 bits = count << 3;
    context->count[0] += bits;
    // A sum smaller than what was added means the low word wrapped, so one is carried. The next
    // line adds the top three bits that count << 3 dropped.
    if (context->count[0] < bits) context->count[1]++;
    context->count[1] += count >> 29;

    UInt32 room = 64 - used;
    UInt32 i = 0;
    if (count >= room) {
        std::memcpy(context->buffer + used, input, room);
        Transform(context->state, context->buffer);
        // The test holds while a whole block remains. With 60 bytes buffered and 100 coming in, 4
        // complete the buffer, 64 are transformed directly and 32 are kept for the next call.
        for (i = room; i + 63 < count; i += 64) Transform(context->state, input + i);
        used = 0;
    }
    if (count > i) std::memcpy(context->buffer + used, input + i, count - i);
}

void MD5Final(MD5Context* context) {
    UInt8 length[8];
    // The length is saved before padding because MD5Update counts the padding bytes too.
    storele(length, context->count[0]);
    storele(length + 4, context->count[1]);
    UInt32 used = (context->count[0] >> 3) & 63;
    // Padding stops at byte 56 of a block, leaving 8 for the length, and is at least one byte: 6
    // used bytes take 50, while 56 take 64 and spill into another block.
    UInt32 padding = used < 56 ? 56 - used : 120 - used;
    static constexpr UInt8 pad[64] = {0x80};
    MD5Update(context, pad, padding);
    MD5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) storele(context->digest + 4 * i, context->state[i]);
}

std::array<UInt8, 16> md5digest(std::span<const UInt8> bytes) {
    MD5Context context;
    MD5Init(&context);
    // Feed in chunks so that runs longer than the 32-bit count still hash whole.
    constexpr std::size_t chunk = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::size_t n = std::min(chunk, bytes.size() - at);
        MD5Update(&context, bytes.data() + at, static_cast<UInt32>(n));
    }
    // An empty run skips the loop but still needs this call to produce its digest.
    MD5Final(&context);
    std::array<UInt8, 16> out;
    std::memcpy(out.data(), context.digest, 16);
    return out;
}

std::string md5hex(std::span<const UInt8> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (UInt8 b : md5digest(bytes)) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}
