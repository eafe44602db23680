// The atom: one token of a tokenized script, message or statement. An atom
// array is a handle of atoms; its last atom is always the end-of-text atom.
#pragma once

#include <cstdint>

struct atom {
    std::uint16_t token;   // token number (foundation/tokens.h)
    std::uint16_t length;  // characters covered: a string's quotes included, 1 for a line end
    std::int32_t link;     // an atom index or -1; its meaning depends on the token (below)
    std::int32_t offset;   // position of the first character, from 0 at the start of the text
    unsigned char* string; // a cached length-prefixed text of the atom, or null
    double number;         // the value of a number atom once evaluated
};
static_assert(sizeof(atom) == 32);

// Links made by the tokenizer:
// - the name of a handler (the word after "on" or "function" at the start of
//   a line): the next handler name of the same kind, -1 after the last;
// - "try" and "catch": the next "catch" of the statement, or its "end" atom;
// - "switch" and "case": the next "case" of the statement, or its "end" atom.
// The executor later keeps the extents of "if", "then" and "else" in their
// links, and the evaluator sets a number's link to 0 once its number holds
// the value.

// The tokenizer grows an atom array by this many atoms at a time.
constexpr int atomgrowth = 1024;
