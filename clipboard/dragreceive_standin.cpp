// Stand-in: the drop receivers of text, rich text and pictures and the browse-tool tracking step replace these; no drop is taken, no target is found and nothing is deselected.
#include "clipboard/dragreceive.h"

#include "platform/standins.h"

void TrackDragInBrowseWd(WindowRef, DragRef, DragAttributes, FlavorType) { VELMORA_STANDIN(); }
bool ReceiveTextDropInBrowseWd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
bool ReceivePictDropInBrowseWd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
bool receiverichtextinbrowsewd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
bool receiveitemsinpointerwd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
void deselectparts(const windloc&) { VELMORA_STANDIN(); }
bool dragspoticon(const spot&) { VELMORA_STANDIN(); return false; }
