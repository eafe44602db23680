// The print settings of the set command, handed to printing.
#pragma once

#include "platform/mactypes.h"

#include <string>

// paperSize and printer take the text; printCopies the number a;
// printOrientation the token a (portrait or landscape); printRange pages a
// to b (0, 0 every page). A setting the platform cannot make answers 0
// with "not supported" in the result; any other failure its status.
SInt16 applyprintsetting(UInt16 word, const std::string& text, SInt32 a, SInt32 b);
