// Base64 (the standard alphabet with "=" padding, written as one line) and
// URL form encoding (percent escapes, "+" for a blank). The encode, decode and
// URL functions of the scripts and the check of application URLs use them.
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// --- Base64 ----------------------------------------------------------------
// Room needed to encode count bytes: four characters per started group of
// three, plus the terminating NUL.
constexpr std::size_t base64encodedsize(std::size_t count) { return (count + 2) / 3 * 4 + 1; }

// Encodes count bytes as one line of Base64 into bufcoded (which must hold
// base64encodedsize(count) bytes), writes a NUL after it and returns the
// number of characters written, not counting the NUL. Reads only the count
// bytes given.
int HTUU_encode(const unsigned char* bufin, unsigned int nbytes, char* bufcoded);

// Decodes a NUL-terminated Base64 text into bufplain, writing at most
// outbufsize bytes, and returns the number of bytes produced. Leading blanks
// and tabs are skipped; the first byte outside the alphabet ("=", a line
// break, a blank, the end) ends the input. A last group the run leaves short
// is read on into what follows (characters outside the alphabet, the end
// included, read as 64, of which the bit arithmetic keeps the low bits), and
// gives one byte less than three, or two less when its third character is
// outside the alphabet. An output of the text's length plus 2 is always
// large enough.
int HTUU_decode(const char* bufcoded, unsigned char* bufplain, int outbufsize);

// The same two codecs over sized buffers: the end of the view counts as the
// end of the text.
std::size_t base64encode(std::span<const UInt8> in, char* out);
std::size_t base64decode(std::string_view coded, std::span<UInt8> out);
std::string base64encode(std::span<const UInt8> in);
std::vector<UInt8> base64decode(std::string_view coded);

// --- URL form encoding -----------------------------------------------------
// Letters, digits and * - . _ are copied, a blank becomes "+", every other
// byte "%" and two upper-case hex digits. out must hold three bytes per
// input byte; no terminator is written. Returns the bytes written.
std::size_t urlencode(std::span<const UInt8> in, char* out);
std::string urlencode(std::span<const UInt8> in);

// Encodes the handle's bytes into the buffer at *bufaddr (three bytes of room
// per input byte) and returns the number of bytes written, without a
// terminator. A null or empty handle writes nothing and returns 0.
Size URLEncode(Handle text, char** bufaddr);

// Decodes in place: every "+" becomes a blank, then "%" with two hex digits
// (either case) becomes that byte; a "%" without two hex digits after it is
// dropped. Returns the new length.
std::size_t urldecode(std::span<char> text);

// The same over a NUL-terminated string; returns the address of the new NUL.
char* URLDecode(char* text);

// The percent escapes of a URL's part decoded into *out ("%" with two hex
// digits of either case becomes that byte; "+" stays "+"). False when a "%"
// lacks its two hex digits: that "%" is kept as it stands and decoding goes on.
bool percentdecode(std::string_view text, std::string* out);
