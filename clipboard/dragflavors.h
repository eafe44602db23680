// The drag being tracked or received, as scripts see it.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"

// A new text handle of the drag's flavour types: each item's types as four
// characters joined by commas, items separated by returns; empty for no drag
// or a drag without items. Null only without memory.
Handle ListDragFlavors(DragRef drag);
