// Point lists and the move command.
#pragma once

#include "platform/mactypes.h"

struct atom;
struct hier;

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
