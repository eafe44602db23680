// Stand-in: the current port's text settings until platform/quickdraw.h replaces them.
#pragma once

#include "platform/mactypes.h"

void TextFont(SInt16 font);
void TextSize(SInt16 size);
void TextFace(SInt16 face);

// The text settings last set, as the current port would hold them.
struct TextSettingsStandin {
    SInt16 font = 0;
    SInt16 size = 0;
    SInt16 face = 0;
};
const TextSettingsStandin& currenttextsettings();
