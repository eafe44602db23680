// Defining and removing user properties of an object.
#pragma once
#include "platform/mactypes.h"

struct objread;

// The list operation of define (command tkdefine) and undefine (tkundefine):
// list is the object's list (null for none); *kept receives the list to keep
// (null when it ended empty) and *changed is set when the object must store
// it. A name already defined (define) or not defined (undefine) changes
// nothing and puts result text 48 or 49 into the result. 0, 215 when no list
// could be made, or the status of storing the result.
[[nodiscard]] SInt16 comodproperty(Handle list, Handle* kept, bool* changed, SInt16 command, ConstStr255Param name);
// Runs comodproperty on the list of the object the reference names and
// stores a changed list back, marking its record changed. 2 for the shared
// script and the application; other kinds without a list do nothing.
[[nodiscard]] SInt16 lowdefine(objread* ref, ConstStr255Param name, SInt16 command);
// Defines the named property with an empty value when it is absent, making
// the list when *list is null. The result is not changed.
void lowdefineprop(Handle* list, ConstStr255Param name);
// Removes the named property; an emptied list is freed and *list cleared.
void lowundefineprop(Handle* list, ConstStr255Param name);
