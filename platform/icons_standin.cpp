// Stand-in: the icon services of the desktop layer replace these; no icon family is ever registered.
#include "platform/icons.h"

#include "platform/quickdraw.h"

void ReleaseIconRef(IconRef) {}

Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon) {
    return icon && PtInRect(*pt, iconrect);
}
