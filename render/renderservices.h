// What the other subsystems ask of the rendering layer: the picture buffer
// and cache, visual effects and the appearance manager.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

struct starfile;

// Empties the picture cache (rendered images may be stale).
void purgepictbuffer();
// Empties the queue of visual effects; with show set brings the current
// window's native controls back.
void cleareffect(SInt16 show);
// Queues a visual effect for the next card change or unlock of the screen
// (at most 10 wait; a request past them is dropped): the effect's name (the
// queue takes the handle), its speed (0 very fast, 2 fast, 4 slow, 6 very
// slow, or ticks) and target (0 black, 1 card, 2 gray, 3 inverse, 4 white).
void pusheffect(Handle name, SInt16 speed, SInt16 target);
// Whether the appearance manager is present.
SInt16 hasAppearanceMgr();
// Frees the least recently used picture-cache entry; 1 when one was freed.
int cleanpicts();
// Frees every unused cached record of the project.
void purgeold(starfile* project);
// Shows the current window's card after a change through the queued visual
// effects: with full, the whole card area (and the scroll bars) is drawn and
// validated, else the region's part.
void draweffect(SInt16 full, RgnHandle region);
