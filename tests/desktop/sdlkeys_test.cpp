// The SDL host's keys: SDL's key and text events for one typed key become one
// key-down of the platform. Runs on SDL's window-less video driver.
#include "tests/desktop/desktoptest.h"

#include "host/sdlhost.h"
#include "platform/events.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

namespace {

using desktoptest::Desktop;

class SdlKeys : public Desktop {};

// What SDL sends for a key that types a character: the key, its text, the key up.
void typekey(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = keycode;
    SDL_PushEvent(&down);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    SDL_PushEvent(&typed);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

TEST_F(SdlKeys, EveryTypedCharacterArrivesOnce) {
    velhost::install(nullptr);
    host.reset();
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string typed;
    {
        velhost::SdlHost sdl;
        if (!sdl.started()) GTEST_SKIP() << "SDL's dummy video driver cannot start: " << SDL_GetError();
        velhost::install(&sdl);
        typekey(SDL_SCANCODE_A, SDLK_a, "a");
        typekey(SDL_SCANCODE_SPACE, SDLK_SPACE, " ");
        typekey(SDL_SCANCODE_B, SDLK_b, "b");
        while (sdl.pump(0)) {}
        EventRecord e;
        while (GetNextEvent(everyEvent, &e))
            if (e.what == keyDown) typed += char(e.message & 0xFF);
        velhost::install(nullptr);
    }
    if (saved.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    EXPECT_EQ(typed, "a b");
}

} // namespace
