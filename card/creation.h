// Creation of graphics, buttons and fields by dragging out their shape.
//
// Each answers 0 when it made a part (the last entry of the list), -993 when
// the mouse made nothing, else an error.
#pragma once

#include "platform/mactypes.h"

// Lines: straight (kind 1) or free lines (0).
SInt16 createdrawline(Handle parts, Point where, SInt16 kind);
// Rectangles (kind 1), rounded rectangles (2) and ovals (3).
SInt16 createdrawrect(Handle parts, Point where, SInt16 kind);
SInt16 createdrawpoly(Handle parts, Point where);
SInt16 createdrawarc(Handle parts, Point where);
SInt16 createdrawfree(Handle parts, Point where);
// A button of the kind (1 rectangle ... 30 browser) over the dragged rectangle.
SInt16 createbutrect(Handle parts, Point where, SInt16 kind);
SInt16 createbutpoly(Handle parts, Point where);
// A field of the field tool's number (500-503, or 1 for a rectangle field).
SInt16 createfieldrect(Handle parts, Point where, SInt16 tool);

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): the auto-text of new fields.
void PcreateRTweautotext();
