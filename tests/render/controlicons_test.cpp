// The player program run headless on a project with black-and-white icons:
// bevel buttons and image wells whose content is the part's black-and-white
// icon show it black, as a transparent button shows its icon.
#include "appshell/startup.h"
#include "platform/images.h"
#include "platform/resourcefork.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PlayerControlIcons : public ::testing::Test {
protected:
    // A project of one card with one button, two black-and-white icons (128
    // black on its top half, 129 black on its bottom half), and red content in
    // its resource fork.
    void SetUp() override {
        prepareglobals(0, nullptr);
        projectbuilder::part button;
        button.id = 1;
        projectbuilder::project p = projectbuilder::onecard({button});
        for (UInt32 id : {128u, 129u}) {
            std::string bits(128, '\0');
            for (int row = 0; row < 32; ++row)
                if ((row < 16) == (id == 128)) bits.replace(std::size_t(row) * 4, 4, 4, '\xFF');
            p.resources.push_back({id, "", FOUR_CHAR_CODE("ICON"), bits});
        }
        ASSERT_EQ(projectbuilder::write(dir / "Icons.orig", p), noErr);
        // Its resource fork holds red content: pictures 130 (16 by 16) and 131
        // (200 by 100), and the icon suite 132 of one size, 16 by 16 (a full
        // mask, 4-bit pixels of colour 3, red).
        auto item = [](ResType type, SInt16 id, std::vector<UInt8> data) {
            ResourceItem r;
            r.type = type;
            r.id = id;
            r.data = std::move(data);
            return r;
        };
        ASSERT_EQ(projectbuilder::writefork(dir / "Icons.vl45", {item(FOUR_CHAR_CODE("PICT"), 130, redpicture(16, 16)),
                                     item(FOUR_CHAR_CODE("PICT"), 131, redpicture(200, 100)),
                                     item(FOUR_CHAR_CODE("ics#"), 132, std::vector<UInt8>(64, 0xFF)),
                                     item(FOUR_CHAR_CODE("ics4"), 132, std::vector<UInt8>(128, 0x33))}),
                  noErr);
        releaseglobals();
        std::ofstream(dir / "steps.txt") << "wait 1\nquit\n";
    }

    // A version 1 picture of w by h that paints its frame red.
    static std::vector<UInt8> redpicture(int w, int h) {
        std::vector<UInt8> b;
        auto word = [&](int v) { b.push_back(UInt8(v >> 8)), b.push_back(UInt8(v)); };
        const auto frame = [&] { word(0), word(0), word(h), word(w); };
        word(0);  // the size, which version 1 leaves to the end opcode
        frame();
        b.insert(b.end(), {0x11, 0x01});
        b.push_back(0x0E);  // the foreground colour, red (205)
        word(0), word(205);
        b.push_back(0x31);  // paint the rectangle
        frame();
        b.push_back(0xFF);
        return b;
    }

    // The screen of a fresh copy of the project once the statements ran and
    // the event loop passed.
    images::PixelBuffer screen(const std::vector<std::string>& statements) {
        std::string command = "cd '" + dir.path().string() + "' && XDG_RUNTIME_DIR= TMPDIR='" + dir.path().string() +
                              "' ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
                              testsupport::playerprogram().string() +
                              "' --headless --script steps.txt --screenshot shot.png Icons.vl45 "
                              "'set the rect of card button 1 to 100,100,180,180'";
        for (const std::string& s : statements) command += " '" + s + "'";
        fs::remove(dir / "shot.png");
        fs::copy_file(dir / "Icons.orig", dir / "Icons.vl45", fs::copy_options::overwrite_existing);
        EXPECT_EQ(testsupport::runcommand(command + " 2>&1; echo \"exit $?\""), "exit 0\n") << command;
        std::ifstream in(dir / "shot.png", std::ios::binary);
        const std::vector<UInt8> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        images::PixelBuffer out;
        EXPECT_EQ(images::readpng(png, out), noErr);
        return out;
    }

    testsupport::TempDir dir;
};

// Whether two screens differ, and only where one of them is black: two
// black-and-white icons drawn in the same place, not tinted.
bool differinblack(const images::PixelBuffer& a, const images::PixelBuffer& b) {
    if (a.width != b.width || a.height != b.height || a.pixels == b.pixels) return false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i] && (a.pixels[i] & 0xFFFFFF) != 0 && (b.pixels[i] & 0xFFFFFF) != 0) return false;
    return true;
}

