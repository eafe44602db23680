// The stored forms of a field's text: a styled field's stream-form text
// turned into the older packed form.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Converts a field of style 300 or 301 to the older packed form (nothing for
// other parts); with plain set the whole text takes the style of its first
// character in black. memFullErr, the part as it was, when memory runs short.
[[nodiscard]] OSErr converttooldscraps(spot* part, bool plain);
