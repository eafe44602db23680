// The inventories of the describe function.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// The inventories other than the parts of a card or background (cards,
// backgrounds, windows, menus, resources, menu items, field objects and the
// text of a list field), from the call's atoms; count covers the whole call.
SInt16 describerest(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
