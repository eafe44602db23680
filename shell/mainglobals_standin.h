// Stand-in: the global record of shell/mainglobals.h replaces this; it holds
// only the fields that the keyword table and the tokenizer use.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

struct mainglobalsrecord {
    Handle tokenhash;             // the keyword hash, built once at start
    std::uint8_t comdefined[223]; // per command token 2001-2223: 1 once a script has an "on" handler
    std::uint8_t fundefined[203]; // per function token 3001-3203: 1 once a script has a "function" handler
};
extern mainglobalsrecord mainglobals;
