// The SDL host's drops: SDL hands on each file, and each line of a text, as
// an event of its own; the files and lines of one drop become one drag over
// the window under the pointer. Runs on SDL's window-less video driver.
#include "tests/desktop/desktoptest.h"
#include "tests/support/testsupport.h"

#include "host/sdlhost.h"
#include "platform/drag.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::rect;

class SdlDrops : public Desktop {};

std::vector<std::string> received;

// Each drop as a line: its items, each a file's name or "TEXT" and its text.
OSErr receive(WindowRef, void*, DragRef drag) {
    UInt16 items = 0;
    CountDragItems(drag, &items);
    std::string line;
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item;
        GetDragItemReferenceNumber(drag, i, &item);
        if (!line.empty()) line += ' ';
        HFSFlavor file{};
        Size size = sizeof file;
        if (GetFlavorData(drag, item, flavorTypeHFS, &file, &size, 0) == noErr)
            line += std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
        char text[64] = {};
        size = sizeof text;
        if (GetFlavorData(drag, item, FOUR_CHAR_CODE("TEXT"), text, &size, 0) == noErr)
            line += "TEXT " + std::string(text, std::size_t(size));
    }
    received.push_back(line);
    return noErr;
}

// Pushes SDL's events written as words: "begin", "complete", "file:NAME" (a
// file of the folder), "text:LINE", and "move", the pointer over the window.
void push(const std::string& events, const std::filesystem::path& folder) {
    std::istringstream words(events);
    for (std::string w; words >> w;) {
        SDL_Event e{};
        if (w == "begin") {
            e.type = SDL_DROPBEGIN;
        } else if (w == "complete") {
            e.type = SDL_DROPCOMPLETE;
        } else if (w.starts_with("file:")) {
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup((folder / w.substr(5)).c_str());  // the host frees it, as SDL's own
        } else if (w.starts_with("text:")) {
            e.type = SDL_DROPTEXT;
            e.drop.file = SDL_strdup(w.substr(5).c_str());
        } else {
            e.type = SDL_MOUSEMOTION;
            e.motion.x = e.motion.y = 150;
        }
        SDL_PushEvent(&e);
    }
}

TEST_F(SdlDrops, TheEventsOfOneDropBecomeOneDrag) {
    velhost::install(nullptr);
    host.reset();
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testsupport::TempDir dir;
    for (const char* name : {"a", "b", "c"}) std::ofstream(dir / name) << name;
    {
        velhost::SdlHost sdl;
        if (!sdl.started()) GTEST_SKIP() << "SDL's dummy video driver cannot start: " << SDL_GetError();
        velhost::install(&sdl);
        WindowRef w = desktoptest::window(kDocumentWindowClass, 0, rect(100, 100, 200, 200));
        ASSERT_EQ(InstallReceiveHandler(receive, w, nullptr), noErr);
        const struct {
            const char* what;
            const char* events;
            std::vector<std::string> drops;
        } cases[] = {
            {"files from a begin to a complete", "begin file:a file:b file:c complete", {"a b c"}},
            {"the lines of a text", "begin text:first text:second complete", {"TEXT first\rsecond"}},
            {"two drops", "begin file:a complete begin file:b complete", {"a", "b"}},
            {"another event within a drop", "begin file:a move file:b complete", {"a b"}},
            {"a begin whose drop had no complete", "begin file:a begin file:b complete", {"a", "b"}},
            // SDL before 2.0.5 sends neither begin nor complete.
            {"no begin, up to the end of the queue", "file:a file:b", {"a b"}},
            {"no begin, up to an event of another kind", "file:a move file:b file:c", {"a", "b c"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            received.clear();
            push(std::string("move ") + c.events, dir.path());
            while (sdl.pump(0)) {}
            veldrag::runhostdrops();
            EXPECT_EQ(received, c.drops);
        }
        RemoveReceiveHandler(receive, w);
        DisposeWindow(w);
        velhost::install(nullptr);
    }
    if (saved.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
}

} // namespace
