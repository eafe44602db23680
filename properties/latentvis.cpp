// The latent visibility of windows: whether a palette hidden while the
// player is in the background is shown again when it comes back.
#include "properties/windowprops.h"

namespace {

constexpr PropertyCreator creator = FOUR_CHAR_CODE("ZIZi");
constexpr PropertyTag tag = FOUR_CHAR_CODE("LVis");

bool valid(WindowRef window) { return window && IsValidWindowPtr(window); }

} // namespace

void setwindowlatentvis(WindowRef window, SInt16 visible) {
    if (!valid(window)) return;
    SetWindowProperty(window, creator, tag, sizeof visible, &visible);
}

SInt16 getwindowlatentvis(WindowRef window) {
    if (!valid(window)) return 0;
    SInt16 visible = 0;
    ByteCount size = 0;
    if (GetWindowProperty(window, creator, tag, sizeof visible, &size, &visible) != noErr || size != sizeof visible)
        return 0;
    return visible;
}

void clearwindowlatentvis(WindowRef window) {
    if (valid(window)) RemoveWindowProperty(window, creator, tag);
}
