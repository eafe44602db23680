// What the card clipboard remembers of the copied card (inside the clipboard
// layer only).
#pragma once

#include "platform/mactypes.h"

#include <string>

namespace cardclipstate {
extern bool clipped;       // a card is in the file
extern SInt32 carduser;    // ID number of the copied card
extern SInt32 winduser;    // ID number of its window
extern std::string project;  // the source project's reference text
std::string filepath();
} // namespace cardclipstate
