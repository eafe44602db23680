// The printer words without argument: "printer", "printers", the paper
// sizes and the print job's settings.
#pragma once

#include "commands/funzero.h"

SInt16 zeroprinting(const zerocall& call, fred* value);
