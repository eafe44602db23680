// The lookup of a word in the keyword hash (mainglobals.tokenhash, built by
// hashtokens from the keyword rows): the token of a word, for the tokenizer
// and for every check of a name against the language's words.
#pragma once

#include <cstdint>

// One row of the table: a lower-case length-prefixed word and its token.
// Synonyms are rows that share a token; the first of them in table order is
// the word the token answers.
struct keyrow {
    const unsigned char* word;
    std::int16_t token;
};

// The keyword hash: 1362 buckets of 8 slots each, a slot holding a row or null.
// A word's home bucket is the ELF hash of its lower-case form modulo 1362; a
// row whose home is full goes to the next free slot above it, never wrapping.
constexpr int keywordbuckets = 1362;
constexpr int keywordbucketslots = 8;
constexpr int keywordslotsused = keywordbuckets * keywordbucketslots; // slots 0-10895
constexpr int keywordslots = 10960;                                    // the rest stay null
constexpr int longestkeyword = 29;

// The token of the word of length characters, or 4 when it is no keyword.
// Only A-Z are folded: accented letters must match exactly.
std::int16_t stringtotoken(const unsigned char* text, int length);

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
