// Setting the current port's text font, face and size in one call, for the
// text engine's measuring, which sets all three at every style run.
#pragma once

#include "platform/mactypes.h"

// As TextFont, TextFace and TextSize one after another.
void TextFontFaceSize(SInt16 font, SInt16 face, SInt16 size);
