// The fields that many readers want of an unpacked record, by its kind:
// its script and name handles, a part of a part list and an item of a menu.
// Every accessor checks the record's kind and size first, so a handle that
// is null, too short or of another kind answers null or false.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// The script handle of a head, window, menu, card or background record.
Handle recordscript(Handle record);
// The name handle of a window, menu, card or background record.
Handle recordname(Handle record);
// The record's kind tag, or -1 for a record too short to have one.
SInt32 recordkind(Handle record);

// The part list of a card or background record.
Handle partlistof(Handle record);
// The same, after an empty list was put in the record's slot when it has
// none (a stored record that ended before its part list): the list of a
// card or background taken into use, which parts can be added to. Null for
// any other record, or short of memory.
Handle usablepartlist(Handle record);

// The ID number of the colour table of a card or background record (its
// long16 field); 0 for any other record. setclutid stores it: false when the
// record is no card or background.
SInt32 clutidof(Handle record);
bool setclutid(Handle record, SInt32 id);
// The colour-matching word that precedes the colour table ID in a card or
// background record; 0 for any other record.
SInt16 clutmatchof(Handle record);

// The number of parts in a part list.
SInt32 spotcount(Handle list);
// Copies part index (0-based) of the list; false when there is none.
bool getspot(Handle list, SInt32 index, spot* out);
// Writes part index back; false when there is none.
bool putspot(Handle list, SInt32 index, const spot& part);

// The item list of a menu record.
Handle menuitems(Handle menu);
SInt32 itemcount(Handle items);
bool getitem(Handle items, SInt32 index, itemrec* out);
// The script of item index (0-based) of a menu record, or null.
Handle itemscript(Handle menu, SInt32 index);
