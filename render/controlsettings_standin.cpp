// Stand-in: the native control settings of the rendering code replace this file; every setting reads as its first code (0) except the scroll bar size, read from the part's drawing settings.
#include "platform/standins.h"
#include "render/controlsettings.h"
#include "render/spot.h"

SInt16 getBevelStyle(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getBevelBtnBehavior(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getBevelButtonOffsetContent(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getOrientation(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getTabOrArrowOrBtnSize(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getContentType(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 getScrollBarSize(const spot* part) {
    VELMORA_STANDIN();
    return spotbyte(*part, spotfield::barsize);
}
UInt16 getListStyle(const spot*) {
    VELMORA_STANDIN();
    return 0;
}
