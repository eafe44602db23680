// Stand-in: the icon lookups and icon services replace this file.

#include "platform/quickdraw.h"

#include "render/icons.h"
#include <cstring>

int geticon(UInt32, UInt8 icon[128]) {
    std::memset(icon, 0, 128);
    return 0;
}

int geticns(UInt32, IconRef* icon) {
    *icon = 0;
    return 0;
}

int iconfamilyref(Handle, IconRef* icon) {
    *icon = 0;
    return 0;
}

SInt16 iconfamilysize(IconRef) { return 32; }
