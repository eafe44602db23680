// A project's fonts: the outline fonts of its resource fork are active while
// its fork is open (doresources) and gone when it closes.
#include "files/projectfile.h"
#include "files/volumes.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "storage/star.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

SInt16 family(const char* name) {
    Str255 p;
    p[0] = UInt8(std::strlen(name));
    std::memcpy(p + 1, name, p[0]);
    SInt16 id = 0;
    GetFNum(p, &id);
    return id;
}

// A file whose fork (in its sidecar) holds the font as 'sfnt' 128 (none when
// empty) and the strike as the bitmap family "Tiny".
void writefonts(const std::filesystem::path& path, const std::vector<UInt8>& font,
                const std::vector<UInt8>& bitmap = testsupport::tinybitmapstrike()) {
    std::ofstream(path) << "data";
    ResourceForkContents fork;
    ResourceItem item;
    item.type = FOUR_CHAR_CODE("sfnt");
    item.id = 128;
    item.data = font;
    if (!font.empty()) fork.items.push_back(item);
    // The bitmap family "Tiny": its record names 'NFNT' 500 at 9 points.
    ResourceItem fond;
    fond.type = FOUR_CHAR_CODE("FOND");
    fond.id = 300;
    fond.hasname = true;
    fond.name = "Tiny";
    fond.data.assign(52, 0);
    for (UInt8 b : {0, 0, 0, 9, 0, 0, 0x01, 0xF4}) fond.data.push_back(b);
    fork.items.push_back(fond);
    ResourceItem strike;
    strike.type = FOUR_CHAR_CODE("NFNT");
    strike.id = 500;
    strike.data = bitmap;
    fork.items.push_back(strike);
    FSSidecar sidecar;
    sidecar.hasresourcefork = true;
    ASSERT_EQ(WriteResourceFork(fork, sidecar.resourcefork), noErr);
    const std::vector<UInt8> bytes = FSWriteSidecarBytes(sidecar);
    std::ofstream(FSSidecarPath(path.string()), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST(ProjectFonts, ActiveWhileTheForkIsOpen) {
    fonts::settestmode(true);
    const std::vector<UInt8> font = testsupport::renamedmonofont();
    ASSERT_FALSE(font.empty());
    testsupport::TempDir dir;
    const auto path = dir / "Fonts.vl45";
    writefonts(path, font);

    // Through the file's volume, folder and name.
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    const SInt16 files = CountResFiles();
    EXPECT_EQ(family("DejaVu Sans Moxo"), 0);
    EXPECT_EQ(FMActivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext), noErr);
    EXPECT_EQ(CountResFiles(), files);  // the fork read for the fonts is closed again
    EXPECT_NE(family("DejaVu Sans Moxo"), 0);
    ASSERT_NE(family("Tiny"), 0);
    EXPECT_EQ(fonts::strike(family("Tiny"), 9, 0)->advance('A'), 5);
    // The file moves while its fonts are active: they still go with it.
    std::filesystem::rename(path, dir / "Moved.vl45");
    EXPECT_EQ(FMDeactivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext), noErr);
    std::filesystem::rename(dir / "Moved.vl45", path);
    EXPECT_EQ(family("DejaVu Sans Moxo"), 0);
    EXPECT_EQ(family("Tiny"), 0);
    EXPECT_EQ(FMDeactivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext), kFMInvalidFontErr);

    // A file without a fork, and one that is not there.
    std::ofstream(dir / "Plain") << "x";
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((dir / "Plain").c_str()), &ref, nullptr), noErr);
    FSSpec plain;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &plain, nullptr), noErr);
    EXPECT_NE(FMActivateFonts(&plain, nullptr, nullptr, 0), noErr);
    FSSpec missing = plain;
    missing.name[1] = 'Q';
    EXPECT_NE(FMActivateFonts(&missing, nullptr, nullptr, 0), noErr);

    // Through the project's fork: active once it opens, gone once it closes,
    // and the project's own fork closed with it.
    starfile sf;
    sf.path = path.string();
    ASSERT_EQ(fsinit(nullptr, &sf), 0);
    ASSERT_EQ(doresources(&sf, true), 0);
    EXPECT_NE(sf.resfork, 0);
    EXPECT_EQ(CountResFiles(), files + 1);
    EXPECT_NE(family("DejaVu Sans Moxo"), 0);
    ASSERT_EQ(doresources(&sf, false), 0);
    EXPECT_EQ(sf.resfork, 0);
    EXPECT_EQ(CountResFiles(), files);
    EXPECT_EQ(family("DejaVu Sans Moxo"), 0);
    EXPECT_EQ(fsclosestar(&sf), 0);
}

// A strike whose font rectangle its bytes cannot hold is left out: the
// project's family has no size to draw, and its text keeps to other fonts.
TEST(ProjectFonts, AStrikeItsBytesCannotHoldIsLeftOut) {
    fonts::settestmode(true);
    testsupport::TempDir dir;
    const auto path = dir / "Tall.vl45";
    writefonts(path, {}, testsupport::tallemptybitmapstrike());
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    EXPECT_EQ(FMActivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext), noErr);
    EXPECT_EQ(family("Tiny"), 0);
    (void)FMDeactivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext);  // none were active
}
