// The system's animation effects: the poof of an item that vanishes, a small
// cloud that puffs out and fades over everything on the screen. It runs on its
// own, one frame at a time from the timers that the event layer fires, while
// the program goes on.
#pragma once

#include "platform/mactypes.h"

// The effects: the default for a vanishing item and the poof are one cloud;
// other numbers show nothing.
enum : UInt32 { kAnimationEffectDisappearingItemDefault = 0, kAnimationEffectPoof = 10 };

// Shows the effect centred on a point of the screen given bottom-up (the
// distance from the screen's bottom edge) in a box of the size (0 by 0: the
// default size, 64 by 64). A poof that is still showing gives way to the new
// one. Nothing waits: the frames follow from the event layer's timers.
void NSShowAnimationEffect(UInt32 effect, SInt32 centerh, SInt32 centerv, SInt32 width, SInt32 height);

namespace velanimation {

// The frames of a poof and the ticks each one shows.
constexpr int poofframes = 5;
constexpr int poofticks = 3;
// The colour of a pixel of frame (0 to poofframes - 1) of a poof in a box of
// the size, at (h, v) from its top-left corner: 0xAARRGGBB, its alpha the
// cloud's cover (0 outside the cloud).
UInt32 poofpixel(int frame, int h, int v, int width, int height);
// The frame showing now, -1 when no effect shows (tests).
int showingframe();
// The global (top-down) box of the effect showing (tests).
Rect showingbox();

} // namespace velanimation
