/*
 * Asks the lazy loader whether SDL is available, before SdlHost calls it.
 */
#include "host/sdlcalls.h"

#include "platform/lazylibs.h"

namespace velhost::sdlcalls {

bool open() {
    return vellazy::available(vellazy::library::SDL2);
}

} // namespace velhost::sdlcalls
