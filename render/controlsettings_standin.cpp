// Stand-in: the list fields of the rendering code replace this file; a list's selection style reads as its first code (0).
#include "platform/standins.h"
#include "render/controlsettings.h"
#include "render/spot.h"

UInt16 getListStyle(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
