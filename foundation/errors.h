// Error numbers that the value, text and variable routines report. Scripts
// see them as script error numbers (the index of their text).
#pragma once

#include <cstdint>

constexpr std::int16_t errnullhandle = 1; // a null handle was given
// A text handle that is not a number, where a double is needed.
constexpr std::int16_t errnothandnumber = 9;
constexpr std::int16_t errnotnumber = 12;
constexpr std::int16_t errnotinteger = 13;
constexpr std::int16_t errnotboolean = 15;
constexpr std::int16_t errnovariable = 16; // no such variable
constexpr std::int16_t errbadname = 18;    // not a valid variable name
constexpr std::int16_t errnomemory = 37;
constexpr std::int16_t errnoclosequote = 58; // quoted literal without its closing quote
constexpr std::int16_t errreservedname = 97; // a keyword cannot name a variable
constexpr std::int16_t errnotmacroman = 237; // text that Mac Roman cannot express
