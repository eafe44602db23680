// User properties of objects: the operations on an object's list that the
// script forms and external code use.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct objread;

// The value of the named user property of the object as a new owned value:
// 0; 2 for a kind without user properties; 68 when there is none.
[[nodiscard]] SInt16 lowuserprop(objread* ref, ConstStr255Param name, fred* value);
// The same by 0-based index.
[[nodiscard]] SInt16 lowuserpropidx(objread* ref, SInt16 index, fred* value);
// The object's list of 12-byte entries (storage/records.h upropentry), not a
// copy; null for a kind without user properties or an object without any.
Handle userproplist(objread* ref);
// The value handle itself, not a copy.
[[nodiscard]] SInt16 lowuserprophand(objread* ref, ConstStr255Param name, Handle* out);
[[nodiscard]] SInt16 lowuserprophandidx(objread* ref, SInt16 index, Handle* out);
// Replaces the value of an existing user property and marks its record
// changed: 0; 68 when it does not exist; 2 for the shared project and the
// application; 0 and no change for other kinds without user properties.
[[nodiscard]] SInt16 lowsetuserprop(objread* ref, ConstStr255Param name, fred* value);
[[nodiscard]] SInt16 lowsetuserpropidx(objread* ref, SInt16 index, fred* value);

// List level: 68 when the list is null or the name or index is not there.
[[nodiscard]] SInt16 proputilidx(Handle list, SInt16 index, fred* value);
[[nodiscard]] SInt16 prophandutil(Handle list, ConstStr255Param name, Handle* out);
[[nodiscard]] SInt16 prophandutilidx(Handle list, SInt16 index, Handle* out);
// The visible names of the list joined by commas.
[[nodiscard]] SInt16 propuserutil(Handle list, fred* value);
[[nodiscard]] SInt16 modproperty(Handle list, ConstStr255Param name, fred* value);
[[nodiscard]] SInt16 modpropertyidx(Handle list, SInt16 index, fred* value);
// Removes the property when its value is empty: 0; 68 when missing.
[[nodiscard]] SInt16 propkillifempty(Handle list, ConstStr255Param name);

// Gives the referenced part the list (its own is disposed), marks its owner
// changed and, for a style with magic user properties, starts its control
// again from the new content. The reference is given back (writeobj).
[[nodiscard]] SInt16 lowmoveuprops(objread* ref, Handle list);
// Moves the user properties of the part at the first index to the part at
// the second index of the same part list (the card's list for a card
// reference, else the background's): the first is left without any. The
// reference is given back.
[[nodiscard]] SInt16 shuffleuprops(objread* ref, SInt16 from, SInt16 to);
