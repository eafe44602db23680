// What the shell asks of the rendering layer: the picture buffer, the queue
// of visual effects and the appearance manager.
#pragma once

#include "platform/mactypes.h"

// Empties the picture cache (rendered images may be stale).
void purgepictbuffer();
// Empties the queue of visual effects; with show set brings the current
// window's native controls back.
void cleareffect(SInt16 show);
// Whether the appearance manager is present.
SInt16 hasAppearanceMgr();
