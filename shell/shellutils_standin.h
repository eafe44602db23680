// Stand-in: the shell utilities replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// 1 when p is within slop pixels of the segment from a to b.
int ptinline(Point a, Point b, Point p, SInt16 slop);
// Black foreground, white background.
void restcolor();
