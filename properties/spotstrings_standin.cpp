// Stand-in: the property code's table of style words replaces this; it answers the style number as text.
#include "platform/standins.h"
#include "properties/spotstrings.h"

std::string spotstylestring(UInt16 style) {
    VELMORA_STANDIN();
    return std::to_string(style);
}
