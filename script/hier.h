// Stand-in: the script cache's level record replaces this; the tokenizer uses only these fields.
#pragma once

#include <cstdint>

struct hier {
    std::int32_t firston;   // atom index of the first "on" handler name, -1 for none
    std::int32_t firstfunc; // atom index of the first "function" handler name, -1 for none
};
