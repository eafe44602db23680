// Stand-in: the drag layer's flavor access replaces this; no dragged item carries a file yet.
#include "files/filetypes.h"

OSErr translatehfsproc(DragRef, UInt32, FourCharCode, Handle) { return -1852; }
