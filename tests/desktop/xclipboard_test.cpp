// The clipboard of the SDL host under a virtual X server, with xclip as the
// other program: a picture put on the clipboard is pasted by xclip as PNG,
// an image and a file list xclip copies become the scrap's picture and text,
// and text goes both ways. Skipped only when Xvfb cannot start.
#include "tests/desktop/desktoptest.h"
#include "tests/desktop/droptarget.h"
#include "tests/desktop/xclipprocess.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include "host/sdlhost.h"
#include "platform/drag.h"
#include "platform/events.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "platform/screen.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


// Runs the SDL host inside the test process against a virtual X server of its own and checks what
// crosses between the platform's scrap or drag calls and other X programs. Each test takes out the
// fixture's host, points DISPLAY at the server, and only then builds and installs an SdlHost; at
// the end the host is uninstalled before it is destroyed and DISPLAY is put back. The other
// programs run beside the test and need the host's answers, so waits for them pump the host.
extern char** environ;

namespace {

using desktoptest::Desktop;

using testsupport::Xclip;

// Pumps the host until the condition holds or five seconds pass.
template <class Fn> bool pumpuntil(velhost::Host& host, Fn&& done) {
    // The condition is tested before each pump, so one that already holds returns at once, and
    // once more after the deadline, for a change the last pump brought. It runs many times, so it
    // must bear repeating; several callers also fill a variable in it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        host.pump(1);
    }
    return done();
}

// The flavor's bytes on the current scrap. The other program's selection
// events can still arrive while the size is asked, making the reference
// stale (badScrapRefErr): as any reader does, it then takes the current
// scrap again.
std::string flavor(FourCharCode type) {
    for (int attempt = 0;; ++attempt) {
        ScrapRef s;
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
        Size size = 0;
        // Any error here, a missing flavor included, gives an empty string, which polling callers
        // read as "not there yet".
        if (GetScrapFlavorSize(s, type, &size) != noErr) return {};
        std::string out(std::size_t(size), '\0');
        const OSStatus err = GetScrapFlavorData(s, type, &size, out.data());
        // Attempts 0 to 2 start again with a fresh reference; a fourth stale one falls through to
        // the check below and fails the test.
        if (err == badScrapRefErr && attempt < 3) continue;
        EXPECT_EQ(err, noErr);
        return out;
    }
}

class XClipboardRun : public Desktop {};

