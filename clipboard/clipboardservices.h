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
// Whether the drag manager is available (clipboard/dragstate.h).
int hasDragMgr();
// The system clipboard's reference: it changes whenever the clipboard does.
UInt32 currentscrap();
// Loads the system clipboard's contents into memory.
void loadscrap();

// Procedures handed to the platform through the callback table.
// Not built yet (stand-ins): the Services menu handlers.
void PcopyRThandlegetservicetypesproc();
void PcopyRThandleservicecopyproc();
void PcopyRThandleservicepasteproc();
