// SHA-256 message digest (FIPS 180-4) and the keyed digest HMAC-SHA-256
// (RFC 2104), for records the player must be able to trust again later: a
// record carries the keyed digest of what it speaks for, and whoever lacks
// the key cannot make one that verifies.
#pragma once

#include "platform/mactypes.h"

#include <array>
#include <span>
#include <string>

class SHA256 {
public:
    using digest = std::array<UInt8, 32>;
    SHA256();
    void update(std::span<const UInt8> bytes);
    // Pads the message and answers its digest; the context is spent.
    digest finish();

private:
    void block(const UInt8* p);
    UInt32 state_[8];
    UInt8 buffer_[64];
    std::size_t buffered_ = 0;
    UInt64 total_ = 0;  // bytes hashed so far
};

// The digest of a byte run at once.
SHA256::digest sha256(std::span<const UInt8> bytes);
// The keyed digest of the message under the key (any length).
SHA256::digest hmacsha256(std::span<const UInt8> key, std::span<const UInt8> message);
// A digest as lower-case hexadecimal, two digits per byte in order.
std::string digesthex(const SHA256::digest& d);