TEST_F(XClipboardRun, PicturesAndTextCrossToOtherXProgramsBothWays) {
    if (testsupport::runcommand("command -v xclip 2>/dev/null").empty())
        GTEST_FAIL() << "xclip is needed (tools/setup.sh installs it)";
    // The installed pointer is cleared before the fixture's host is destroyed, so nothing reaches
    // a dead host while the SDL one is being made.
    velhost::install(nullptr);
    host.reset();
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    // Copied into a string because setenv may invalidate what getenv returned. An unset and an
    // empty DISPLAY look the same from here on, and both end as unset.
    std::string olddisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    testsupport::TempDir dir;
    {
        // The inner scope ends the host while the server still runs and DISPLAY still names it.
        velhost::SdlHost sdl;
        ASSERT_TRUE(sdl.started()) << "the SDL host did not start on " << server.display();
        velhost::install(&sdl);

        // A red square on white, copied in the player, pasted by xclip as PNG.
        GWorldPtr world = nullptr;
        // Rect takes top, left, bottom, right: the frame is 16 wide and 10 high, and red covers 4
        // to 12 across and 2 to 8 down. So the pixel at 6, 5 is red and the one at 0, 0 white.
        Rect frame{0, 0, 10, 16}, red{2, 4, 8, 12};
        ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(world);
        PicHandle pic = OpenPicture(&frame);
        EraseRect(&frame);
        RGBColor c{0xFFFF, 0, 0};
        RGBForeColor(&c);
        PaintRect(&red);
        ClosePicture();
        // The old port comes back before the world is disposed, so the current port is never a
        // disposed one.
        SetPort(saved);
        DisposeGWorld(world);
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        ScrapRef scrap;
        // Taken after the clear, since clearing makes earlier references stale.
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        ASSERT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(pic), derefread(pic)), noErr);
        KillPicture(pic);
        {
            Xclip targets({"-selection", "clipboard", "-t", "TARGETS", "-o"}, "", (dir / "targets").string());
            // This process owns the clipboard, so xclip gets its answer only if the host is pumped
            // meanwhile; a plain wait for the child would leave both waiting.
            ASSERT_TRUE(pumpuntil(sdl, [&] { return targets.ended(); }));
            std::vector<unsigned char> t = testsupport::readfile(dir / "targets");
            const std::string listed(t.begin(), t.end());
            EXPECT_NE(listed.find("image/png"), std::string::npos);
            EXPECT_EQ(listed.find("UTF8_STRING"), std::string::npos);  // a picture alone offers no text
        }
        Xclip paste({"-selection", "clipboard", "-t", "image/png", "-o"}, "", (dir / "out.png").string());
        ASSERT_TRUE(pumpuntil(sdl, [&] { return paste.ended(); }));
        EXPECT_EQ(paste.status(), 0);
        images::PixelBuffer image;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "out.png"), image), noErr);
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 10);
        EXPECT_EQ(image.at(6, 5) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(image.at(0, 0) & 0xFFFFFF, 0xFFFFFFu);

        // The same image copied by xclip comes back as a picture, after a
        // green pixel is painted into it.
        image.pixels[std::size_t(1 * image.width + 1)] = 0xFF00FF00;
        std::vector<UInt8> png;
        ASSERT_EQ(images::writepng({image.pixels.data(), image.width, image.height}, png), noErr);
        testsupport::writefile(dir / "in.png", png);
        {
            ScrapRef ours;
            EXPECT_EQ(GetCurrentScrap(&ours), noErr);
            // With -quiet xclip stays in the foreground, so the process started here is the one
            // that holds the clipboard.
            Xclip copy({"-quiet", "-selection", "clipboard", "-t", "image/png", "-i"}, (dir / "in.png").string(), "");
            std::string picture;
            ASSERT_TRUE(pumpuntil(sdl, [&] {
                ScrapRef now;
                EXPECT_EQ(GetCurrentScrap(&now), noErr);
                // The reference is compared first: until xclip takes over, the scrap still holds
                // the test's own PICT, which would pass the size check.
                return now != ours && (picture = flavor(FOUR_CHAR_CODE("PICT"))).size() > 10;
            }));
            const PicHandle back(NewHandle(Size(picture.size())));
            std::memcpy(deref(back), picture.data(), picture.size());
            Rect bounds{};
            QDGetPictureBounds(back, &bounds);
            EXPECT_EQ(bounds.right - bounds.left, 16);
            EXPECT_EQ(bounds.bottom - bounds.top, 10);
            GWorldPtr drawn = nullptr;
            ASSERT_EQ(NewGWorld(&drawn, 32, &bounds, nullptr, nullptr, 0), noErr);
            GetPort(&saved);
            SetPort(drawn);
            DrawPicture(back, &bounds);
            SetPort(saved);
            PixMapHandle pm = GetGWorldPixMap(drawn);
            auto pixel = [&](int h, int v) {
                const UInt8* base = static_cast<const UInt8*>(GetPixBaseAddr(pm));
                UInt32 p;
                // Rows are stepped by the pixmap's row bytes, which may exceed 16 * 4, and the
                // mask drops the top byte, leaving the colour alone.
                std::memcpy(&p, base + v * GetPixRowBytes(pm) + h * 4, 4);
                return p & 0xFFFFFF;
            };
            // Index 1 * 16 + 1 = 17 is the pixel painted green before the copy; it tells xclip's
            // picture from the one the test put on the scrap.
            EXPECT_EQ(pixel(1, 1), 0x00FF00u);
            EXPECT_EQ(pixel(6, 5), 0xFF0000u);
            EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
            DisposeGWorld(drawn);
            DisposeHandle(back);
        }

        // A file list copied by another program pastes as the files' paths.
        testsupport::writefile(dir / "list", {});
        {
            // The space stays unescaped and the line ends in CR LF; the expected text has neither
            // the scheme nor the line end.
            const std::string list = "file://" + (dir / "a b.png").string() + "\r\n";
            testsupport::writefile(dir / "list", std::vector<unsigned char>(list.begin(), list.end()));
            Xclip copy({"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i"}, (dir / "list").string(), "");
            std::string text;
            ASSERT_TRUE(pumpuntil(sdl, [&] { return !(text = flavor(FOUR_CHAR_CODE("TEXT"))).empty(); }));
            EXPECT_EQ(text, (dir / "a b.png").string());
        }

        // Text both ways.
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        // Six bytes: c, a, f, 0x8E (é in Mac Roman), a carriage return and x. They leave as UTF-8,
        // with é as C3 A9 and the return as a line feed.
        ASSERT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("TEXT"), 0, 6, "caf\x8E\rx"), noErr);
        Xclip text({"-selection", "clipboard", "-o"}, "", (dir / "text").string());
        ASSERT_TRUE(pumpuntil(sdl, [&] { return text.ended(); }));
        std::vector<unsigned char> got = testsupport::readfile(dir / "text");
        EXPECT_EQ(std::string(got.begin(), got.end()), "caf\xC3\xA9\nx");
        const std::string word = "na\xC3\xAFve";
        testsupport::writefile(dir / "word", std::vector<unsigned char>(word.begin(), word.end()));
        Xclip copy({"-quiet", "-selection", "clipboard", "-i"}, (dir / "word").string(), "");
        std::string typed;
        // Waits for the exact text, as the test's own "caf" text is on the scrap until xclip takes
        // over and a check for non-empty would pass too early. The ï, C3 AF in UTF-8, arrives as
        // 0x95.
        ASSERT_TRUE(pumpuntil(sdl, [&] { return (typed = flavor(FOUR_CHAR_CODE("TEXT"))) == "na\x95ve"; })) << typed;
        velhost::install(nullptr);
    }
    if (olddisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", olddisplay.c_str(), 1);
}

