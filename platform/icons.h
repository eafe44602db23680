// Icon services of the desktop layer.
// Stand-in: only the icon reference type; the icons module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

// A registered icon family, named by a 32-bit id (0 = none).
using IconRef = UInt32;

// Releases a reference to an icon family.
void ReleaseIconRef(IconRef icon);
// Whether the point falls on the icon's image laid out in the rectangle.
Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon);
