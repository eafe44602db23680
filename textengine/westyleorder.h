// Whether a record's style table stands as unpacking would make it.
#pragma once

#include "state/werec.h"

// True when every entry of the record's style table is used by a run and the
// entries stand in the order the text first uses them. Unpacking a packed
// text makes its styles in that order, and packing writes the entries in use
// in table order: such a record gives a new style the place a record
// unpacked from its packed text would give it, and packs the same bytes.
// False for a stale record.
bool WEStylesInTextOrder(WEReference we);
