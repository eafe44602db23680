// A project's resource fork opened while the player runs ("open resources"),
// seen through the player's own event loop: what its windows show is made
// again with the resources the fork brings.
#include "appshell/startup.h"
#include "platform/images.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resourcefork.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A picture of a square of the colour, as a resource holds it.
std::vector<UInt8> square(const RGBColor& colour) {
    const Rect frame{0, 0, 16, 16};
    std::vector<UInt8> bytes;
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &frame, CTabHandle(), GDHandle(), 0) != noErr) return bytes;
    CGrafPtr was{};
    GDHandle device{};
    GetGWorld(&was, &device);
    SetGWorld(world, GDHandle());
    if (const PicHandle p = OpenPicture(&frame)) {
        RGBForeColor(&colour);
        PaintRect(&frame);
        ClosePicture();
        bytes.assign(deref(p), deref(p) + GetHandleSize(p));
        KillPicture(p);
    }
    SetGWorld(was, device);
    DisposeGWorld(world);
    return bytes;
}

// The project's fork, in the file's sidecar, holds the pictures as 'PICT' 128 and up.
void writefork(const fs::path& project, const std::vector<std::vector<UInt8>>& pictures) {
    std::vector<ResourceItem> items;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ResourceItem item;
        item.type = FOUR_CHAR_CODE("PICT");
        item.id = SInt16(128 + i);
        item.data = pictures[i];
        items.push_back(item);
    }
    ASSERT_EQ(projectbuilder::writefork(project, items), noErr);
}

// The pixels of the screenshot of that colour (0xRRGGBB).
int pixelsof(const fs::path& shot, UInt32 colour) {
    images::PixelBuffer image;
    EXPECT_EQ(images::readpng(testsupport::readfile(shot), image), noErr) << shot;
    int n = 0;
    for (UInt32 p : image.pixels) n += (p & 0xFFFFFF) == colour;
    return n;
}

} // namespace

// Two image wells, one of the card and one of the background, show pictures
// 128 and 129 of the project's fork. While the fork is closed they draw
// empty; "open resources" makes their controls again, and the pictures show.
TEST(ResourceForkInThePlayer, OpeningItRemakesTheControlsOfTheProjectsWindows) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {{1, 2, "Back well", "", "", 211}}}};
    w.cards = {{300, "", "", 0, {{1, 1, "Card well", "", "", 211}}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Wells.vl45", p), noErr);
    const std::vector<UInt8> red = square({0xFFFF, 0, 0}), blue = square({0, 0, 0xFFFF});
    releaseglobals();
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    writefork(dir / "Wells.vl45", {red, blue});

    // The message box takes the typed statement.
    std::ofstream(dir / "steps.txt") << "wait 5\n"
                                        "screenshot before.png\n"
                                        "type open resources\n"
                                        "key return\n"
                                        "wait 5\n"
                                        "screenshot after.png\n";
    std::string statements = "'show message box'";
    for (const char* well : {"card button 1", "bg button 1"})
        statements += std::string(" 'set the contentType of ") + well + " to typePICT'";
    statements += " 'set the rect of card button 1 to 20,20,80,80' 'set the icon of card button 1 to 128'"
                  " 'set the rect of bg button 1 to 100,20,160,80' 'set the icon of bg button 1 to 129'";
    const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + player.string() +
                                      "' --headless --quit --script steps.txt Wells.vl45 " + statements +
                                      " 2>&1; echo \"exit $?\""),
              "exit 0\n");
    // Each picture shows at its own size, 16 by 16, inside its 60-pixel well.
    for (UInt32 colour : {0xFF0000u, 0x0000FFu}) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(pixelsof(dir / "before.png", colour), 0);
        EXPECT_EQ(pixelsof(dir / "after.png", colour), 16 * 16);
    }
}
