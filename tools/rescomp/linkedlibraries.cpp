// The resource compiler is linked against the libraries it calls (ICU, for
// the date texts it shares with the player), so each of them is there.
#include "platform/lazylibs.h"

namespace vellazy {

bool available(library) {
    return true;
}
bool available(std::initializer_list<library>) {
    return true;
}

} // namespace vellazy
