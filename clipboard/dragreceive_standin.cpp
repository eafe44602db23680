// Stand-in: the drop receivers of text and rich text and the browse-tool tracking step replace these; no drop is taken and no target is found.
#include "clipboard/dragreceive.h"

#include "platform/standins.h"

void TrackDragInBrowseWd(WindowRef, DragRef, DragAttributes, FlavorType) { VELMORA_STANDIN(); }
bool ReceiveTextDropInBrowseWd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
bool receiverichtextinbrowsewd(WindowRef, DragRef) { VELMORA_STANDIN(); return false; }
