// Rectangle, point and polygon arithmetic shared by drawing, tools,
// properties and printing.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "state/werec.h"

// Moves the rectangle so that its centre is at (h, v), keeping its size
// (halves by arithmetic shift).
void loctorect(SInt16 h, SInt16 v, Rect* r);
Boolean EqualLongRect(const LongRect* a, const LongRect* b);
// Scales the rectangle about its centre by the factor: each side moves
// inward by half the change of its width or height, and every new side is
// truncated toward zero.
void scalerect(Rect* r, double factor);
// A new polygon: every vertex turned about the centre of the bounding
// rectangle by the degrees; null when memory is short.
PolyHandle rotatepoly(PolyHandle poly, SInt16 degrees);
// A new region enclosed by the polygon's outline (in the current port).
RgnHandle polytorgn(PolyHandle poly);
// Scales width and height by one factor so that they fit inside the box
// (fit set) or cover it (fit clear).
void MyProportionallyScale(SInt32* width, SInt32* height, SInt32 boxwidth, SInt32 boxheight, Boolean fit);
// Gives the rectangle the width and height at its top-left, worked out in
// 32 bits: an edge past the largest coordinate stops there, so that limits
// taken afterwards cut it as they would the wider rectangle, never a
// wrapped one.
void setrectsize(Rect* r, SInt32 width, SInt32 height);
// Centres inner in outer on each axis where outer is larger.
void MyCenterRectInRect(Rect* inner, const Rect* outer);
// Moves the rectangle, keeping its size, into the bounds: right when its
// left lies left of theirs, then down past their top, then left past their
// right, then up past their bottom, so that one larger than the bounds ends
// on their right and bottom edges. Exported to external code.
void clampRect(Rect* rect, const Rect* bounds);
