// The count of changes to the faces text is drawn with.
#pragma once

#include <cstdint>

namespace fonts {

// Counts the changes to the faces text is drawn with (test mode set, faces
// activated or deactivated): what was measured or laid out with the fonts
// holds while this answers the number noted. Never 0, never goes back.
std::uint64_t generation();

} // namespace fonts
