// The scroll bars of scrolling fields and lists: the desktop's scroll bars,
// drawn without a control of their own.
#include "platform/controls.h"
#include "render/controls.h"

void drawclassicscrollbar(const Rect& bounds, SInt32 value, SInt32 maximum, SInt32 viewsize, bool active) {
    if (bounds.right - bounds.left < 4 || bounds.bottom - bounds.top < 4) return;
    velcontrols::drawscrollbar(bounds, value, 0, maximum, viewsize, active);
}
