// A record's style table: where a run's style stands in it, and whether it
// stands as unpacking would make it.
#pragma once

#include "state/werec.h"

// The place in the style table of the style of the run holding offset: two
// runs with the same place have the same style. -1 without runs.
SInt32 WEGetStyleIndex(SInt32 offset, WEReference we);

// True when every entry of the record's style table is used by a run and the
// entries stand in the order the text first uses them. Unpacking a packed
// text makes its styles in that order, and packing writes the entries in use
// in table order: such a record gives a new style the place a record
// unpacked from its packed text would give it, and packs the same bytes.
// False for a stale record.
bool WEStylesInTextOrder(WEReference we);
