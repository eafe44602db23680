// What the shell asks of the clipboard layer: the object clipboard, the
// system clipboard's change reference and the drag manager.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/scrap.h"

#include <vector>

// Empties the object clipboard and removes a copied card's temporary file.
void killall();
// Closes the paint session, puts away the edited graphic and closes the open
// field; -991 when a handler re-layered parts or left a field open.
[[nodiscard]] SInt16 putdownstuff();
// Takes a picture or text from the system clipboard into the object clipboard.
void readesk();
// Whether the drag manager is available (clipboard/dragstate.h).
int hasDragMgr();
// The system clipboard's reference: it changes whenever the clipboard does.
UInt32 currentscrap();
// Loads the system clipboard's contents into memory.
void loadscrap();

// Procedures handed to the platform through the callback table.
// The Services menu handlers (callback slots 355 to 357): the types offered
// to a service and taken back ('svsd' and 'svpt', arrays of four-character
// strings), the selection copied to the event's scrap ('scrp'), and what a
// service gives back pasted. Linux has no Services menu: nothing sends them
// these events.
[[nodiscard]] OSStatus PcopyRThandlegetservicetypesproc(EventHandlerCallRef call, EventRef event, void* data);
[[nodiscard]] OSStatus PcopyRThandleservicecopyproc(EventHandlerCallRef call, EventRef event, void* data);
[[nodiscard]] OSStatus PcopyRThandleservicepasteproc(EventHandlerCallRef call, EventRef event, void* data);

// The types the selection can give a service and those it can take back,
// for the current tool and editing state.
struct servicestate {
    SInt16 tool = 100;
    bool graphicedited = false;  // a text graphic is being edited
    bool fieldopen = false;
    bool messageshown = false;
    bool textselected = false;   // a non-empty selection in one of those
};
void servicetypes(const servicestate& state, std::vector<OSType>* copytypes, std::vector<OSType>* pastetypes);
// Pastes a 'PICT', else a 'TIFF', of the scrap into the open field or as a new
// picture graphic of the card: done becomes 1 when pasted. 0 when it acted,
// 1 without a picture, or the error of converting the TIFF.
[[nodiscard]] SInt16 servicespictpaste(ScrapRef scrap, SInt16* done);
// A TIFF image as a new picture: 0, 182 (no importer) or 190.
[[nodiscard]] SInt16 tifftopict(Handle data, PicHandle* picture);
