// The keyword table of the script language: every word the engine knows and
// its token number, the hash through which words are looked up, and the
// conversions between words and token numbers. Token numbers that code names
// are in foundation/tokens.h.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <span>

// One row of the table: a lower-case length-prefixed word and its token.
// Synonyms are rows that share a token; the first of them in table order is
// the word the token answers.
struct keyrow {
    const unsigned char* word;
    std::int16_t token;
};

// The rows in table order: letter by letter from a to z, row by row within
// a letter. The letter y holds one placeholder row, an empty word with token -1.
std::span<const keyrow> keywordrows();

// The keyword hash: 1362 buckets of 8 slots each, a slot holding a row or null.
// A word's home bucket is the ELF hash of its lower-case form modulo 1362; a
// row whose home is full goes to the next free slot above it, never wrapping.
constexpr int keywordbuckets = 1362;
constexpr int keywordbucketslots = 8;
constexpr int keywordslotsused = keywordbuckets * keywordbucketslots; // slots 0-10895
constexpr int keywordslots = 10960;                                    // the rest stay null
constexpr int longestkeyword = 29;

// Builds the keyword hash into mainglobals.tokenhash; start-up calls it once
// before any script is tokenized. 0, or 37 when there is no memory for it (an
// existing hash is then kept), or 1 after reporting an overflow.
[[nodiscard]] OSErr hashtokens();

// The token of the word of length characters, or 4 when it is no keyword.
// Only A-Z are folded: accented letters must match exactly.
std::int16_t stringtotoken(const unsigned char* text, int length);

// The first word of the token, lower-case and length-prefixed, owned by the
// table; the internal name of a token made by the tokenizer or the evaluator
// ("_endOfLine", "_plus" ...); "unknown" for any other number.
const unsigned char* tokentostring(std::int16_t token);

// Replaces the length-prefixed word (room for 255 characters) by its
// synonyms for the token: each other word of the token, in table order,
// preceded by a comma. 1 when there was at least one, else 0 (and the word is empty).
int getsynonyms(std::int16_t token, unsigned char* word);

// The ELF hash of length bytes (0 for none).
std::uint32_t ElfHash(const unsigned char* bytes, long length);

inline std::uint32_t elfstep(std::uint32_t h, std::uint8_t c) {
    h = (h << 4) + c;
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    return h & ~g;
}

// Looks up a word that is already lower-cased, given its ELF hash: the
// tokenizer's path, which computes both while it scans the word.
std::int16_t findkeyword(const unsigned char* lower, int length, std::uint32_t hash);
