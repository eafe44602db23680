// The printer words without argument: "printer", "printers", the paper
// sizes and the print job's settings.
#pragma once

#include "commands/funzero.h"

#include <string>

SInt16 zeroprinting(const zerocall& call, fred* value);

// The print settings the set command gives: each answers 0 or a status
// (124 or the platform's "not supported" when the setting cannot be made).
SInt16 setpapersize(const std::string& name);
SInt16 setprinter(const std::string& name);
SInt16 setprintcopies(SInt32 copies);
// Orientation by its token (portrait or landscape).
SInt16 setprintorientation(UInt16 token);
// Pages first to last; 0, 0 for every page.
SInt16 setprintrange(SInt32 first, SInt32 last);
