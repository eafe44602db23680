// Regions held in RgnHandles (a 16-bit size, the bounding box, then the band
// data) seen as span lists, for the managers that do region arithmetic of
// their own (windows, menus) besides QuickDraw itself.
#pragma once

#include "platform/quickdraw/region.h"

namespace qd {

Region getregion(RgnHandle h);  // empty for a null or damaged handle
void setregion(RgnHandle h, const Region& r);
RgnHandle newregion(const Region& r);
Rect regionbounds(RgnHandle h);

} // namespace qd
