// Stand-in: the drop receivers of pictures and of the pointer tools replace these; no drop is taken, no icon is found and nothing is deselected.
#include "clipboard/dragreceive.h"

#include "platform/standins.h"

bool ReceivePictDropInBrowseWd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
bool receiveitemsinpointerwd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
void deselectparts(const windloc&) { VELMORA_STANDIN(); }
bool dragspoticon(const spot&) { VELMORA_STANDIN(); return false; }
