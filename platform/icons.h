// Icon services of the desktop layer: icon references to registered icon
// families, their release and hit testing.
#pragma once

#include "platform/mactypes.h"

// A registered icon family, named by a 32-bit id (0 = none).
using IconRef = UInt32;

// Releases a reference to an icon family.
void ReleaseIconRef(IconRef icon);
// Whether the point falls on the icon's image laid out in the rectangle.
Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon);
