// The screen's effects: one layer composed over the windows, the menus and
// the outlines and drag images of tracking loops, under the cursor. The
// animation effects (platform/animationeffect.h) show there.
#pragma once

#include "platform/screen.h"

namespace velscreen {

// The layer shown as the effect (null: none); what it covers, before and
// after, is repainted at the next update.
void seteffect(const Layer* layer);

} // namespace velscreen
