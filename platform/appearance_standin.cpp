// Stand-in: the appearance module of the desktop layer replaces this file.
#include "platform/appearance_standin.h"

OSStatus DrawThemeBackgroundRect(const Rect* bounds, UInt32, UInt32 state) {
    RGBColor saved;
    GetForeColor(&saved);
    const UInt16 level = state == kThemeStateActive ? 0xE0E0 : 0xD0D0;
    const RGBColor grey{level, level, level};
    RGBForeColor(&grey);
    PaintRect(bounds);
    RGBForeColor(&saved);
    return noErr;
}
