// The drag being tracked or received, as scripts see it.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

// A new text handle of the drag's flavour types: each item's types as four
// characters joined by commas, items separated by returns; empty for no drag
// or a drag without items. Null only without memory.
Handle ListDragFlavors(DragRef drag);
// A new handle of the data of one flavour of item index (from 1) of the
// drag, with its failures as texts a caller can show (a script's dragData
// answers empty for them, commands/clipservices.h): "DragReference is
// empty!" for no drag, "Error n" when
// the Drag Manager fails (-1852 for a flavour the item lacks), empty for an
// item that does not exist or an empty flavour. 'MDOX' gives the long name
// of the dragged part, or one line of each selected draggable part; 'hfs '
// gives the file's full path, or with typeform its type and creator joined
// by a comma (a zero code as nothing). Other flavours come as their bytes.
Handle GetDragData(DragRef drag, SInt16 index, FlavorType flavor, bool typeform);
