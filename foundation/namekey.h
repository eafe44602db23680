// Name keys and case-insensitive text comparison.
//
// Every table of names (variables, handlers, user properties, resources,
// externals) keeps a 32-bit key beside each name. A lookup computes the key of
// the wanted name once, skips entries whose key differs and compares texts only
// where keys agree. The key folds case and diacritics; the text comparison that
// follows folds only A-Z, so names differing in a diacritic stay different.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

// Value mixed into the key for each Mac Roman character: letters of either case
// 1-26, digits and accented letters fixed values, everything else 0.
extern const std::uint8_t transformtable[256];

// The key of a length-prefixed name; stored into *key, whose address is returned.
std::uint32_t* getkey(ConstStr255Param name, std::uint32_t* key);
// The same computation on counted bytes (names of at most 255 characters).
std::uint32_t namekey(const std::uint8_t* text, int length);

// 1 when the two length-prefixed strings have equal lengths and equal
// characters through lowertable.
int myequalstring(ConstStr255Param a, ConstStr255Param b);
// 1 when count bytes are pairwise equal through lowertable; count < 1 gives 1.
int equalchars(const std::uint8_t* a, const std::uint8_t* b, std::int32_t count);
// Two text handles: both null 1, one null 0; else equal sizes and equal bytes
// through lowertable.
int equalhands(Handle a, Handle b);
// The same null rules; equal sizes and identical bytes (case counts).
int equalmehands(Handle a, Handle b);

// 1-based position of the first occurrence of the pattern in the text ignoring
// case; 0 when absent; 1 for an empty pattern.
std::int32_t domeststringoff(const std::uint8_t* text, std::int32_t textlength,
                             const std::uint8_t* pattern, std::int32_t patternlength);

// The 256-bit character hint of a card's text (32 bytes, eight 32-bit words).
// Every hint is all zeros, so every card passes goodhint.
constexpr int hintmaskbytes = 32;
void hash(void* mask, const std::uint8_t* text, std::int32_t length);
// 1 when every bit of the search mask is set in the card mask.
int goodhint(const void* searchmask, const void* cardmask);
