// Deep copies and complete disposal of in-memory records and their lists.
//
// A record owns every non-zero handle slot; a part owns its name, contents,
// script, blobs, user properties and alternate data (a group's contents is
// its child list); list entries own their texts and data. A field's live text
// record and a button's native control are run-time objects: never copied.
#pragma once

#include "platform/mactypes.h"

// Frees a record of any kind with everything it owns. A null handle, or one
// whose id is all ones (given up already), answers 0; an unknown kind 105.
[[nodiscard]] OSErr dump(Handle record);
[[nodiscard]] OSErr dumpspot(Handle list);
// Deletes the selected parts of the list (mode 1) or all of them (mode 2)
// with everything they own; the others keep their order.
[[nodiscard]] OSErr dumpspot(Handle list, SInt16 mode);
[[nodiscard]] OSErr dumpxres(Handle record);
void dumprop(Handle list);
void dumpalt(Handle list);
// Frees the alternate data of the part entry at entry and clears its slot.
void clearalt(void* entry);

// Replace the caller's handle by a deep copy; the source stays its owner's.
[[nodiscard]] OSErr dupespot(Handle* list);
[[nodiscard]] OSErr dupealt(Handle* list);
[[nodiscard]] OSErr dupeiota(Handle* object);
[[nodiscard]] OSErr dupelegacyiota(Handle* object);
// Appends a deep copy of part index of source to destination; nothing is
// appended on an error.
[[nodiscard]] OSErr clonespot(Handle source, Size index, Handle destination);
// Appends deep copies of the selected parts of from (mode 1), or of all of
// them (mode 2), to to; the first memory error, after the copies made so far.
[[nodiscard]] OSErr copyspot(Handle from, Handle to, SInt16 mode);
