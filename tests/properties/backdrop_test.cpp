// The backdrop's picture from a file: placed by clipping and by repeating,
// compared pixel for pixel with what ImageMagick composes from the same PNG
// over the area the backdrop draws; a colour under a picture; the result
// texts of files that give no picture; the backdrop's opacity; and what
// the backDrop reads in the player after each kind of clause.
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/images.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "tests/objects/world.h"
#include "tests/support/golden.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sets the backdrop by script statements and judges it by pixels captured from its window, by the
// property read back as text, by the result text and by the window's alpha. The fixture writes a
// small tile whose colours give away their position, and compares captures with images decoded
// from disk. Its teardown puts both backdrop and opacity back, because the opacity outlasts a
// change of backdrop. The last test stands outside the fixture and checks the text that the player
// itself prints.
class Backdrop : public ObjectWorld {
protected:
    void TearDown() override {
        run("set the backDrop to none");
        run("set the opacity of the backDrop to 100");
        ObjectWorld::TearDown();
    }
    // A 7 x 5 picture whose every pixel differs.
    std::string writetile() {
        images::PixelBuffer tile;
        tile.width = 7;
        tile.height = 5;
        tile.pixels.resize(35);
        // Red rises by 36 per column and green by 60 per row, so a shifted or mirrored tile shows
        // up. The last pixel, x 6 and y 4, has red 216 and green 240, both still within a byte.
        // Blue is 0x50 throughout, which the centred test uses to tell tile from fill.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                tile.pixels[std::size_t(y * 7 + x)] = 0xFF000000u | UInt32(x * 36) << 16 | UInt32(y * 60) << 8 | 0x50u;
        std::vector<UInt8> png;
        EXPECT_EQ(images::writepng(tile, png), noErr);
        const std::string path = (dir / "tile.png").string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    }
    // A file that cannot be decoded fails the test here, naming the path, but the buffer is still
    // returned; callers check its size before using it.
    static images::PixelBuffer readimage(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        images::PixelBuffer out;
        EXPECT_EQ(images::read(bytes, out), noErr) << path;
        return out;
    }
    static std::string result() {
        // The handle may be null when no result has been set, which counts as empty text.
        return mainglobals.result ? textof(mainglobals.result) : std::string();
    }
    // How many pixels of the rectangle differ between the window and the image.
    static int differing(const images::PixelBuffer& window, const images::PixelBuffer& expected, int width, int height) {
        // There is no bounds check: both images must be at least width by height, which the caller
        // asserts first. Each is indexed by its own width, since the two may differ in size, and
        // alpha is masked off.
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const UInt32 a = window.pixels[std::size_t(y * window.width + x)] & 0xFFFFFF;
                const UInt32 b = expected.pixels[std::size_t(y * expected.width + x)] & 0xFFFFFF;
                n += a != b;
            }
        return n;
    }
};

