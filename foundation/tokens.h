// Token numbers by name, from the table of words (state/words.def): tkadd is
// the number of "add". The number alone tells the class of a word: 0-7 made by
// the tokenizer, 1001-1028 operators, 2001-2223 commands and messages,
// 3001-3203 functions, 4001-4316 properties, 5001-5037 constants, 7001-7013
// ordinals, 8001-8004 chunk types, 9001-9003 name forms, 10001-10024
// structure words, 11001-11378 other words.
#pragma once

#include <cstdint>

enum class wordclass : std::uint8_t {
    internal,
    operation,
    command,
    function,
    property,
    constant,
    ordinal,
    chunk,
    nameform,
    structure,
    other,
};

namespace tokenclasses {
struct tokenclass {
    std::int16_t token;
    wordclass kind;
};
inline constexpr tokenclass rows[] = {
#define WORD(name, number, kind, ...) {number, wordclass::kind},
#include "state/words.def"
#undef WORD
};
constexpr std::int16_t first(wordclass kind) {
    for (const tokenclass& r : rows)
        if (r.kind == kind) return r.token;
    return -1;
}
constexpr std::int16_t last(wordclass kind) {
    std::int16_t n = -1;
    for (const tokenclass& r : rows)
        if (r.kind == kind) n = r.token;
    return n;
}
} // namespace tokenclasses

enum TokenNumber : std::int16_t {
#define WORD(name, number, ...) tk##name = number,
#include "state/words.def"
#undef WORD

    // Bounds of the classes: the first and last number of each.
    tkfirstcommand = tokenclasses::first(wordclass::command),
    tklastcommand = tokenclasses::last(wordclass::command),
    tkfirstfunction = tokenclasses::first(wordclass::function),
    tklastfunction = tokenclasses::last(wordclass::function),
    tkfirstproperty = tokenclasses::first(wordclass::property),
    tklastproperty = tokenclasses::last(wordclass::property),
    tkfirstconstant = tokenclasses::first(wordclass::constant),
    tklastconstant = tokenclasses::last(wordclass::constant),
    tkfirstordinal = tokenclasses::first(wordclass::ordinal),
    tklastordinal = tokenclasses::last(wordclass::ordinal),
    tkfirstchunk = tokenclasses::first(wordclass::chunk),
    tklastchunk = tokenclasses::last(wordclass::chunk),
    tkfirstnameform = tokenclasses::first(wordclass::nameform),
    tklastnameform = tokenclasses::last(wordclass::nameform),
    tkfirststructure = tokenclasses::first(wordclass::structure),
    tklaststructure = tokenclasses::last(wordclass::structure),
    tkfirstother = tokenclasses::first(wordclass::other),
    tklastother = tokenclasses::last(wordclass::other),
};

// The word classes that chunk expressions are read by: the chunk words
// ("line", "item", "word", "char") and the ordinals ("first" .. "tenth", "last", "any",
// "middle").
constexpr bool ischunkword(int t) { return t >= tkfirstchunk && t <= tklastchunk; }
constexpr bool isordinal(int t) { return t >= tkfirstordinal && t <= tklastordinal; }
