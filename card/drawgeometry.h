// The geometry the authoring tools put between the raw mouse and the shape
// they draw: squaring a dragged rectangle, making a segment horizontal or
// vertical, locking a drag to one axis and keeping proportions while a part
// is resized. Stepping a point along a segment is stepoint (commands/move.h).
//
// Points are (v, h), rectangles (top, left, bottom, right), in the card
// window's coordinates. An axis state belongs to one drag: 0 undecided, 1
// vertical movement only, 2 horizontal only; it starts at 0 and, once set,
// stays for the rest of the drag.
#pragma once

#include "platform/mactypes.h"

enum : SInt16 { axisopen = 0, axisvertical = 1, axishorizontal = 2 };

// The smallest rectangle with both points as corners.
Rect pointsrect(Point a, Point b);

// With shift held (the live key state), squares the rectangle of a drag from
// start to end: the side is the smaller extent, the start corner stays.
void shiftrect(Rect* r, Point start, Point end);
// With shift held or force non-zero, makes the segment from the anchor
// horizontal (when wider than high) or vertical by changing the point.
void shiftpoint(Point anchor, Point* pt, SInt16 force);
// The shift-drag axis lock by the current event's modifiers: the first
// movement of 2 pixels or more with shift decides the axis; below that the
// point snaps back to the anchor.
void constrain(Point anchor, Point* pt, SInt16* axis);
// The resize constraint by the current event's modifiers: shift with command
// keeps the proportions of the rectangle of anchor and ref (the point pulled
// onto its diagonal through the anchor), shift alone the axis lock about ref.
// A reference rectangle without width or height has no proportions: it gets
// the axis lock.
void procon(Point anchor, Point ref, Point* pt, SInt16* axis);

// The same rules on given modifiers, for callers and tests that hold them.
void shiftrectwith(bool shifted, Rect* r, Point start, Point end);
void shiftpointwith(bool shifted, Point anchor, Point* pt, SInt16 force);
void constrainwith(UInt16 modifiers, Point anchor, Point* pt, SInt16* axis);
void proconwith(UInt16 modifiers, Point anchor, Point ref, Point* pt, SInt16* axis);
