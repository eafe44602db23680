// The outline region of a part: the area its style and geometry cover.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

struct objread;
struct spot;

// A new region in *out holding the outline of the part, or null for a style
// without an outline; 0. The caller disposes the region.
[[nodiscard]] SInt16 getrgnfromspot(const spot* part, RgnHandle* out);
// getrgnfromspot of the part the reference designates: 11 (and no region)
// when it designates no part.
[[nodiscard]] SInt16 spotorgn(const objread* ref, RgnHandle* out);

