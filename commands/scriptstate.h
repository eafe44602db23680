// Texts of the script engine's state: the card lists as lines.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// A card list (entries {u16 length, that many bytes}) as an owned text: each
// entry's text followed by a return.
[[nodiscard]] SInt16 longstacktofred(Handle list, fred* value);

// The reference of the open field, "card field N of " or "bkgnd field N of "
// and its window's long reference, as a new text handle (empty when no field
// is open).
[[nodiscard]] SInt16 getfieldstring(Handle* out);
