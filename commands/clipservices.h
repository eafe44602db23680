// What the clipboard and drag functions read of the clipboard layer: the
// object clipboard, the system clipboard's flavors and the drag under way.
// Texts come back as new handles that the caller disposes (null for none).
#pragma once

#include "platform/mactypes.h"

// The kind of what the clipboards hold: "cards", "objects", "text" or "empty".
const char* clipname();
// The copied card's reference, "Card ID n of window ID m of " and the
// project's path; null when no card was copied.
Handle cardclip();
// The system clipboard's 'TEXT' and 'RTF ' data.
Handle cliptext();
Handle cliprtf();
// The types of the system clipboard's flavors separated by commas, their
// number, and the bytes of the n-th (from 1) as the clipboard holds them
// (the styled-text flavors big-endian, as they are exchanged).
Handle clipflavors();
SInt32 clipflavorcount();
Handle clipflavor(SInt32 n);
// The property listing of the n-th part of the object clipboard (from 1).
Handle clipobject(SInt32 n);
// The data of a flavor of item index (from 1) of the drag under way: raw
// bytes; for 'MDOX' the long ID of each dragged part, one per line; for
// 'hfs ' the file's full path, or with typeform its type and creator joined
// by a comma. Null (an empty answer) when there is none: no drag under way,
// no such item or flavour, empty data, or a failure of the Drag Manager.
Handle dragflavordata(SInt16 index, UInt32 flavor, bool typeform);

struct EventRecord;
struct objread;
// Start a drag-and-drop out of the card window at the event's location
// (global): of the part the reference names, or of every selected part of
// the reference's part list that allows dragging. 1 when the drop was
// taken; 0 when it was refused, or no drag began (a part that does not
// allow dragging, or the button released before the pointer moved).
int PickSpot(const EventRecord* event, const objread* ref);
int PickSelectedSpots(const EventRecord* event, const objread* ref);
