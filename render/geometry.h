// Where parts draw: their drawn bounds (the rectangle grown by shadows, pens
// that hang outside, focus rings and native control frames), the union of a
// list's bounds, arcs on ellipses, and moving or resizing a part together
// with its shape data.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Whether a part's contents hold a polygon with at least one point.
bool haspolygon(const spot& part);
// The drawn bounds of one part; an empty rectangle for no part.
void lowcalc(const spot* part, Rect* bounds);
// lowcalc of part index of the list; an empty rectangle for no list or no such part.
void calcspot(Handle list, SInt16 index, Rect* bounds);
enum : SInt16 { boundsunselected = 0, boundsselected = 1, boundsall = 2 };
// The union of the drawn bounds of the parts the mode chooses; the inverted
// rectangle (32767, 32767, -32768, -32768) when none is chosen.
void calcbounds(Handle list, Rect* bounds, SInt16 mode);
// Marks the part for redraw in the window of the current port.
void invalspot(Handle list, SInt16 index);
// The point of the ellipse inscribed in the oval at the angle (degrees
// clockwise from 12 o'clock).
void arcpoint(const Rect* oval, SInt16 angle, Point* pt);
// The bounding rectangle of a wedge of the oval.
void arcbounds(const Rect* oval, SInt16 start, SInt16 arc, Rect* bounds);
// Moves or resizes part index to the rectangle, with its shape data; scale 1
// scales a bitmap's pixels, 0 keeps them in place.
void mapspot(Handle list, SInt16 index, const Rect* newrect, SInt16 scale);

// The colour table of off-screen images of the current card: the
// background's while it is edited (or when the card has none), else the card's.
Handle offscreenclut();
// Whether invisible parts are shown in the current window, or in the
// window of the record wind.
bool showinvisibles();
bool showinvisibles(Handle wind);
// Whether the part is drawn and hit now: visible, or invisible parts shown.
bool spotshown(const spot& part);
