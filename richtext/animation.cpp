// The system's animation effects, drawn by the text-services plug-in: it
// calls the program's poof routine, vlshowpoof, which it finds by name.
#include "commands/textbinding.h"
#include "platform/animationeffect.h"
#include "richtext/conversions.h"

// The poof routine of the program: the effect centred on a point of the
// screen counted from its bottom edge, in a box of the size (0 by 0: the
// default size).
extern "C" __attribute__((visibility("default"))) void vlshowpoof(int32_t effect, int32_t h, int32_t v,
                                                                   int32_t width, int32_t height) {
    NSShowAnimationEffect(UInt32(effect), h, v, width, height);
}

OSErr showanimationeffect(SInt32 effect, SInt32 point, SInt32 size) {
    if (InitCocoaBundles()) return 0;  // no text services: nothing is shown
    if (auto show = GLUEFN(ShowAnimationEffect)) show(effect, point, size);
    return 0;
}
