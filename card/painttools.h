// The paint tools of bitmap graphics.
//
// Each answers 0 when it painted on the card's bitmap, -992 when it made a new
// bitmap graphic for the session (the last entry of the list), -993 when
// nothing was painted, else an error.
#pragma once

#include "platform/mactypes.h"

#include <array>

[[nodiscard]] SInt16 genericbrush(Handle parts, Point where, SInt16 kind);  // 1 brush, 2 spray
[[nodiscard]] SInt16 dobucket(Handle parts, Point where);
[[nodiscard]] SInt16 genericpen(Handle parts, Point where, SInt16 kind);    // 1 eraser, 2 pencil
[[nodiscard]] SInt16 dolasso(Handle parts, Point where);
[[nodiscard]] SInt16 genericline(Handle parts, Point where);
[[nodiscard]] SInt16 genericpoly(Handle parts, Point where);
[[nodiscard]] SInt16 genericrect(Handle parts, Point where, SInt16 kind);   // 1 rectangle, 2 rounded, 3 oval
[[nodiscard]] SInt16 doselect(Handle parts, Point where);
[[nodiscard]] SInt16 dotext(Handle parts, Point where);

// Brush n of the project's brush list (mainglobals.brushlist): 16 rows of
// two bytes, the top bit of each the leftmost pixel; a full square when the
// list holds no such brush.
std::array<UInt8, 32> brushshape(SInt16 n);
