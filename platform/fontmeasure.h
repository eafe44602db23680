// Strikes for measuring text, without taking a share of them.
#pragma once

#include "platform/fonts.h"

namespace fonts {

// The strike of a family at a size and face, as strike() gives it. The
// reference holds until the next strike is asked for; the last few asked for
// are kept, so measures that alternate between styles find each at once.
const Strike& measuringstrike(SInt16 font, SInt16 size, SInt16 face);
// The same for the current port's text font, size and face.
const Strike& portmeasuringstrike();

} // namespace fonts
