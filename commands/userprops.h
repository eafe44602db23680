// Defining and removing user properties of an object.
#pragma once
#include "platform/mactypes.h"


// Defines the named property with an empty value when it is absent, making
// the list when *list is null. The result is not changed.
void lowdefineprop(Handle* list, ConstStr255Param name);
// Removes the named property; an emptied list is freed and *list cleared.
void lowundefineprop(Handle* list, ConstStr255Param name);
