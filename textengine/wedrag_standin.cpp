// Stand-in: the engine's drag-and-drop over the platform's drags replaces this file.
#include "platform/standins.h"
#include "textengine/weprivate.h"

// No drag starts: as when the mouse does not move away.
OSErr _WEDrag(Point, UInt16, UInt32, WEReference) {
    VELMORA_STANDIN();
    return 128;
}

// No Trash on the emulated desktop.
Boolean WEDraggedToTrash(UInt32) { return false; }
