// Stand-in: the card display's hit test of the mouse replaces this; it answers the empty text for every selector.
#include "card/mousechunk.h"
#include "platform/standins.h"

SInt16 mousechunk(SInt16, fred* value) {
    VELMORA_STANDIN();
    return textonewfred("", value);
}
