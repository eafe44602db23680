// MD5 message digest (RFC 1321), computed in a context record the caller owns.
// The digest function of the scripts hashes a text's bytes with it.
#pragma once

#include "platform/mactypes.h"

#include <array>
#include <span>
#include <string>

struct MD5Context {
    UInt32 count[2];       // bits hashed so far, low word first
    UInt32 state[4];       // A, B, C, D
    UInt8 buffer[64];      // the partial block not yet transformed
    UInt8 digest[16];      // written by MD5Final
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const UInt8* input, UInt32 count);
// Pads the message, transforms the last block(s) and writes the digest into
// context->digest; the caller reads it from there.
void MD5Final(MD5Context* context);

// The whole digest of a byte run at once.
std::array<UInt8, 16> md5digest(std::span<const UInt8> bytes);
// The digest as 32 lower-case hexadecimal digits, two per byte in order.
std::string md5hex(std::span<const UInt8> bytes);
