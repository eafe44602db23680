// ask icon headless on the system layer (no project is open here): the
// wanted type selected, the keys, the layers, the three endings; and the
// largest size of icon families made by png2icns against icns2png's list.
#include "tests/files/dialogtest.h"

#include "platform/images.h"
#include "platform/icons.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using dialogtest::ScriptDialogs;
using Script = std::function<void(velhost::HeadlessHost&)>;

class AskIcon : public ScriptDialogs {};

TEST_F(AskIcon, SystemIconsKeysAndEndings) {
    struct Case {
        const char* statement;
        Script script;
        const char* it;
    };
    const Case cases[] = {
        {"ask icon \"Pick\" id \"fldr\"", [](auto& h) { h.key("return"); }, "fldr\ricns"},
        {"ask icon \"Pick\" id \"fldr\"", [](auto& h) { h.key("right"), h.key("return"); }, "ofld\ricns"},
        {"ask icon \"Pick\" id \"fldr\"", [](auto& h) { h.key("up"), h.key("return"); }, "ilht\ricns"},
        {"ask icon \"Pick\" id \"rcar\"", [](auto& h) { h.key("down"), h.key("return"); }, "gwin\ricns"},
        {"ask icon \"Pick\" id \"fldr\"", [](auto& h) { h.key("escape"); }, "0"},
        {"ask icon \"Pick\"", [](auto& h) { h.key("3", cmdKey), h.key("down"), h.key("return"); }, "unfs\ricns"},
        {"ask icon \"Pick\"", [](auto& h) { h.key("2", cmdKey), h.key("down"), h.key("return"); }, "0"},
        {"ask icon \"Pick\" id 128", [](auto& h) { h.key("return"); }, "0"},
        // An id beyond 16 bits is a type: the system layer, its entry selected.
        {"ask icon \"Pick\" id 1718379634", [](auto& h) { h.key("return"); }, "fldr\ricns"},
        {"ask icon \"Pick\" id 70000", [](auto& h) { h.key("down"), h.key("return"); }, "unfs\ricns"},
    };
    for (const Case& c : cases) {
        c.script(*host);
        ASSERT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(it(), c.it) << c.statement;
        EXPECT_FALSE(front()) << c.statement;
    }
    clickitem(3);
    ASSERT_EQ(run("ask icon \"Pick\" id \"fldr\""), 0);
    EXPECT_EQ(it(), "") << "No Icon answers empty";
    clickitem(3);
    EXPECT_EQ(run("ask icon \"Pick\" id \"toolong\""), 213);
    EXPECT_EQ(run("ask icon \"Pick\" sideways"), 2);
}

// Without a shared project only the system layer's button shows, whichever
// layer the picker opens on.
TEST_F(AskIcon, WithoutASharedProjectOnlyTheSystemLayersButtonShows) {
    for (const char* statement : {"ask icon \"Pick\"", "ask icon \"Pick\" id \"fldr\""}) {
        bool shown[3]{};
        look([&](DialogRef d) {
            for (SInt16 i = 0; i < 3; ++i) {
                Rect r{};
                getdlgrect(d, SInt16(6 + i), &r);
                shown[i] = r.left < 8192;
            }
        });
        host->key("escape");
        ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_FALSE(shown[0]) << statement << ": the project's";
        EXPECT_FALSE(shown[1]) << statement << ": the shared project's";
        EXPECT_TRUE(shown[2]) << statement << ": the system's";
    }
}

// The description line shows its text alone: a shorter description after a
// longer one leaves nothing of the longer one beside or above it.
TEST_F(AskIcon, TheDescriptionLineKeepsNothingOfTheOneBefore) {
    images::PixelBuffer image;
    host->key("2", cmdKey);  // the empty layer: "No icon selected." after the fldr line
    look([&](DialogRef d) {
        if (d) image = testsupport::capture(GetWindowPort(GetDialogWindow(d)));
    });
    host->key("escape");
    ASSERT_EQ(run("ask icon \"Pick\" id \"fldr\""), 0);
    ASSERT_GT(image.width, 0);
    // The line's rectangle and the 4 rows above it, right of the short text.
    int ink = 0;
    for (int y = 41; y < 65; ++y)
        for (int x = 140; x < 422; ++x) ink += (image.at(x, y) & 0xFFFFFF) != (image.at(421, 43) & 0xFFFFFF);
    EXPECT_EQ(ink, 0);
}

bool have(const char* tool) { return !testsupport::runcommand(std::string("command -v ") + tool).empty(); }

TEST(IconMaxSize, AgainstIcns2png) {
    if (!have("png2icns") || !have("icns2png")) GTEST_SKIP() << "no icnsutils";
    testsupport::TempDir dir;
    for (int size : {16, 32, 128}) {
        images::PixelBuffer image;
        image.width = image.height = size;
        image.pixels.assign(std::size_t(size * size), 0xFF3366CCu);
        std::vector<UInt8> png;
        ASSERT_EQ(images::writepng(images::PixelView(image), png), noErr);
        std::ofstream(dir / ("i" + std::to_string(size) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    const std::vector<std::vector<int>> sets = {{16}, {16, 32}, {32, 128}, {16, 32, 128}};
    for (const auto& set : sets) {
        std::string cmd = "cd '" + dir.path().string() + "' && rm -f out.icns && png2icns out.icns";
        for (int s : set) cmd += " i" + std::to_string(s) + ".png";
        testsupport::runcommand(cmd + " >/dev/null 2>&1");
        const std::string listing = testsupport::runcommand("icns2png -l '" + (dir / "out.icns").string() + "'");
        int largest = 0;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            int w = 0, h = 0;
            const std::size_t at = line.find("x");
            if (line.find("Type:") == std::string::npos && line.find("width") == std::string::npos &&
                at == std::string::npos)
                continue;
            for (std::size_t i = 0; i + 2 < line.size(); ++i)
                if (std::sscanf(line.c_str() + i, "%dx%d", &w, &h) == 2 && w == h && w >= 16) largest = std::max(largest, w);
        }
        std::ifstream in(dir / "out.icns", std::ios::binary);
        const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        IconRef ref{};
        ASSERT_EQ(GetIconRefFromIconFamilyPtr(bytes.data(), Size(bytes.size()), &ref), noErr);
        EXPECT_EQ(iconmaxsize(ref), largest) << listing;
        ReleaseIconRef(ref);
    }
}

} // namespace
