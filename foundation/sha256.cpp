// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104).
#include "foundation/sha256.h"

#include <algorithm>
#include <cstring>

namespace {

// Entry i is used together with schedule word w[i] in block(), so the order of the table is part
// of the algorithm.
constexpr UInt32 rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Valid for n from 1 to 31: with n = 0 the left shift would be by 32, which is undefined for a
// 32-bit value. The calls here use 2 to 25.
constexpr UInt32 rotr(UInt32 x, int n) { return (x >> n) | (x << (32 - n)); }

// Big-endian whatever the host's byte order: 01 02 03 04 gives 0x01020304. The bytes are widened
// before the shift because a plain UInt8 promotes to signed int, where a high byte of 0x80 or more
// would overflow.
UInt32 load32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

constexpr std::size_t blocksize = 64;

} // namespace

SHA256::SHA256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      buffer_{} {}

void SHA256::block(const UInt8* p) {
    UInt32 w[64];
    for (int i = 0; i < 16; ++i) w[i] = load32(p + 4 * i);
    // Each further word mixes four earlier ones: w[16] comes from w[0], w[1], w[9] and w[14]. Sums
    // wrap modulo 2^32, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        const UInt32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const UInt32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    UInt32 a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    UInt32 e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const UInt32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + rounds[i] + w[i];
        const UInt32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Moves from h down to a so that each variable takes its neighbour's old value; e needs
        // the old d before d is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, not stored over it, so each block's result depends on all blocks
    // before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void SHA256::update(std::span<const UInt8> bytes) {
    total_ += bytes.size();
    std::size_t at = 0;
    // Fills the partial block first. With 10 bytes held and 100 arriving, 54 complete the block
    // and the other 46 are kept for the next call.
    if (buffered_) {
        const std::size_t take = std::min(blocksize - buffered_, bytes.size());
        std::memcpy(buffer_ + buffered_, bytes.data(), take);
        buffered_ += take;
        at = take;
        if (buffered_ < blocksize) return;
        block(buffer_);
        buffered_ = 0;
    }
    for (; bytes.size() - at >= blocksize; at += blocksize) block(bytes.data() + at);
    if (at < bytes.size()) {
        std::memcpy(buffer_, bytes.data() + at, bytes.size() - at);
        buffered_ = bytes.size() - at;
    }
}

SHA256::digest SHA256::finish() {
    // Taken before the padding goes through update(), which adds to total_ as well.
    const UInt64 bits = total_ * 8;
    UInt8 pad[blocksize * 2] = {0x80};
    // Leaves exactly 8 bytes for the length at the end of a block. With 3 bytes held the padding
    // is 53 (3 + 53 + 8 = 64); with 60 held the length no longer fits, so it is 60 and ends a
    // second block (128).
    const std::size_t padding = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) pad[padding + std::size_t(i)] = UInt8(bits >> (56 - 8 * i));
    update(std::span<const UInt8>(pad, padding + 8));
    digest out;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) out[std::size_t(4 * i + k)] = UInt8(state_[i] >> (24 - 8 * k));
    return out;
}

SHA256::digest sha256(std::span<const UInt8> bytes) {
    SHA256 s;
    s.update(bytes);
    return s.finish();
}

SHA256::digest hmacsha256(std::span<const UInt8> key, std::span<const UInt8> message) {
    UInt8 padded[blocksize] = {};
    // A key of up to 64 bytes is used as it is, filled up with zeros; a longer one is replaced by
    // its 32-byte digest.
    if (key.size() > blocksize) {
        const SHA256::digest k = sha256(key);
        std::memcpy(padded, k.data(), k.size());
    } else if (!key.empty()) {
        std::memcpy(padded, key.data(), key.size());
    }
    UInt8 inner[blocksize], outer[blocksize];
    for (std::size_t i = 0; i < blocksize; ++i) {
        inner[i] = padded[i] ^ 0x36;
        outer[i] = padded[i] ^ 0x5c;
    }
    SHA256 in;
    in.update(inner);
    in.update(message);
    const SHA256::digest first = in.finish();
    // The outer pass hashes the finished inner digest, so it can start only after in.finish().
    SHA256 out;
    out.update(outer);
    out.update(first);
    return out.finish();
}

std::string digesthex(const SHA256::digest& d) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(d.size() * 2);
    for (UInt8 b : d) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}
