// Property lists on the clipboard and in dropped or imported files.
#pragma once

#include "platform/mactypes.h"

// Rewrites a property list held in the handle (binary or XML) as XML
// property-list text in the same handle; length, when given, gets the new
// length. 0, or -1852 when the data is not a property list (the handle is
// left as it was), or the memory error of the resize.
[[nodiscard]] OSErr convertbinaryplist(Handle data, Size* length);
