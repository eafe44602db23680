// The callback table's procedures of the clipboard and command layers.
#include "shell/callbackslots.h"

#include "clipboard/clipboardservices.h"
#include "clipboard/draghandlers.h"
#include "clipboard/gather.h"
#include "clipboard/textdrag.h"
#include "commands/findtext.h"
#include "commands/group.h"
#include "commands/userprops.h"

// Fills fixed positions of a callback table with the addresses of clipboard, drag, find, group and
// property procedures, so that code holding only a slot number can reach them. The caller owns the
// table, which must have room for at least 358 entries: 357 is the highest index written, and
// nothing here checks the size or a null pointer. Positions not named here keep what they held.
void clientcallbackslots(ProcPtr* table) {
    // The cast to ProcPtr drops the signature, so a call through a slot must first cast back to
    // the procedure's exact type.
    table[19] = reinterpret_cast<ProcPtr>(PscrapRTgathertext);
    table[20] = reinterpret_cast<ProcPtr>(PscrapRTgatherline);
    table[21] = reinterpret_cast<ProcPtr>(PscrapRTgatherect);
    table[22] = reinterpret_cast<ProcPtr>(PscrapRTgatheround);
    table[23] = reinterpret_cast<ProcPtr>(PscrapRTgatheroval);
    table[24] = reinterpret_cast<ProcPtr>(PscrapRTgatherarc);
    table[25] = reinterpret_cast<ProcPtr>(PscrapRTgatherpoly);
    table[26] = reinterpret_cast<ProcPtr>(PscrapRTgathergn);
    table[27] = reinterpret_cast<ProcPtr>(PscrapRTgatherbits);
    table[28] = reinterpret_cast<ProcPtr>(PscrapRTgathercom);
    table[29] = reinterpret_cast<ProcPtr>(PscrapRTgrabits);
    table[34] = reinterpret_cast<ProcPtr>(PfindRTmyhook);
    table[121] = reinterpret_cast<ProcPtr>(pictospot);
    table[235] = reinterpret_cast<ProcPtr>(lowdefine);
    table[252] = reinterpret_cast<ProcPtr>(comodproperty);
    table[253] = reinterpret_cast<ProcPtr>(setgroup);
    table[254] = reinterpret_cast<ProcPtr>(setungroup);
    table[309] = reinterpret_cast<ProcPtr>(MyDefaultTrackingHandler);
    table[310] = reinterpret_cast<ProcPtr>(MyDefaultReceiveHandler);
    table[311] = reinterpret_cast<ProcPtr>(MySendTextDataProc);
    table[312] = reinterpret_cast<ProcPtr>(MySendSpotDataProc);
    table[355] = reinterpret_cast<ProcPtr>(PcopyRThandlegetservicetypesproc);
    table[356] = reinterpret_cast<ProcPtr>(PcopyRThandleservicecopyproc);
    table[357] = reinterpret_cast<ProcPtr>(PcopyRThandleservicepasteproc);
}
