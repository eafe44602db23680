// The keyword table of the script language: every word the engine knows and
// its token number, the hash through which words are looked up, and the
// conversions between words and token numbers. Token numbers that code names
// are in foundation/tokens.h.
#pragma once

#include "foundation/keywordhash.h"
#include "platform/mactypes.h"

#include <cstdint>
#include <span>

// The rows in table order: letter by letter from a to z, row by row within
// a letter. The letter y holds one placeholder row, an empty word with token -1.
std::span<const keyrow> keywordrows();

// Builds the keyword hash into mainglobals.tokenhash; start-up calls it once
// before any script is tokenized. 0, or 37 when there is no memory for it (an
// existing hash is then kept), or 1 after reporting an overflow.
[[nodiscard]] OSErr hashtokens();

// The first word of the token, lower-case and length-prefixed, owned by the
// table; the internal name of a token made by the tokenizer or the evaluator
// ("_endOfLine", "_plus" ...); "unknown" for any other number.
const unsigned char* tokentostring(std::int16_t token);

// Replaces the length-prefixed word (room for 255 characters) by its
// synonyms for the token: each other word of the token, in table order,
// preceded by a comma. 1 when there was at least one, else 0 (and the word is empty).
int getsynonyms(std::int16_t token, unsigned char* word);
