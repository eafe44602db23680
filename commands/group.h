// Grouping and ungrouping the selected parts.
#pragma once

#include "platform/mactypes.h"

// Makes the selected parts of the list one group: 0 or an error; grouped
// tells whether anything was grouped.
[[nodiscard]] SInt16 setgroup(Handle list, bool* grouped);
// Breaks the selected groups apart.
[[nodiscard]] SInt16 setungroup(Handle list, bool* ungrouped);
