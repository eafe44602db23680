#include "host/sdlcalls.h"

#include <dlfcn.h>

namespace velhost::sdlcalls {

Table table;

bool open() {
    static const bool opened = [] {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        Table found;
        bool all = true;
#define VELMORA_SDL_FIND(name)                                                                                        \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name));                                       \
    all = all && found.name;
        VELMORA_SDL_CALLS(VELMORA_SDL_FIND)
#undef VELMORA_SDL_FIND
        if (all) table = found;
        return all;
    }();
    return opened;
}

} // namespace velhost::sdlcalls
