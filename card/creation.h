// Creation of graphics, buttons and fields by dragging out their shape.
//
// Each answers 0 when it made a part (the last entry of the list), -993 when
// the mouse made nothing, else an error.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "storage/records.h"

// Lines: straight (kind 1) or free lines (0).
[[nodiscard]] SInt16 createdrawline(Handle parts, Point where, SInt16 kind);
// Rectangles (kind 1), rounded rectangles (2) and ovals (3).
[[nodiscard]] SInt16 createdrawrect(Handle parts, Point where, SInt16 kind);
[[nodiscard]] SInt16 createdrawpoly(Handle parts, Point where);
[[nodiscard]] SInt16 createdrawarc(Handle parts, Point where);
[[nodiscard]] SInt16 createdrawfree(Handle parts, Point where);
// A button of the kind (1 rectangle ... 30 browser) over the dragged rectangle.
[[nodiscard]] SInt16 createbutrect(Handle parts, Point where, SInt16 kind);
[[nodiscard]] SInt16 createbutpoly(Handle parts, Point where);
// A field of the field tool's number (500-503, or 1 for a rectangle field).
[[nodiscard]] SInt16 createfieldrect(Handle parts, Point where, SInt16 tool);

// Appends the record at the top of the list (index = the former count) and
// draws it: native-control styles get their value defaults, a part inside a
// visible container control is marked as held. 0 when made; -993 when the
// record's rectangle is empty both ways (the part is removed again), or when
// the list could not grow (nothing appended, the record's handles freed).
[[nodiscard]] SInt16 lastcreate(Handle parts, spot* record);

// A new graphic of the style over the rectangle with the current drawing
// settings (colours, patterns of the pattern list, pen size), selected, with
// a new ID of the list.
spot newgraphicrecord(Handle parts, UInt16 style, const Rect& r);

// Polygons placed by clicks from the first point: a press near the first
// point closes the outline, a double click ends it (closing it when close is
// set). The polygon, or none when its bounds have no width or no height.
PolyHandle linepoly(Point first, SInt16 close);

// The auto-text procedure of new fields (callback slot 181): answers 1.
SInt16 PcreateRTweautotext();
