// The backdrop window behind all others.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/eventhandlers.h"

struct hier;

// The backdrop's click-activation handler: answers 0, so that a click on
// the backdrop never brings it forward. External code reaches it through
// callback slot 286.
[[nodiscard]] OSStatus dontActivateProc(EventHandlerCallRef call, EventRef event, void* data);
// The backdrop's content drawing: its colour, pattern or theme brush. 0.
[[nodiscard]] OSStatus drawbackdrop(EventHandlerCallRef call, EventRef event, void* data);
// The backdrop's clean-up: removes its record; answers that the event was
// not handled, so that the platform's own handling goes on.
[[nodiscard]] OSStatus disposebackdrop(EventHandlerCallRef call, EventRef event, void* data);

namespace props {
// set the backDrop to ...: the atoms start at the value's first word.
[[nodiscard]] SInt16 setbackdrop(hier* h, atom* tokens, const UInt8* text, Handle vars);
// the backDrop: "none", or the keyword of the clause that built it.
[[nodiscard]] SInt16 backdropvalue(fred* value);
// set the opacity of the backDrop to n: n clamped to 0-100 is the opacity of
// the backdrop window, the one up now and those made later.
void setbackdropopacity(SInt32 percent);
} // namespace props
