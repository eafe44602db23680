// Error and result numbers by name, from the table of errors
// (foundation/errors.def): errnomemory is 37, the script error "Out of
// memory."; resultnofolder is the item of its text in the result texts.
#pragma once

#include <cstdint>

// The string lists of the texts.
constexpr std::int16_t errortexts = 1002;
constexpr std::int16_t resulttexts = 1007;

#define ERROR(name, number, text) constexpr std::int16_t err##name = number;
#define ALIAS(name, number) constexpr std::int16_t err##name = number;
#define RESULT(name, text) constexpr std::int16_t result##name = text;
#include "foundation/errors.def"
#undef ERROR
#undef ALIAS
#undef RESULT

// The numbers that ALIAS rows name a second time.
inline constexpr std::int16_t aliasnumbers[] = {
#define ERROR(name, number, text)
#define ALIAS(name, number) number,
#define RESULT(name, text)
#include "foundation/errors.def"
#undef ERROR
#undef ALIAS
#undef RESULT
};

// One row of the table: the number and the item of its text.
struct errorrow {
    std::int16_t number;
    std::int16_t text;
};
inline constexpr errorrow errorrows[] = {
#define ERROR(name, number, text) {number, text},
#define ALIAS(name, number)
#define RESULT(name, text)
#include "foundation/errors.def"
#undef ERROR
#undef ALIAS
#undef RESULT
};
inline constexpr std::int16_t resultrows[] = {
#define ERROR(name, number, text)
#define ALIAS(name, number)
#define RESULT(name, text) text,
#include "foundation/errors.def"
#undef ERROR
#undef ALIAS
#undef RESULT
};
