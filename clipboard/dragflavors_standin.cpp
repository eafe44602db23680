// Stand-in: the drag flavours of scripts replace this file; until the desktop layer tracks drags there is never an item to list, so the list is empty.
#include "clipboard/dragflavors.h"
#include "platform/memory.h"
#include "platform/standins.h"

Handle ListDragFlavors(DragRef) {
    VELMORA_STANDIN();
    return NewHandle(0);
}
