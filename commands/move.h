// Points, rectangles and point lists written in statements, and the move
// command.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

// Reads a point, h,v: two expressions written in the statement, or one
// operand whose text is evaluated as two expressions separated by a comma in
// the running handler's context (an empty item is 0; what follows the second
// is ignored). The count covers the statement's tokens read. 39 without a
// comma, 13 for an item that is no integer.
[[nodiscard]] SInt16 getloc(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* ph, SInt32* pv);
// Reads a rectangle, left,top,right,bottom, the same way.
[[nodiscard]] SInt16 getrect(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Rect* rect);

// Reads the point list at the tokens: expressions separated by commas whose
// texts, joined by commas, hold an even count of integers, horizontal first.
// 0 with a new block of Points {v, h} in *out (the caller releases it) and
// the tokens used in *count; or 2 (no numbers, an odd count), 39 (a point's
// numbers not separated by a comma), 209 (outside -32768..32767), the
// conversion's or evaluation's error, and no block.
[[nodiscard]] SInt16 getloclist(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Handle* out);

// One step from the running point towards the target of a segment that
// started at start: along the axis of the larger difference by the size of
// step in pixels (at least 1), never past the target, the other coordinate on the line from
// start to target. True when the step reached the target.
bool stepoint(Point start, Point target, SInt32 step, Point* running);
