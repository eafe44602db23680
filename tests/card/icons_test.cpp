// The icons of buttons: black-and-white and colour icons and icon families
// found as resources of the current or shared project, the checks on
// flattened colour icons, and icon buttons drawn with their icon.
#include "tests/card/cardworld.h"

#include "platform/icons.h"
#include "platform/quickdraw.h"
#include "render/buttons.h"
#include "render/icons.h"
#include "render/spot.h"
#include "storage/byteorder.h"
#include "storage/directory.h"
#include "storage/partlists.h"
#include "storage/resbyteorder.h"
#include "storage/vir.h"

#include <vector>

namespace {

using namespace cardtest;

void put16(std::vector<UInt8>& b, int v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void put32(std::vector<UInt8>& b, UInt32 v) {
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}
void putrect(std::vector<UInt8>& b, int top, int left, int bottom, int right) {
    put16(b, top), put16(b, left), put16(b, bottom), put16(b, right);
}

// A stored (big-endian) 'cicn' of w by h one-bit pixels: black pixels on the
// left half, the whole square in its mask; white and black in its table.
std::vector<UInt8> storedcicn(int w, int h) {
    const int pixrow = (w + 15) / 16 * 2, maskrow = pixrow;
    std::vector<UInt8> b;
    put32(b, 0), put16(b, 0x8000 | pixrow), putrect(b, 0, 0, h, w);
    put16(b, 0), put16(b, 0), put32(b, 0), put32(b, 0x00480000), put32(b, 0x00480000);
    put16(b, 0), put16(b, 1), put16(b, 1), put16(b, 1), put32(b, 0), put32(b, 0), put32(b, 0);
    for (int i = 0; i < 2; ++i) put32(b, 0), put16(b, maskrow), putrect(b, 0, 0, h, w);
    put32(b, 0);
    EXPECT_EQ(b.size(), 82u);
    b.insert(b.end(), size_t(maskrow * h), 0xFF);  // mask
    for (int row = 0; row < h; ++row)               // one-bit image
        for (int i = 0; i < maskrow; ++i) b.push_back(i * 8 < w / 2 ? 0xFF : 0);
    put32(b, 0), put16(b, 0), put16(b, 1);          // colour table: 2 entries
    put16(b, 0), put16(b, 0xFFFF), put16(b, 0xFFFF), put16(b, 0xFFFF);
    put16(b, 1), put16(b, 0), put16(b, 0), put16(b, 0);
    for (int row = 0; row < h; ++row)
        for (int i = 0; i < pixrow; ++i) b.push_back(i * 8 < w / 2 ? 0xFF : 0);
    return b;
}

// The same in native byte order, in a handle.
Handle nativecicn(const std::vector<UInt8>& stored) {
    Handle h;
    EXPECT_EQ(PtrToHand(stored.data(), &h, Size(stored.size())), noErr);
    endianswapcicon(h, tonative);
    return h;
}

TEST(ColourIcons, FlattenedIconsAreCheckedBeforeUse) {
    const std::vector<UInt8> good = storedcicn(16, 16);
    struct row {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
        int made;
    };
    const row rows[] = {
        {"sound", [](std::vector<UInt8>&) {}, 1},
        {"padded to 14000 bytes", [](std::vector<UInt8>& b) { b.resize(14000); }, 1},
        {"14001 bytes", [](std::vector<UInt8>& b) { b.resize(14001); }, 0},
        {"shorter than its header", [](std::vector<UInt8>& b) { b.resize(60); }, 0},
        {"mask row bytes 0", [](std::vector<UInt8>& b) { b[54] = b[55] = 0; }, 0},
        {"mask row bytes past its width", [](std::vector<UInt8>& b) { b[54] = 0x10; }, 0},
        {"mask upside down", [](std::vector<UInt8>& b) { b[56] = 0, b[57] = 40; }, 0},
        {"a colour table past the end", [](std::vector<UInt8>& b) { b[82 + 64 + 6] = 0x40; }, 0},
        {"pixels cut short", [](std::vector<UInt8>& b) { b.resize(b.size() - 1); }, 0},
        {"pixel rows past the end", [](std::vector<UInt8>& b) { b[5] = 0x40; }, 0},
    };
    for (const row& r : rows) {
        std::vector<UInt8> bytes = good;
        r.damage(bytes);
        Handle flat = nativecicn(bytes);
        CIconHandle icon{};
        EXPECT_EQ(handtocicon(flat, &icon), r.made) << r.what;
        EXPECT_EQ(bool(icon), bool(r.made)) << r.what;
        if (icon) DisposeCIcon(icon);
        DisposeHandle(flat);
    }
    CIconHandle icon{};
    EXPECT_EQ(handtocicon(Handle(), &icon), 0);
}

class Icons : public CardWorld {
protected:
    // Adds resources to the written project: (type, ID, stored bytes).
    void addresources(const std::vector<std::tuple<OSType, UInt32, std::vector<UInt8>>>& resources) {
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        for (const auto& [type, number, bytes] : resources)
            EXPECT_EQ(pb::addresource(sf, {number, "", type, std::string(bytes.begin(), bytes.end())}), noErr);
        EXPECT_EQ(flushstar(sf), noErr);
        EXPECT_EQ(closevir(sf), noErr);
    }
};

TEST_F(Icons, ProjectIconsByTypeAndNumber) {
    write();
    std::vector<UInt8> icon(128, 0);
    for (int row = 0; row < 32; ++row) icon[size_t(row * 4)] = 0xF0;
    addresources({{FOUR_CHAR_CODE("ICON"), 300, icon},
                  {FOUR_CHAR_CODE("ICON"), 301, std::vector<UInt8>(127, 0xFF)},
                  {FOUR_CHAR_CODE("cicn"), 400, storedcicn(16, 16)},
                  {FOUR_CHAR_CODE("cicn"), 401, std::vector<UInt8>(90, 0x7F)}});
    ASSERT_EQ(open(tourpath()), 0);

    UInt8 got[128];
    ASSERT_EQ(geticon(300, got), 1);
    EXPECT_EQ(got[0], 0xF0);
    // A short 'ICON' is not found, and a missing one leaves a blank icon.
    std::memset(got, 0xAA, sizeof got);
    EXPECT_EQ(geticon(301, got), 0);
    EXPECT_EQ(got[5], 0);
    EXPECT_EQ(geticon(302, got), 0);

    CIconHandle colour{};
    ASSERT_EQ(getcicon(400, &colour), 1);
    DisposeCIcon(colour);
    EXPECT_EQ(getcicon(401, &colour), 0);
    EXPECT_FALSE(colour);
    EXPECT_EQ(getcicon(402, &colour), 0);

    // Icon families: none in the project; a four-character ID names a system icon.
    IconRef family{};
    EXPECT_EQ(geticns(FOUR_CHAR_CODE("docu"), &family), 1);
    EXPECT_TRUE(IsValidIconRef(family));
    ReleaseIconRef(family);
    EXPECT_EQ(geticns(FOUR_CHAR_CODE("do\0u"), &family), 0);
    EXPECT_EQ(geticns(FOUR_CHAR_CODE("do-u"), &family), 0);
    EXPECT_EQ(geticns(300, &family), 0);
    EXPECT_FALSE(family);

    // An icon button shows its colour icon: black on the left half of the
    // 16 by 16 icon centred in the 32 by 32 square, white on the right.
    spot s{};
    s.style = stylerectbutton;
    s.cls = classbutton;
    defaultspot(&s);
    s.rect = Rect{0, 0, 60, 60};
    s.flags = spotvisible;
    setspotarea(s, 8, UInt32(400));
    ASSERT_EQ(spoticonid(s), 400u);
    Rect r{0, 0, 60, 60};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &r, CTabHandle{}, GDHandle{}, 0), noErr);
    // Straight into the port, and through a world of its own while drawing is captured.
    mainglobals.capturerect = r;
    for (SInt16 capturing : {0, 1}) {
        mainglobals.capturing = capturing;
        PortGuard guard(world);
        EraseRect(&r);
        buttoname(&s);
        RGBColor left, right, outside;
        GetCPixel(26, 30, &left);
        GetCPixel(33, 30, &right);
        GetCPixel(20, 30, &outside);
        EXPECT_EQ(left.red, 0) << capturing;
        EXPECT_EQ(right.red, 0xFFFF) << capturing;
        EXPECT_EQ(outside.red, 0xFFFF) << capturing;
    }
    mainglobals.capturing = 0;
    DisposeGWorld(world);
}

} // namespace
