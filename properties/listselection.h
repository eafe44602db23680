// The selected lines of list fields.
#pragma once

#include "storage/records.h"

#include <string>

// The numbers (from 1) of the selected rows of a list field, ascending and
// joined by commas; empty when none is selected or the list is not loaded.
// 43 for a part that is no list field.
[[nodiscard]] SInt16 lowcells(const spot* part, std::string* out);
// The texts of the selected cells in list order, each of at most 256 bytes,
// joined by returns.
[[nodiscard]] SInt16 hilitedtext(const spot* part, std::string* out);