TEST_F(Backdrop, ClipAndRepeatMatchWhatImageMagickComposes) {
    const std::string tile = writetile();
    Rect desk{};
    ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &desk), noErr);
    struct row {
        const char* placement;
        std::string command; // the composition of the area drawn, into the file given last
        int width, height;
    };
    // Rounds up so that the tiles cover the whole desktop: a width of 100 gives (100 + 6) / 7 = 15
    // columns, or 105 pixels, where plain division would stop at 98.
    const int columns = (desk.right - desk.left + 6) / 7, rows = (desk.bottom - desk.top + 4) / 5;
    const Rect screen = velscreen::bounds();
    // Clip is one tile at the desktop's top left corner on a white screen, compared over the full
    // screen. Repeat is tiled from the corner 0,0, and its compared area is cut to the screen
    // because the rounded-up tiles may reach past it.
    const row cases[] = {
        {"clip",
         "convert -size " + std::to_string(screen.right) + "x" + std::to_string(screen.bottom) + " xc:white '" + tile +
             "' -geometry +" + std::to_string(desk.left) + "+" + std::to_string(desk.top) + " -composite",
         screen.right, screen.bottom},
        {"repeat", "convert -size " + std::to_string(columns * 7) + "x" + std::to_string(rows * 5) + " 'tile:" + tile + "'",
         std::min<int>(columns * 7, screen.right), std::min<int>(rows * 5, screen.bottom)},
    };
    for (const row& c : cases) {
        ASSERT_EQ(run("set the backDrop to file \"" + tile + "\" with aspect " + c.placement), 0) << c.placement;
        EXPECT_EQ(result(), "") << c.placement;
        const WindowRef window = mainglobals.backdrop;
        ASSERT_TRUE(window && IsValidWindowPtr(window));
        const images::PixelBuffer drawn = testsupport::capture(GetWindowPort(window));
        const std::string expected = (dir / (std::string(c.placement) + ".png")).string();
        // The PNG24 prefix makes ImageMagick write plain 24-bit colour instead of picking a
        // palette or grey format. The test fails here if the convert command cannot be run.
        ASSERT_EQ(std::system((c.command + " PNG24:'" + expected + "'").c_str()), 0) << c.command;
        const images::PixelBuffer composed = readimage(expected);
        // These four checks guard the indexing in differing, which would otherwise read past the
        // end of a smaller image.
        ASSERT_GE(drawn.width, c.width);
        ASSERT_GE(drawn.height, c.height);
        ASSERT_GE(composed.width, c.width);
        ASSERT_GE(composed.height, c.height);
        EXPECT_EQ(differing(drawn, composed, c.width, c.height), 0) << c.placement;
    }
}

TEST_F(Backdrop, AColourUnderACentredPicture) {
    const std::string tile = writetile();
    // A colour given alone fills the backdrop solid.
    ASSERT_EQ(run("set the backDrop to foreGround 255,0,0 and file \"" + tile + "\" with aspect center"), 0);
    fred value{};
    ASSERT_EQ(lowglobal(SInt16(tkbackdrop), &value), 0);
    Handle h{};
    ASSERT_EQ(fredtonewh(&value, &h), 0);
    disposfred(&value);
    // With a colour and a file given together, the property reads the last clause, so the colour
    // is not mentioned.
    EXPECT_EQ(textof(h), "file");
    DisposeHandle(h);
    const images::PixelBuffer drawn = testsupport::capture(GetWindowPort(mainglobals.backdrop));
    Rect desk{};
    ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &desk), noErr);
    const auto at = [&](int x, int y) { return drawn.pixels[std::size_t(y * drawn.width + x)] & 0xFFFFFF; };
    // Scaled to fit the desktop by one factor and centred in it: wider than
    // the desktop, the tile leaves the red fill above and below it.
    EXPECT_EQ(at((desk.left + desk.right) / 2, (desk.top + desk.bottom) / 2) & 0xFF, 0x50u);
    EXPECT_EQ(at(desk.left, desk.top + 1) & 0xFF, 0u);
    // Allows red to be one step short of full, while green and blue must be exactly 0.
    EXPECT_GE(at(desk.left, desk.top) >> 16, 0xFEu);
    EXPECT_EQ(at(desk.left, desk.top) & 0xFFFF, 0u);
}

