// What the shell asks of the clipboard layer: the object clipboard, the
// system clipboard's change reference and the drag manager.
#pragma once

#include "platform/mactypes.h"

// Empties the object clipboard and removes a copied card's temporary file.
void killall();
// Closes the paint session, puts away the edited graphic and closes the open
// field; -991 when a handler re-layered parts or left a field open.
SInt16 putdownstuff();
// Takes a picture or text from the system clipboard into the object clipboard.
void readesk();
// Whether the drag manager is available.
int hasDragMgr();
// The system clipboard's reference: it changes whenever the clipboard does.
UInt32 currentscrap();
// Loads the system clipboard's contents into memory.
void loadscrap();

// --- what scripts read of the clipboards and of a drag ------------------------
struct fred;
// The kind of what the clipboards hold: "cards", "objects", "text" or "empty".
SInt16 clipname(fred* value);
// The copied card's reference, "Card ID n of window ID m of " and the
// project's path; empty when no card was copied.
SInt16 cardclip(fred* value);
// The system clipboard's 'TEXT' and 'RTF ' data; empty when absent.
SInt16 cliptext(fred* value);
SInt16 cliprtf(fred* value);
// The types of the system clipboard's flavors separated by commas, their
// number, and the bytes of the n-th (from 1; empty when there is none).
SInt16 clipflavors(fred* value);
SInt32 clipflavorcount();
SInt16 clipflavor(SInt32 n, fred* value);
// The property listing of the n-th part of the object clipboard (from 1;
// empty when there is none).
SInt16 clipobject(SInt32 n, fred* value);
// The data of a flavor of item index (from 1) of the drag under way, as a
// new handle (null for none): raw bytes; for 'MDOX' the long ID of each
// dragged part, one per line; for 'hfs ' the file's full path, or with
// typeform its type and creator joined by a comma.
Handle dragflavordata(SInt16 index, UInt32 flavor, bool typeform);
