// Stand-in: keeps the text font, size and face of one port until the graphics ports of platform/quickdraw replace it.
#include "platform/quickdraw_text_standin.h"

namespace {
TextSettingsStandin settings;
}

void TextFont(SInt16 font) { settings.font = font; }
void TextSize(SInt16 size) { settings.size = size; }
void TextFace(SInt16 face) { settings.face = face; }
const TextSettingsStandin& currenttextsettings() { return settings; }
