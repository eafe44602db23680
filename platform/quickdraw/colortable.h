// The standard colour tables, with no global state: ids 1, 2, 4 and 8 are the
// default tables of those depths, 32 + depth the grey ramps. White comes
// first and black last in every one.
#pragma once

#include <cstdint>
#include <vector>

namespace qd {

// Colours as 0x00RRGGBB; empty for an unknown id.
std::vector<std::uint32_t> standardcolors(int id);

} // namespace qd
