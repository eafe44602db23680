// SDL for the SDL host: the player does not link SDL, so a headless player
// loads none of SDL's libraries (nor the window system's and sound system's
// libraries they bring). sdlhost.cpp names each call as usual; the library
// is opened by its first call (platform/lazylibs.def).
#pragma once

#include <SDL2/SDL.h>

namespace velhost::sdlcalls {

// Opens SDL's library, once; false when it or one of the calls the player
// takes from it is missing (the player then has no SDL host).
bool open();

} // namespace velhost::sdlcalls
