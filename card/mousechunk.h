// What lies under the mouse in the current card window.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// Answers, for the mouse position: selector 0 the character under it, 1 the
// text (the word or the line of a list field), 2 the object reference, 3 the
// chunk description; empty where nothing is under it.
[[nodiscard]] SInt16 mousechunk(SInt16 selector, fred* value);
