// The drag tracking and receiving handlers of every card window, the
// "mouseDrop" protocol they hold a drop to, and the drag send procedures.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

#include <functional>

// The application-wide tracking handler (answers 0) and receive handler
// (0 when the drop was taken, -1857 to send the drag back).
[[nodiscard]] OSErr MyDefaultTrackingHandler(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag);
[[nodiscard]] OSErr MyDefaultReceiveHandler(WindowRef window, void* refcon, DragRef drag);

// The outcome of a "mouseDrop" message by its send status and the result
// scripts left: perform the built-in action, count the drop as taken
// without it, or refuse it (a script error among the refusals).
enum class dropverdict { perform, taken, refused, scripterror };
dropverdict readverdict(OSErr status, Handle result);
// Asks the target's script about a drop: empties the result, sends
// "mouseDrop" (by the send given) and reads the verdict. A script error is
// reported once, by this call, when report is set, and not at all otherwise
// (image and picture files dropped into fields); the send reports none of
// its own, also when it is the outermost one (a drop from another program).
dropverdict askdrop(const std::function<OSErr()>& send, bool report = true);
// As scripts see a favourite-flavour drop, which has no built-in action:
// taken or refused.
bool favoritetaken(dropverdict verdict);

// The drag kinds of one item, for the browse tools: 'TEXT', 'PICT', 'RTF ',
// or 0 when none is recognised. insideplayer: the drag began in the player
// (its rich text then counts as text); tool605: pictures are not taken.
FlavorType classifydragitem(DragRef drag, DragItemRef item, bool insideplayer, bool controlkey, bool tool605);

// The type of a dropped file: its own, or for none, '????' and 'HTML' the
// one its extension gives ('RTF ' for a web archive); isfolder tells a
// folder.
OSType droppedfiletype(const HFSFlavor& file, bool* isfolder);
// The kind of a dropped file by its type: 'RTF ', 'TEXT', 'PICT' (a picture
// file, or an image the graphics importers read) or 0.
FlavorType filekind(const HFSFlavor& file, bool controlkey, bool tool605);
// The item's 'hfs ' flavour; false when it has none or it is too short.
bool readfileflavor(DragRef drag, DragItemRef item, HFSFlavor* file);

// The send procedure of object drags (refcon: the dragged reference): the
// 'MDOX' reference, and the promised 'PICT', 'TEXT' and 'styl'; a flavour
// that cannot be made gets no data, another type answers -1852.
[[nodiscard]] OSErr MySendSpotDataProc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
