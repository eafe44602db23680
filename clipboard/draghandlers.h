// The drag tracking and receiving handlers of every card window, the
// "mouseDrop" protocol they hold a drop to, and the drag send procedures.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

// The application-wide tracking handler (answers 0) and receive handler
// (0 when the drop was taken, -1857 to send the drag back).
OSErr MyDefaultTrackingHandler(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag);
OSErr MyDefaultReceiveHandler(WindowRef window, void* refcon, DragRef drag);

// The outcome of a "mouseDrop" message by its send status and the result
// scripts left: perform the built-in action, count the drop as taken
// without it, or refuse it (a script error among the refusals).
enum class dropverdict { perform, taken, refused, scripterror };
dropverdict readverdict(OSErr status, Handle result);
// As scripts see a favourite-flavour drop, which has no built-in action:
// taken or refused.
bool favoritetaken(dropverdict verdict);

// The drag kinds of one item, for the browse tools: 'TEXT', 'PICT', 'RTF ',
// or 0 when none is recognised. insideplayer: the drag began in the player
// (its rich text then counts as text); tool605: pictures are not taken.
FlavorType classifydragitem(DragRef drag, DragItemRef item, bool insideplayer, bool controlkey, bool tool605);

// Not built yet (stand-ins): the send procedures of text and object drags.
void MySendSpotDataProc();
