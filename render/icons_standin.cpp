// Stand-in: the icon lookups of the rendering subsystem replace this file; no project icon is found
// yet and icon families never give a reference.

#include "platform/quickdraw.h"

#include "platform/standins.h"
#include "render/icons.h"
#include <cstring>

int geticon(UInt32, UInt8 icon[128]) {
    VELMORA_STANDIN();
    std::memset(icon, 0, 128);
    return 0;
}

int geticns(UInt32, IconRef* icon) {
    VELMORA_STANDIN();
    *icon = 0;
    return 0;
}

int iconfamilyref(Handle, IconRef* icon) {
    VELMORA_STANDIN();
    *icon = 0;
    return 0;
}

SInt16 iconfamilysize(IconRef) { VELMORA_STANDIN(); return 32; }
