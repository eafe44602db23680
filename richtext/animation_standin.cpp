// Stand-in: the text-services binding replaces this; no animation is shown.
#include "richtext/conversions.h"

#include "platform/standins.h"

OSErr showanimationeffect(SInt32, SInt32, SInt32) {
    VELMORA_STANDIN();
    return 0;
}
