// The player program run headless on a project with black-and-white icons:
// bevel buttons and image wells whose content is the part's black-and-white
// icon show it black, as a transparent button shows its icon.
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PlayerControlIcons : public ::testing::Test {
protected:
    // A project of one card with one button, and two black-and-white icons:
    // 128 black on its top half, 129 black on its bottom half.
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
        releaseglobals();
        std::ofstream(dir / "steps.txt") << "wait 1\nquit\n";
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

} // namespace
