// Byte stuffing of the records that the remote program list exchanges over a
// stream: consistent overhead byte stuffing with zero-pair and zero-run
// elimination, so that a single 0 byte can end each frame. The encoder and the
// decoders stop and resume at any byte, so a frame may be produced or consumed
// in chunks.
//
// Code bytes (each block starts with one):
//   0x00        end of frame (written by the caller after the stuffed record)
//   0x01-0xCF   code - 1 data bytes, then one zero
//   0xD0        207 data bytes, no zero
//   0xD1, 0xD2  invalid
//   0xD3-0xDF   a run of code - 0xD0 zeros, no data
//   0xE0-0xFE   code - 0xE0 data bytes, then two zeros
//   0xFF        invalid
// The encoder works as if one zero followed the record; the decoder drops the
// zeros that the last block implies before the frame's end.
#pragma once

#include "platform/mactypes.h"

#include <optional>
#include <span>
#include <vector>

// Room the stuffed form of count bytes may take (without the frame's 0).
constexpr std::size_t cobsmaxsize(std::size_t count) { return count + count / 207 + 1; }

// Stuffs count bytes at *output and advances it. When codepos is given and
// *codepos lies before *output, the block whose code byte is at *codepos is
// continued; otherwise a new block starts. On return the open block's code is
// written and *codepos (when given) points at it, so that a later call can go
// on with the same frame. The caller ends the frame by writing one 0 byte.
void COBSEncode(const UInt8* input, UInt32 count, UInt8** output, UInt8** codepos);

// Unstuffs from *input up to inputend into *output up to outputend, advancing
// both, until the frame's 0 is read (returns 1), or the input is used up or the
// output is full (returns 0; call again with more). The state word carries a
// frame across calls (0 at a frame's start); without one, each call must be
// given a whole frame. An invalid code byte sets *input to null and returns 0.
int COBSDecode_P(const UInt8** input, const UInt8* inputend, UInt8** output, UInt8* outputend,
                 UInt16* state);
int COBSDecode(const UInt8** input, UInt32 inputcount, UInt8** output, UInt32 outputroom,
               UInt16* state);

// Whole frames: the stuffed record followed by its 0, and back. Decoding gives
// nothing for a malformed or unfinished frame.
std::vector<UInt8> cobsframe(std::span<const UInt8> record);
std::optional<std::vector<UInt8>> cobsunframe(std::span<const UInt8> frame);
