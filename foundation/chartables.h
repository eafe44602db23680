// Character tables of the script engine, indexed by Mac Roman byte.
#pragma once

#include <cstdint>

// Lower-case map: A-Z to a-z, every other byte to itself. Names and texts
// compare through it wherever case is ignored.
extern const std::uint8_t lowertable[256];

// Tokenizer character classes.
enum CharClass : std::uint8_t {
    ccskip = 0,         // space, controls, 0xD9-0xFF
    ccoperator = 1,     // & ( ) * + , - / < = > ^ and 0xAD 0xB2 0xB3
    ccquote = 2,        // the double quote
    ccnumber = 3,       // digits and the point
    ccword = 4,         // letters, underscore, accented letters
    cclineend = 5,      // return
    ccend = 6,          // NUL
    cccontinuation = 7, // 0xC2, the "not" sign
    ccstray = 8,        // everything else
};
extern const std::uint8_t tokentable[256];

inline std::uint8_t lowerchar(std::uint8_t c) { return lowertable[c]; }
