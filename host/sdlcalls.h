// The SDL calls of the SDL host, found when the first SDL host starts: the
// player does not link SDL, so a headless player loads none of SDL's
// libraries (nor the window system's and sound system's libraries they
// bring). sdlhost.cpp names each call as usual; its macros turn the names
// into the table's entries.
#pragma once

#include <SDL2/SDL.h>

#define VELMORA_SDL_CALLS(X)                                                                                          \
    X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_FreeSurface)                 \
    X(SDL_GetClipboardText) X(SDL_GetGlobalMouseState) X(SDL_GetWindowPosition) X(SDL_GetWindowSurface)               \
    X(SDL_HasClipboardText) X(SDL_Init) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_Quit) X(SDL_RaiseWindow)              \
    X(SDL_RegisterEvents) X(SDL_SetClipboardText) X(SDL_SetHint) X(SDL_SetSurfaceBlendMode) X(SDL_SetWindowTitle)      \
    X(SDL_ShowCursor) X(SDL_StartTextInput) X(SDL_UpdateWindowSurfaceRects) X(SDL_UpperBlit) X(SDL_UpperBlitScaled)   \
    X(SDL_WaitEventTimeout) X(SDL_WarpMouseInWindow) X(SDL_free)

namespace velhost::sdlcalls {

struct Table {
#define VELMORA_SDL_ENTRY(name) decltype(&::name) name = nullptr;
    VELMORA_SDL_CALLS(VELMORA_SDL_ENTRY)
#undef VELMORA_SDL_ENTRY
};
extern Table table;

// Opens SDL's library and finds every call, once; false when the library or
// one of its calls is missing (the player then has no SDL host).
bool open();

} // namespace velhost::sdlcalls
