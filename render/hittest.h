// Hit testing: whether a point (card coordinates) hits a part, by its style
// and how it is drawn. Callers walk a part list from the topmost part down.
#pragma once

#include "platform/icons.h"
#include "platform/mactypes.h"
#include "storage/records.h"

#include <functional>

// Non-zero when the point hits part index of the list.
int ptinspot(Handle list, SInt16 index, Point pt);
// 1 when the point hits the part, else 0.
int lowinspot(const spot* part, Point pt);
// True when a click at the point passes through a picture graphic.
bool passclickthruspot(const spot* part, Point pt);
// 1 when the point hits the icon family of a button laid out in its rectangle.
int testicnsbtn(Point pt, const spot* part, IconRef icon);
// The index of the topmost part of the list that the point hits, -1 for none.
SInt16 topmostspot(Handle list, Point pt);
// Records the outlines framed by draw into a region and answers whether the
// point lies in it. Works in the current port, or a small one of its own.
bool inrecorded(Point pt, const std::function<void()>& draw);
// Whether the point lies in the region of a part's polygon.
bool inpolygon(const spot& s, Point pt);
// Within the tolerance of an edge between consecutive vertices (no closing edge).
bool nearpolygonedge(const spot& s, Point pt, SInt16 tolerance);
