// Stand-in: the icon services of the desktop layer replace these; no icon family is ever
// registered.
#include "platform/icons.h"

#include "platform/quickdraw.h"
#include "platform/standins.h"

void ReleaseIconRef(IconRef) {
    VELMORA_STANDIN();
}

Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon) {
    VELMORA_STANDIN();
    return icon && PtInRect(*pt, iconrect);
}
