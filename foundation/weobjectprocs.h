// The measures and handler procedures of objects embedded in styled text:
// the types a handler is written against and the callback table names.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

#pragma pack(push, 2)
// An object's measures: what a new handler may set.
struct WEObjectPlacement {
    SInt16 height;
    SInt16 width;
    SInt16 baseline;
};
// A row of a handler table: the kind, six procedure references (new, free,
// draw, click, stream, hover) and the kind's reference value.
struct WEObjectHandlerEntry {
    UInt32 kind;
    UInt32 newHandler, freeHandler, drawHandler, clickHandler, streamHandler, hoverHandler;
    SInt32 refCon;
};
static_assert(sizeof(WEObjectHandlerEntry) == 32);
#pragma pack(pop)

// Handler procedures (the object's descriptor last).
using WENewObjectProcPtr = OSErr (*)(WEObjectPlacement* size, Handle object);
using WEDisposeObjectProcPtr = OSErr (*)(Handle object);
using WEDrawObjectProcPtr = OSErr (*)(const Rect* rect, Handle object);
// Modifiers: bit 1 a repeated click, bit 2 a click on the object itself.
using WEClickObjectProcPtr = Boolean (*)(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object);
// Puts the object's data as a flavor into *data (the engine's handle, which
// the handler may replace); purpose 0 clipboard, 1 drag, 2 internal copy.
// -1708 asks for the object's own data under its kind.
using WEStreamObjectProcPtr = OSErr (*)(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object);
// code 0 entered, 1 still over, 2 left; 0 means the handler set the cursor.
using WEHoverObjectProcPtr = OSErr (*)(SInt16 code, Point mouse, RgnHandle region, Handle object);
