// Text crossing the X clipboard under a virtual X server with the SDL host:
// text copied in a styled-text record reads back with xclip, and text that
// xclip put there pastes into a record, makes the clipboard's kind "text"
// and empties the object clipboard. Skipped only when Xvfb cannot start.
#include "clipboard/clipboardservices.h"
#include "clipboard/objectclip.h"
#include "commands/clipservices.h"
#include "host/sdlhost.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"
#include "tests/textengine/wefixture.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

namespace {

using namespace std::chrono_literals;

class XClipboard : public wetest::Record {};

TEST_F(XClipboard, TextGoesOutAndComesInThroughXclip) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    const char* old = std::getenv("DISPLAY");
    const std::string olddisplay = old ? old : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    velscreen::configure(320, 240);
    {
        velhost::SdlHost sdl;
        ASSERT_TRUE(sdl.started()) << "the SDL host did not start on " << server.display();
        velhost::install(&sdl);
        mainglobals.clipspots = NewHandle(0);
        mainglobals.clipclut = NewHandle(0);

        // Out: the selection copied in the record; xclip's request is served
        // by the host's event pump while it waits.
        settext("caf\x8E au lait");
        WESetSelection(0, 7, we);
        ASSERT_EQ(WECopy(we), noErr);
        auto out = std::async(std::launch::async, [] {
            return testsupport::runcommand("timeout 10 xclip -o -selection clipboard 2>/dev/null");
        });
        while (out.wait_for(10ms) != std::future_status::ready) sdl.pump(1);
        EXPECT_EQ(out.get(), "caf\xC3\xA9 au");

        // In: another program's text replaces the object clipboard.
        spot part{};
        part.style = 100;
        EXPECT_EQ(PtrAndHand(&part, mainglobals.clipspots, sizeof part), noErr);
        mainglobals.scrapseed = currentscrap();
        EXPECT_STREQ(clipname(), "objects");
        testsupport::runcommand("printf 'from X \\342\\202\\254' | xclip -i -selection clipboard >/dev/null 2>&1");
        for (int i = 0; i < 20; ++i) sdl.pump(1);
        EXPECT_STREQ(clipname(), "text");
        EXPECT_EQ(entrycount<spot>(mainglobals.clipspots), 0);
        settext("got: ");
        WESetSelection(5, 5, we);
        ASSERT_EQ(WEPaste(we), noErr);
        EXPECT_EQ(text(), "got: from X \xDB");  // the euro sign is 0xDB in Mac Roman

        emptyobjectclip();
        DisposeHandle(mainglobals.clipspots);
        DisposeHandle(mainglobals.clipclut);
        mainglobals.clipspots = mainglobals.clipclut = Handle();
        velhost::install(nullptr);
    }
    if (olddisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", olddisplay.c_str(), 1);
}

} // namespace
