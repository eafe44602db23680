// Error numbers that the value, text and variable routines report. Scripts
// see them as script error numbers (the index of their text).
#pragma once

#include <cstdint>

enum : std::int16_t {
    errnullhandle = 1,      // a null handle was given
    errnothandnumber = 9,   // a text handle that is not a number, where a double is needed
    errnotnumber = 12,
    errnotinteger = 13,
    errnotboolean = 15,
    errnovariable = 16,     // no such variable
    errbadname = 18,        // not a valid variable name
    errnomemory = 37,
    errnoclosequote = 58,   // quoted literal without its closing quote
    errreservedname = 97,   // a keyword cannot name a variable
    errnotmacroman = 237,   // text that Mac Roman cannot express
};
