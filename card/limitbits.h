// The size limit of a new bitmap that the creation and paint tools share.
#pragma once

#include "platform/mactypes.h"

// Shrinks the rectangle spanned from start to end until the bitmap it needs
// fits in limit bytes: width and height become 99/100 of themselves once, and
// again while ((width + 15) / 16) x 2 x height x M exceeds the limit, M being
// 8 with colour plus 1 when the top bit of depth is set (M 0: the first
// reduction alone). The shrinking stops once the rectangle is empty, so no
// limit, not even a negative one, keeps it going. The corner at start stays
// where it is.
void limitbits(Rect* rect, Point start, Point end, SInt32 limit, SInt16 depth, SInt16 colour);