// The styles that draw a black-and-white icon show it as it is: the screens
// of the two icons differ, in black.
TEST_F(PlayerControlIcons, TheButtonShowsItsIcon) {
    const struct {
        const char* style;
        const char* type;
    } cases[] = {
        {"transparent", nullptr},
        {"bevel", "typeICON"},
        {"imageWell", "typeICON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        std::vector<std::string> statements = {std::string("set the style of card button 1 to ") + c.style};
        if (c.type) statements.push_back(std::string("set the contentType of card button 1 to ") + c.type);
        statements.push_back("set the icon of card button 1 to 128");
        const images::PixelBuffer top = screen(statements);
        statements.back() = "set the icon of card button 1 to 129";
        EXPECT_TRUE(differinblack(top, screen(statements)));
    }
}

// Button content keeps its own size. A button at 100,100,200,160 (a bevel's
// content area, as an image well's, is the button inset by 3: 94 by 54 from
// 103,103) shows a 16 by 16 picture or icon suite as 16 by 16 pixels where
// its alignment puts it: centred in an image well; in a bevel at the side its
// text alignment gives the graphic, a title beside it or, centred, below it.
// A picture of 200 by 100 that does not fit is shrunk to 94 by 47, its
// proportions kept.
TEST_F(PlayerControlIcons, ContentKeepsItsOwnSize) {
    const struct {
        const char* what;
        const char* style;
        const char* type;
        int icon;
        const char* title;  // null: none
        const char* align;
        Rect expect;  // card coordinates
    } cases[] = {
        {"bevel, picture", "bevel", "typePICT", 130, nullptr, "center", {122, 142, 138, 158}},
        {"bevel, picture at the left", "bevel", "typePICT", 130, nullptr, "left", {122, 103, 138, 119}},
        {"bevel, picture beside a title", "bevel", "typePICT", 130, "Title", "left", {122, 103, 138, 119}},
        {"bevel, picture right of a title", "bevel", "typePICT", 130, "Title", "right", {122, 181, 138, 197}},
        {"bevel, picture above a title", "bevel", "typePICT", 130, "Title", "center", {115, 142, 131, 158}},
        {"bevel, icon suite", "bevel", "typeIconSuite", 132, nullptr, "center", {122, 142, 138, 158}},
        {"bevel, icon suite beside a title", "bevel", "typeIconSuite", 132, "Title", "left", {122, 103, 138, 119}},
        {"image well, picture", "imageWell", "typePICT", 130, nullptr, "center", {122, 142, 138, 158}},
        {"bevel, large picture", "bevel", "typePICT", 131, nullptr, "center", {106, 103, 153, 197}},
        {"image well, large picture", "imageWell", "typePICT", 131, nullptr, "center", {106, 103, 153, 197}},
    };
    // The card window where its content's top-left corner is 200,200 on the screen.
    const Point window{200, 200};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const images::PixelBuffer shot = screen({
            "open resources",
            "set the rect of window 1 to 200,200,600,500",
            std::string("set the style of card button 1 to ") + c.style,
            std::string("set the textAlign of card button 1 to ") + c.align,
            std::string("set the name of card button 1 to \"") + (c.title ? c.title : "") + "\"",
            std::string("set the showName of card button 1 to ") + (c.title ? "true" : "false"),
            "set the rect of card button 1 to 100,100,200,160",
            std::string("set the contentType of card button 1 to ") + c.type,
            "set the icon of card button 1 to " + std::to_string(c.icon),
        });
        // Where the red pixels are, in card coordinates.
        int top = shot.height, left = shot.width, bottom = 0, right = 0;
        for (int v = 0; v < shot.height; ++v)
            for (int h = 0; h < shot.width; ++h) {
                const UInt32 p = shot.pixels[std::size_t(v) * std::size_t(shot.width) + std::size_t(h)];
                if (((p >> 16) & 0xFF) < 0xC0 || ((p >> 8) & 0xFF) > 0x40 || (p & 0xFF) > 0x40) continue;
                top = std::min(top, v), left = std::min(left, h), bottom = std::max(bottom, v + 1),
                right = std::max(right, h + 1);
            }
        const Rect got{SInt16(top - window.v), SInt16(left - window.h), SInt16(bottom - window.v),
                       SInt16(right - window.h)};
        EXPECT_TRUE(got.top == c.expect.top && got.left == c.expect.left && got.bottom == c.expect.bottom &&
                    got.right == c.expect.right)
            << "red at " << got.top << "," << got.left << "," << got.bottom << "," << got.right;
    }
}

} // namespace