TEST_F(XClipboardRun, TextDraggedOutArrivesInAnotherXProgram) {
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    velhost::install(nullptr);
    host.reset();
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    std::string olddisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    // Set before the host is made. The window covers 300 to 500 across and 225 to 375 down, so
    // 400, 300 is inside it, and 200, 200 and 60, 60 are outside.
    velscreen::configure(200, 150);  // the window stands centred, at 300, 225 of 800 by 600
    {
        testsupport::DropTarget target(server.display());
        velhost::SdlHost sdl;
        ASSERT_TRUE(sdl.started()) << "the SDL host did not start on " << server.display();
        velhost::install(&sdl);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!target.ready() && std::chrono::steady_clock::now() < until) sdl.pump(1);
        ASSERT_TRUE(target.ready());
        // With --sync the search returns only once a window of that name exists, so the press
        // below has a window to land on.
        testsupport::runcommand("xdotool search --sync --name 'Velmora Player' >/dev/null 2>&1");

        // The hand: down over the player, out over the other program, up
        // there; first with text only the player may read, which stays in.
        for (const FlavorFlags flags : {FlavorFlags(flavorSenderOnly), FlavorFlags(0)}) {
            pid_t hand = 0;
            const char* args[] = {"xdotool", "mousemove", "400", "300", "mousedown", "1", "sleep", "0.4",
                                  "mousemove", "200", "200", "sleep", "0.3", "mousemove", "60", "60", "sleep", "0.3",
                                  "mousemove", "70", "70", "sleep", "0.4", "mouseup", "1", nullptr};
            // Started without waiting, because the pointer has to move while TrackDrag runs. The
            // 0.4 seconds after the press give the test time to see the button and begin the drag.
            // The child gets DISPLAY through environ.
            ASSERT_EQ(posix_spawnp(&hand, "xdotool", nullptr, nullptr, const_cast<char**>(args), environ), 0);
            ASSERT_TRUE(pumpuntil(sdl, [] { return Button(); }));
            DragRef drag;
            ASSERT_EQ(NewDrag(&drag), noErr);
            // 13 bytes: "dragged" is 7, the return 1, "out" 3, the space 1 and 0x8E 1.
            ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "dragged\rout \x8E", 13, flags),
                      noErr);
            EventRecord event{};
            event.what = mouseDown;
            GetGlobalMouse(&event.where);
            // Sender-only text finds no taker outside, so that round ends as cancelled; the round
            // with no flags ends in a drop.
            EXPECT_EQ(TrackDrag(drag, &event, nullptr), flags ? OSErr(userCanceledErr) : OSErr(noErr)) << flags;
            DisposeDrag(drag);
            // Reaps the child, so the second round's pointer moves cannot overlap the first's.
            waitpid(hand, nullptr, 0);
            EXPECT_EQ(target.dropped(), !flags) << flags;
            if (flags) {
                EXPECT_TRUE(target.seen().empty());
            }
        }
        EXPECT_EQ(target.text(), "dragged\nout \xC3\xA9");
        // The whole list is compared after both rounds, so a message left by the sender-only round
        // would show here as well.
        EXPECT_EQ(target.seen(), (std::vector<std::string>{"enter 5", "position", "drop"}));
        velhost::install(nullptr);
    }
    if (olddisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", olddisplay.c_str(), 1);
}

} // namespace
