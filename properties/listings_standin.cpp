// Stand-in: the listings of parts, cards, backgrounds, windows, menus and projects answer 43 until their code replaces this file; menu items are listed.
#include "foundation/errors.h"
#include "platform/standins.h"
#include "properties/listings.h"

SInt16 GetSpotProps(const objread*, fred*) {
    VELMORA_STANDIN();
    return errnoproperty;
}

SInt16 recordprops(const objread*, fred*) {
    VELMORA_STANDIN();
    return errnoproperty;
}
