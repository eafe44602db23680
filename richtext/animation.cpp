// The system's animation effects, drawn by the text-services plug-in: it
// calls the program's poof routine when the program exports one, and draws
// nothing otherwise.
#include "commands/textbinding.h"
#include "richtext/conversions.h"

OSErr showanimationeffect(SInt32 effect, SInt32 point, SInt32 size) {
    if (InitCocoaBundles()) return 0;  // no text services: nothing is shown
    if (auto show = GLUEFN(ShowAnimationEffect)) show(effect, point, size);
    return 0;
}