TEST_F(Backdrop, FilesThatGiveNoPicture) {
    {
        std::ofstream(dir / "notes.txt") << "no picture here";
    }
    // A known backdrop to fall back on: each row below must still read "black" afterwards.
    ASSERT_EQ(run("set the backDrop to black"), 0);
    // A missing file, an unreadable one and an unknown aspect leave the status at 0 and explain
    // themselves in the result; just the incomplete "with size" clause is a script error, 2, and
    // its result is not checked.
    struct row {
        std::string statement;
        SInt16 status;
        SInt16 result; // result text, 0 none
    } rows[] = {
        {"set the backDrop to file \"nowhere.png\"", 0, 56},
        {"set the backDrop to file empty", 0, 56},
        {"set the backDrop to file \"notes.txt\"", 0, 66},
        {"set the backDrop to file \"" + writetile() + "\" with aspect sideways", 0, 66},
        {"set the backDrop to file \"x\" with size", 2, 0},
    };
    for (const row& r : rows) {
        // Emptied before each row so that a text left by the row before cannot pass for this
        // one's.
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        fred value{};
        ASSERT_EQ(lowglobal(SInt16(tkbackdrop), &value), 0);
        Handle h{};
        ASSERT_EQ(fredtonewh(&value, &h), 0);
        disposfred(&value);
        EXPECT_EQ(textof(h), "black") << r.statement;
        DisposeHandle(h);
        if (r.result) {
            ConstStr255Param want = resultstr(r.result);
            // The wanted text is a Pascal string: its first byte is the length and the characters
            // start at the second.
            EXPECT_EQ(result(), std::string(reinterpret_cast<const char*>(want + 1), want[0])) << r.statement;
        }
    }
}

TEST_F(Backdrop, ItsOpacityHoldsForTheWindowUpAndThoseMadeLater) {
    const auto alpha = [] {
        // Starts at a value no window has, so a call that fills in nothing cannot look like a real
        // opacity.
        float a = -1;
        EXPECT_EQ(GetWindowAlpha(mainglobals.backdrop, &a), noErr);
        return a;
    };
    ASSERT_EQ(run("set the backDrop to black"), 0);
    EXPECT_EQ(run("set the opacity of the backDrop to 40"), 0);
    EXPECT_FLOAT_EQ(alpha(), 0.4f);
    ASSERT_EQ(run("set the backDrop to white"), 0);
    // The opacity was set while the black backdrop was up and holds for the white one without
    // being set again.
    EXPECT_FLOAT_EQ(alpha(), 0.4f);
    // Percentages beyond the ends are pulled in, 150 to 1.0 and -3 to 0.0. The three refused rows
    // that follow keep the 0.0.
    const struct {
        const char* statement;
        SInt16 status;
        float alpha;
    } rows[] = {
        {"set the opacity of backDrop to 150", 0, 1.0f},
        {"set the opacity of the backDrop to -3", 0, 0.0f},
        {"set the opacity of the backDrop 50", 7, 0.0f},
        {"set the opacity of the backDrop to \"half\"", 13, 0.0f},
        {"set the opacity of the backDrop to 50 60", 19, 0.0f},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_FLOAT_EQ(alpha(), r.alpha) << r.statement;
    }
}

// The player run headless: the backDrop reads the keyword table's first
// word, in lower case, of the token its last clause keeps: a colour or a
// pattern reads as the pattern's word.
TEST(BackdropInThePlayer, ReadsTheFirstWordOfItsLastClause) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Backdrop.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    const struct {
        const char* value;
        const char* reads;
    } rows[] = {
        {"pattern 1", "fillpat"},
        {"fillPat 3", "fillpat"},
        {"themeBG 3", "themebackground"},
        {"fillBack 4, themeFill 2", "themefill"},
        {"Black", "black"},
        {"white", "white"},
        {"none", "none"},
    };
    // The statements after the project's name are run in turn. The first put shows the backdrop
    // before anything is set, hence the leading "none".
    std::vector<std::string> arguments = {"--messages", "Backdrop.vl45", "put the backDrop"};
    std::string expected = "none\n";
    for (const auto& r : rows) {
        // Each row adds a set and a put but one expected line, since a set that succeeds prints
        // nothing. In the row with two clauses the second, themeFill, is the one read.
        arguments.push_back(std::string("set the backDrop to ") + r.value);
        arguments.push_back("put the backDrop");
        expected += std::string(r.reads) + "\n";
    }
    // The whole output is compared, so an extra message or a different exit status fails the test
    // as well as a wrong word.
    EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), expected + "exit 0\n");
}

} // namespace
