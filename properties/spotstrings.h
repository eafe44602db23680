// The words that name a part's style in scripts.
#pragma once

#include "platform/mactypes.h"

#include <string>

// The style word of a part style number (100-108 graphics, 200-230 buttons,
// 300-303 fields); empty for an unknown number.
std::string spotstylestring(UInt16 style);
