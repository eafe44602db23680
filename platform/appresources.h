// The application's own resources: a resource fork compiled at build time
// from the text files under resources/ and linked into the player.
#pragma once

#include "platform/mactypes.h"

#include <span>

namespace appresources {
std::span<const UInt8> bytes();
}
