// Icon services: family data read member by member (damaged data counts as
// missing), files made by png2icns read back to their PNGs' pixels, colour and
// black-and-white icons plotted, references that go stale, suites, and every
// system icon type.
#include "platform/icons.h"
#include "platform/iconsdata.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "quickdraw/qdtest.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

void be32(Bytes& d, UInt32 v) {
    for (int s = 24; s >= 0; s -= 8) d.push_back(UInt8(v >> s));
}

// Builds an icon family from its members in the order given. The total length in bytes 4-7 is
// written as 0 first and filled in once the size is known; each member's length counts its own
// 8-byte header, so a 64-byte 'ics#' is stored with length 72.
Bytes family(std::initializer_list<std::pair<const char*, Bytes>> members) {
    Bytes d;
    be32(d, FOUR_CHAR_CODE("icns"));
    be32(d, 0);
    for (const auto& [type, data] : members) {
        // Going through UInt8 keeps a character above 0x7F from being sign-extended into the other
        // three bytes of the type.
        be32(d, UInt32(UInt8(type[0])) << 24 | UInt32(UInt8(type[1])) << 16 | UInt32(UInt8(type[2])) << 8 | UInt8(type[3]));
        be32(d, UInt32(data.size() + 8));
        d.insert(d.end(), data.begin(), data.end());
    }
    UInt32 total = UInt32(d.size());
    for (int i = 0; i < 4; ++i) d[4 + std::size_t(i)] = UInt8(total >> (24 - 8 * i));
    return d;
}

// A 16 by 16 'ics#': the image a filled square in rows 4-11, columns 4-11;
// the mask the left half of the icon.
Bytes smallmono() {
    // The first 32 bytes are the image and the last 32 the mask, two bytes to a row. 0x0F, 0xF0
    // sets columns 4-11, and a mask byte of 0xFF covers columns 0-7, so just columns 4-7 of the
    // square show when the icon is plotted.
    Bytes d(64, 0);
    for (int y = 4; y < 12; ++y) d[std::size_t(2 * y)] = 0x0F, d[std::size_t(2 * y + 1)] = 0xF0;
    for (int y = 0; y < 16; ++y) d[std::size_t(32 + 2 * y)] = 0xFF;
    return d;
}

// Gives a null reference when the data is refused, so callers test the result instead of an error
// code. A reference that is not null belongs to the caller, who must release it.
IconRef fromdata(const Bytes& d) {
    IconRef ref;
    if (GetIconRefFromIconFamilyPtr(d.data(), Size(d.size()), &ref) != noErr) return IconRef();
    return ref;
}

TEST(IconFamilies, DamagedHeadersAndElementsCountAsMissing) {
    // This family is 80 bytes: 8 of family header, 8 of element header and 64 of data. Bytes 4-7
    // hold the total and bytes 12-15 the element's length, and the damaged copies below change
    // single bytes of these two fields.
    Bytes good = family({{"ics#", smallmono()}});
    struct Case {
        const char* name;
        Bytes data;
        bool header;
        std::size_t elements;
    };
    Bytes wrongmagic = good;
    wrongmagic[0] = 'x';
    Bytes toolong = good;
    toolong[7] += 1;  // total length past the data
    Bytes shortelement = good;
    shortelement[15] = 4;  // element length below its header
    Bytes overrun = good;
    overrun[14] = 1;  // element runs past the family
    Bytes trailing = family({{"ics#", smallmono()}, {"icl8", Bytes(3, 0)}});
    // The family shrinks from 91 to 88 bytes, and its total is lowered to match so that the header
    // stays good. The second element still claims 11 bytes where 8 remain, so the first element
    // alone is kept.
    trailing.resize(trailing.size() - 3);
    trailing[7] -= 3;  // the family ends inside the second element
    const Case cases[] = {
        {"good", good, true, 1},         {"empty", {}, false, 0},          {"magic", wrongmagic, false, 0},
        {"total", toolong, false, 0},    {"short", shortelement, true, 0}, {"overrun", overrun, true, 0},
        {"trailing", trailing, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<iconsdata::Element> els;
        // The return value speaks for the family header alone: a bad element ends the list but
        // does not make the call fail. A reference needs more, at least one readable element,
        // which is why "short" and "overrun" pass here and still give no reference.
        EXPECT_EQ(iconsdata::elements(c.data, els), c.header) << c.name;
        EXPECT_EQ(els.size(), c.elements) << c.name;
        IconRef ref = c.data.empty() ? IconRef() : fromdata(c.data);
        EXPECT_EQ(bool(ref), c.elements > 0) << c.name;
        if (ref) ReleaseIconRef(ref);
    }
}

TEST(IconFamilies, RunLengthChannels) {
    struct Case {
        Bytes packed;
        int planes;
        std::size_t count;
        bool ok;
        Bytes expect;
    };
    // A control byte of 0x80 or more repeats the next byte (control - 125) times, so 0x80 is a run
    // of 3 and 0x81 a run of 4. A lower one is followed by control + 1 literal bytes. In the
    // second case 0x81, 9 fills the first plane of 4, then 0x80, 1 and 0x00, 2 give 1, 1, 1, 2 for
    // the second; the planes come out one after the other.
    const Case cases[] = {
        {{0x80, 7, 0x01, 1, 2}, 1, 5, true, {7, 7, 7, 1, 2}},          // a run of 3, then 2 literal bytes
        {{0x81, 9, 0x80, 1, 0x00, 2}, 2, 4, true, {9, 9, 9, 9, 1, 1, 1, 2}},
        {{0x80, 7, 0x01, 1}, 1, 5, false, {}},                          // literal bytes missing
        {{0x82, 7}, 1, 4, false, {}},                                   // run past the plane
        {{0x02, 1, 2}, 1, 3, false, {}},                                // literal past the data
        {{}, 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(iconsdata::unpackchannels(c.packed, c.planes, c.count, out), c.ok);
        // The contents of the output are compared on success alone; after a refusal the test asks
        // nothing of them.
        if (c.ok) {
            EXPECT_EQ(out, c.expect);
        }
    }
}

TEST(IconFamilies, MembersDecodeWithTheirMasks) {
    // 'is32' stored with runs: red, green and blue planes of one value each,
    // its 8-bit mask a ramp; 'ics8' index 5 through the 'ics#' mask.
    Bytes is32 = {0xFF, 0x10, 0xFB, 0x10, 0xFF, 0x20, 0xFB, 0x20, 0xFF, 0x30, 0xFB, 0x30};  // runs of 130 and 126
    Bytes s8mk(256);
    for (int i = 0; i < 256; ++i) s8mk[std::size_t(i)] = UInt8(i);
    Bytes ics8(256, 5);
    std::vector<iconsdata::Element> els;
    Bytes d = family({{"is32", is32}, {"s8mk", s8mk}, {"ics8", ics8}, {"ics#", smallmono()}});
    ASSERT_TRUE(iconsdata::elements(d, els));
    images::PixelBuffer img;
    ASSERT_TRUE(iconsdata::decode(els, FOUR_CHAR_CODE("is32"), img));
    EXPECT_EQ(img.at(0, 0), 0x00102030u);
    // The mask value equals the pixel's index, so column 3 of row 2 has alpha 2 * 16 + 3 = 35, or
    // 0x23. The colour is stored as it is, not multiplied by alpha: pixel (0, 0) keeps 0x102030
    // with alpha 0.
    EXPECT_EQ(img.at(3, 2), 0x23102030u);
    EXPECT_EQ(img.at(15, 15), 0xFF102030u);
    ASSERT_TRUE(iconsdata::decode(els, FOUR_CHAR_CODE("ics8"), img));
    EXPECT_EQ(img.at(0, 0), 0xFFFFFF00u);   // index 5 of the standard 8-bit table
    EXPECT_EQ(img.at(8, 0), 0u);            // outside the mask
    ASSERT_TRUE(iconsdata::decode(els, FOUR_CHAR_CODE("ics#"), img));
    EXPECT_EQ(img.at(4, 4), 0xFF000000u);
    EXPECT_EQ(img.at(0, 0), 0xFFFFFFFFu);   // inside the mask, clear: white
    EXPECT_EQ(img.at(12, 4), 0u);
    // A truncated member is missing, the others still answer.
    Bytes cut = family({{"is32", Bytes(is32.begin(), is32.end() - 2)}, {"ics#", smallmono()}});
    // Dropping two bytes removes the last run of the blue plane, leaving it 126 pixels short. The
    // reference is still made, because the 'ics#' member can be read, and its largest size comes
    // from that member.
    IconRef ref = fromdata(cut);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(IsDataAvailableInIconRef(FOUR_CHAR_CODE("is32"), ref));
    EXPECT_TRUE(IsDataAvailableInIconRef(FOUR_CHAR_CODE("ics#"), ref));
    EXPECT_EQ(iconrefmaxsize(ref), 16);
    ReleaseIconRef(ref);
    // A PNG member decodes; one whose header claims a huge image does not.
    images::PixelBuffer two;
    // The picture is 2 by 2 although it is stored under 'ic08', and the decoded pixels must match
    // it exactly, the half-transparent one included. The size of a PNG member is thus taken from
    // the PNG, not from its type.
    two.width = two.height = 2;
    two.pixels = {0xFF000000u, 0x80FF0000u, 0u, 0xFFFFFFFFu};
    Bytes png;
    ASSERT_EQ(images::writepng(two, png), noErr);
    ASSERT_TRUE(iconsdata::elements(d = family({{"ic08", png}}), els));
    ASSERT_TRUE(iconsdata::decode(els, FOUR_CHAR_CODE("ic08"), img));
    EXPECT_EQ(img.pixels, two.pixels);
    png[17] = 0x40;  // 16,386 pixels wide
    // Splitting the family must still succeed, since the element's length is right; it is decode
    // that has to refuse the picture.
    ASSERT_TRUE(iconsdata::elements(d = family({{"ic08", png}}), els));
    EXPECT_FALSE(iconsdata::decode(els, FOUR_CHAR_CODE("ic08"), img));
}

TEST(IconFamilies, EveryMemberTypeOfTheIconPickerDecodes) {
    auto png = [](int side) {
        images::PixelBuffer img;
        img.width = img.height = side;
        img.pixels.assign(std::size_t(side * side), 0xFF336699u);
        Bytes out;
        EXPECT_EQ(images::writepng(img, out), noErr);
        return out;
    };
    struct Case {
        const char* type;
        Bytes data;
        int width, height;
    };
    // The raw forms of the 32-bit types have four bytes a pixel, and 'it32' has four more in
    // front. Indexed and one-bit members stand here without a mask partner and must decode all the
    // same. The '#' types hold image and mask together: 'icm#' is 24 + 24 bytes for 16 by 12
    // pixels.
    const Case cases[] = {
        {"ic09", png(512), 512, 512},         {"ic08", png(256), 256, 256},
        {"it32", Bytes(4 + 128 * 128 * 4, 0), 128, 128}, {"il32", Bytes(32 * 32 * 4, 0), 32, 32},
        {"icl8", Bytes(1024, 0), 32, 32},     {"icl4", Bytes(512, 0), 32, 32},
        {"ICN#", Bytes(256, 0), 32, 32},      {"is32", Bytes(16 * 16 * 4, 0), 16, 16},
        {"ics8", Bytes(256, 0), 16, 16},      {"ics4", Bytes(128, 0), 16, 16},
        {"ics#", Bytes(64, 0), 16, 16},       {"icm8", Bytes(192, 0), 16, 12},
        {"icm4", Bytes(96, 0), 16, 12},       {"icm#", Bytes(48, 0), 16, 12},
        {"ih32", Bytes(48 * 48 * 4, 0), 48, 48},
    };
    for (const Case& c : cases) {
        OSType type = UInt32(UInt8(c.type[0])) << 24 | UInt32(UInt8(c.type[1])) << 16 | UInt32(UInt8(c.type[2])) << 8 |
                      UInt8(c.type[3]);
        Bytes d;
        d = family({{c.type, c.data}});
        std::vector<iconsdata::Element> els;
        ASSERT_TRUE(iconsdata::elements(d, els));
        images::PixelBuffer img;
        ASSERT_TRUE(iconsdata::decode(els, type, img)) << c.type;
        EXPECT_EQ(img.width, c.width) << c.type;
        EXPECT_EQ(img.height, c.height) << c.type;
        IconRef ref = fromdata(d);
        ASSERT_TRUE(ref) << c.type;
        EXPECT_TRUE(IsDataAvailableInIconRef(type, ref)) << c.type;
        // The largest size is compared with the width, so the 16 by 12 members count as 16.
        EXPECT_EQ(iconrefmaxsize(ref), c.width) << c.type;
        ReleaseIconRef(ref);
        // One byte short: missing.
        Bytes shorter(c.data.begin(), c.data.end() - 1);
        d = family({{c.type, shorter}});
        ASSERT_TRUE(iconsdata::elements(d, els));
        // A raw 'is32' that loses a byte no longer has 16 * 16 * 4 bytes and is no valid packed
        // data either: 1,023 zero bytes read as single literals give 511 values where three planes
        // need 768. For a PNG the byte lost is the last one of the file's closing checksum.
        EXPECT_FALSE(iconsdata::decode(els, type, img)) << c.type;
    }
}

TEST(IconReferences, StaleOnceReleasedAndCounted) {
    IconRef a, b;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &a), noErr);
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &b), noErr);
    EXPECT_EQ(a, b);
    // Both calls gave the same id, and each added an owner. The acquire below makes three, so two
    // releases leave the reference valid and the third ends it.
    EXPECT_EQ(GetIconRefOwners(a), 2);
    EXPECT_EQ(AcquireIconRef(a), noErr);
    EXPECT_EQ(ReleaseIconRef(a), noErr);
    EXPECT_EQ(ReleaseIconRef(a), noErr);
    EXPECT_TRUE(IsValidIconRef(a));
    EXPECT_EQ(ReleaseIconRef(a), noErr);
    EXPECT_FALSE(IsValidIconRef(a));
    Rect r{0, 0, 32, 32};
    Point pt{16, 16};
    qdtest::World world(32, 32);
    // From here on the id is stale. Calls that return an error give invalidIconRefErr, while the
    // yes-or-no calls just answer false; none of them may reach the icon that was freed.
    EXPECT_EQ(ReleaseIconRef(a), invalidIconRefErr);
    EXPECT_EQ(AcquireIconRef(a), invalidIconRefErr);
    EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, a), invalidIconRefErr);
    EXPECT_FALSE(PtInIconRef(&pt, &r, a));
    EXPECT_FALSE(IsDataAvailableInIconRef(FOUR_CHAR_CODE("icp5"), a));
    // A new reference to the same type is a new id.
    IconRef c;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &c), noErr);
    EXPECT_NE(c, a);
    ReleaseIconRef(c);
    EXPECT_FALSE(IsValidIconRef(IconRef()));
}

TEST(IconReferences, AReleasedIdStaysRefusedWhileOthersComeAndGo) {
    Bytes d = family({{"ics#", smallmono()}});
    IconRef stale = fromdata(d);
    ASSERT_TRUE(stale);
    ReleaseIconRef(stale);
    // At most one other reference is alive in each round, so freed storage has every chance of
    // being used again. The 100,000 rounds are more than 16 bits can count (65,536), so an id
    // built on a counter of that width would come round to the stale one.
    for (int i = 0; i < 100000; ++i) {
        IconRef other = fromdata(d);
        ASSERT_NE(other, stale);
        ReleaseIconRef(other);
    }
    // A live reference is held during the checks, so that a stale id wrongly matched to reused
    // storage would find a real icon there and be noticed.
    IconRef live = fromdata(d);
    Rect r{0, 0, 16, 16};
    Point pt{8, 8};
    IconFamilyHandle fam;
    qdtest::World world(16, 16);
    EXPECT_FALSE(IsValidIconRef(stale));
    EXPECT_EQ(GetIconRefOwners(stale), 0);
    EXPECT_EQ(AcquireIconRef(stale), invalidIconRefErr);
    EXPECT_EQ(ReleaseIconRef(stale), invalidIconRefErr);
    EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, stale), invalidIconRefErr);
    EXPECT_FALSE(PtInIconRef(&pt, &r, stale));
    EXPECT_FALSE(IsDataAvailableInIconRef(FOUR_CHAR_CODE("ics#"), stale));
    EXPECT_EQ(IconRefToIconFamily(stale, kSelectorAllAvailableData, &fam), invalidIconRefErr);
    // The size query has no error code to return, so 0 stands for a stale reference.
    EXPECT_EQ(iconrefmaxsize(stale), 0);
    EXPECT_TRUE(IsValidIconRef(live));
    ReleaseIconRef(live);
}

TEST(IconReferences, HitTestFollowsTheMask) {
    IconRef ref = fromdata(family({{"ics#", smallmono()}}));
    ASSERT_TRUE(ref);
    // Plotted centred at 32 pixels in a 40 by 32 rectangle: columns 4-35.
    Rect r{0, 0, 32, 40};
    struct Case {
        SInt16 h, v;
        bool hit;
    };
    // At twice its size the mask's left half covers columns 4-19. Point (5, 5) falls on icon
    // column 0, row 2, where the image bit is clear, and it still counts as a hit: the mask
    // decides, not the ink. The last two points lie beside the icon and outside the rectangle.
    for (const Case& c : {Case{5, 5, true}, Case{19, 30, true}, Case{21, 5, false}, Case{35, 20, false},
                          Case{2, 10, false}, Case{50, 10, false}}) {
        // Point takes the vertical coordinate first, while the cases are written as h, v.
        Point pt{c.v, c.h};
        EXPECT_EQ(bool(PtInIconRef(&pt, &r, ref)), c.hit) << c.h << "," << c.v;
    }
    ReleaseIconRef(ref);
}

TEST(IconReferences, PlottedAlignedAndScaled) {
    IconRef ref = fromdata(family({{"ics#", smallmono()}}));
    ASSERT_TRUE(ref);
    qdtest::World world(12, 8);
    Rect r{0, 0, 8, 12};
    EraseRect(&r);
    // The icon fits the 8-pixel height and so occupies columns 4-11 of the 12. The parts of the
    // mask where the image is clear are painted white and cannot be told from the erased
    // background in the expected rows.
    EXPECT_EQ(PlotIconRef(&r, kAlignRight, kTransformNone, 0, ref), noErr);
    // Halved to 8 pixels at the right: the mask's left half is columns 4-7,
    // the black square rows 2-5 columns 6-7 of it.
    EXPECT_EQ(world.text(), qdtest::rows({"............", "............", "......##....", "......##....",
                                          "......##....", "......##....", "............", "............"}));
    ReleaseIconRef(ref);
}

TEST(IconReferences, HugeRectanglesMakeOnlyWhatThePortShows) {
    IconRef ref = fromdata(family({{"ics#", smallmono()}}));
    ASSERT_TRUE(ref);
    qdtest::World world(4, 4);
    // 16 pixels become 40,000: the port shows a piece of the black square.
    Rect r{-30000, -10000, 30000, 30000};
    // The rectangle is 60,000 high, more than a signed 16-bit value holds, and a full copy of the
    // scaled icon would have 1.6 billion pixels. The icon's top left lands at (-10000, -20000)
    // with 2,500 port pixels to one of its own, so the port's corner shows column 4, row 8, inside
    // both the square and the mask.
    EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, 0, ref), noErr);
    EXPECT_EQ(world.text(), qdtest::rows({"####", "####", "####", "####"}));
    Point pt{2, 2};
    EXPECT_TRUE(PtInIconRef(&pt, &r, ref));
    ReleaseIconRef(ref);
}

// Fitted (fitrect), an icon is shrunk or grown to the rectangle; placed at
// its own size (placerect), content keeps its size where it fits and is
// shrunk, its proportions kept, where it does not. Both align it.
TEST(IconGeometry, FitAndAlign) {
    struct Case {
        Rect r;
        int w, h;
        SInt16 align;
        Rect expect;
        bool own = false;  // placerect
    };
    // Rectangles are top, left, bottom, right. Fitting 32 by 32 into 20 by 40 gives a side of 20,
    // and centring leaves 10 on the left. Placing 200 by 100 into a box 94 wide and 54 high scales
    // it to 94 by 47; the 7 rows left over are split with the odd one below, so it spans rows 3 to
    // 50. An empty rectangle gives an empty result.
    const Case cases[] = {
        {{0, 0, 32, 32}, 16, 16, kAlignNone, {0, 0, 32, 32}},
        {{0, 0, 20, 40}, 32, 32, kAlignAbsoluteCenter, {0, 10, 20, 30}},
        {{0, 0, 20, 40}, 32, 32, kAlignTopLeft, {0, 0, 20, 20}},
        {{0, 0, 20, 40}, 32, 32, kAlignBottomRight, {0, 20, 20, 40}},
        {{0, 0, 40, 20}, 32, 32, kAlignCenterBottom, {20, 0, 40, 20}},
        {{10, 10, 30, 30}, 16, 12, kAlignTop, {10, 10, 25, 30}},
        {{0, 0, 0, 10}, 16, 16, kAlignNone, {0, 0, 0, 0}},
        {{0, 0, 54, 94}, 16, 16, kAlignAbsoluteCenter, {19, 39, 35, 55}, true},
        {{0, 0, 54, 94}, 16, 16, kAlignCenterLeft, {19, 0, 35, 16}, true},
        {{0, 0, 54, 94}, 16, 16, kAlignCenterRight, {19, 78, 35, 94}, true},
        {{0, 0, 54, 94}, 94, 54, kAlignAbsoluteCenter, {0, 0, 54, 94}, true},
        {{0, 0, 54, 94}, 200, 100, kAlignAbsoluteCenter, {3, 0, 50, 94}, true},
        {{0, 0, 54, 94}, 40, 108, kAlignCenterLeft, {0, 0, 54, 20}, true},
    };
    for (const Case& c : cases) {
        Rect got = c.own ? iconsdata::placerect(c.r, c.w, c.h, c.align) : iconsdata::fitrect(c.r, c.w, c.h, c.align);
        EXPECT_TRUE(got.top == c.expect.top && got.left == c.expect.left && got.bottom == c.expect.bottom &&
                    got.right == c.expect.right)
            << c.align << (c.own ? " own" : "") << ": " << got.top << "," << got.left << "," << got.bottom << ","
            << got.right;
    }
}

// A family's own size in a box: its largest member that fits, else its
// smallest.
TEST(IconReferences, OwnSizeIsTheLargestMemberThatFits) {
    Bytes large(256, 0xFF);  // an 'ICN#' of 32 by 32: image and mask filled
    IconRef ref = fromdata(family({{"ics#", smallmono()}, {"ICN#", large}}));
    ASSERT_TRUE(ref);
    // A member exactly as large as the limit fits, so 32 gives 32 and 31 drops to 16. At a limit
    // of 10 nothing fits and the smallest member answers, larger than the limit; a caller must be
    // ready to shrink it.
    const struct {
        SInt16 limit, side;
    } sides[] = {{94, 32}, {32, 32}, {31, 16}, {18, 16}, {10, 16}};
    for (const auto& c : sides) EXPECT_EQ(iconrefownsize(ref, c.limit), c.side) << c.limit;
    ReleaseIconRef(ref);
    // A released reference has no size, so the fallback to the smallest member must not apply to
    // it.
    EXPECT_EQ(iconrefownsize(ref, 94), 0);
}

// A 'cicn' of 4 by 2 pixels at 1 bit (stored big-endian): white, black,
// white, black in each row, the mask leaving out the first column.
Bytes cicn() {
    Bytes d;
    auto w = [&](int v) {
        d.push_back(UInt8(v >> 8));
        d.push_back(UInt8(v));
    };
    // One map is 14 bytes with its row bytes at offset 4. The colour map's 50 bytes are followed
    // by the mask's map at 50 and the one-bit map at 64, and the mask test below changes bytes 54
    // and 55 on the strength of that.
    auto map = [&](int rowbytes) { w(0), w(0), w(rowbytes), w(0), w(0), w(2), w(4); };
    map(0x8002);
    w(0), w(0), w(0), w(0), w(72), w(0), w(72), w(0), w(0), w(1), w(1), w(1), w(0), w(0), w(0), w(0), w(0), w(0);
    map(2);
    map(2);
    // These four bytes, at offsets 78-81, are where the icon in memory keeps the handle of its
    // pixels.
    w(0), w(0);
    w(0x7000), w(0x7000);  // mask
    // The one-bit image differs from the colour pixels on purpose of the last check in
    // ByteTablesPlot: 0110 and 1001 here against 0101 in both rows there, so the result tells
    // which of the two was drawn.
    w(0x6000), w(0x9000);  // one-bit image
    // The last word is the highest colour index, not the number of colours: 1 announces the two
    // entries that follow, white for index 0 and black for index 1.
    w(0), w(0), w(0), w(1);
    w(0), w(0xFFFF), w(0xFFFF), w(0xFFFF);
    w(1), w(0), w(0), w(0);
    w(0x5000), w(0x5000);  // pixels
    return d;
}

TEST(ColourIcons, ByteTablesPlot) {
    Bytes d = cicn();
    CIconHandle icon = NewCIconFromData(d.data(), Size(d.size()));
    ASSERT_TRUE(icon);
    {
        qdtest::World world(8, 4);
        Rect all{0, 0, 4, 8};
        RGBColor grey{0x8000, 0x8000, 0x8000};
        RGBForeColor(&grey);
        // On a grey ground the masked-off column can be told from the icon's white pixels; on a
        // white one both would look alike.
        PaintRect(&all);
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        Rect r{0, 0, 4, 8};  // stretched twice
        PlotCIcon(&r, icon);
        EXPECT_EQ(world.text({{0x808080, 'g'}}), qdtest::rows({"gg##..##", "gg##..##", "gg##..##", "gg##..##"}));
        RGBForeColor(&grey);
        PaintRect(&all);
        RGBForeColor(&black);
        // Kept in proportion on the right of a flat rectangle, selected: white darkens.
        Rect flat{0, 0, 2, 8};
        // The 4 by 2 icon keeps its size in the 8 by 2 rectangle and sits in columns 4-7. Column 4
        // is masked off and stays grey, selection halves white from 0xFF to 0x7F, and black is
        // unchanged.
        EXPECT_EQ(PlotCIconHandle(&flat, kAlignRight, kTransformSelected, icon), noErr);
        EXPECT_EQ(world.text({{0x808080, 'g'}, {0x7F7F7F, 'd'}}),
                  qdtest::rows({"ggggg#d#", "ggggg#d#", "gggggggg", "gggggggg"}));
    }
    DisposeCIcon(icon);
    EXPECT_FALSE(IsValidHandle(icon));
    // Damaged forms are refused: cut anywhere, or a mask of 0 row bytes.
    for (std::size_t cut : {std::size_t(10), std::size_t(81), std::size_t(86), std::size_t(95), d.size() - 1}) {
        // The cuts fall in the first map, one byte before the end of the 82-byte header, right
        // after the 4-byte mask, inside the colour table's header, and in the last byte of the
        // pixels.
        Bytes shorter(d.begin(), d.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(NewCIconFromData(shorter.data(), Size(shorter.size()))) << cut;
    }
    Bytes nomask = d;
    nomask[54] = nomask[55] = 0;
    EXPECT_FALSE(NewCIconFromData(nomask.data(), Size(nomask.size())));
    // A colour icon whose pixel handle is gone plots its one-bit image.
    icon = NewCIconFromData(d.data(), Size(d.size()));
    ASSERT_TRUE(icon);
    UInt32 pixels;
    // The handle is copied out in the machine's own byte order, unlike the big-endian data the
    // icon was made from. Offset 78 is not a multiple of 4, so memcpy is used rather than a read
    // through a UInt32 pointer.
    std::memcpy(&pixels, deref(icon) + 78, 4);
    // The icon still holds the number of the freed handle. PlotCIcon has to notice that it is no
    // longer valid, and DisposeCIcon at the end must cope with it as well.
    DisposeHandle(Handle(pixels));
    {
        qdtest::World world(4, 2);
        Rect r{0, 0, 2, 4};
        PlotCIcon(&r, icon);
        EXPECT_EQ(world.text(), qdtest::rows({".##.", "...#"}));  // the mask leaves out the first column
    }
    DisposeCIcon(icon);
}

TEST(BlackAndWhiteIcons, ByteTablesPlot) {
    // Blocks of 4 by 4 pixels: a diagonal and the top row of blocks.
    Bytes icon(128, 0);
    // A row is 4 bytes with the leftmost pixel in the high bit. For x = 13, y = 12 both block
    // numbers are 3, so bit 0x80 >> 5 = 0x04 is set in byte 4 * 12 + 1 = 49.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x / 4 == y / 4 || y < 4) icon[std::size_t(4 * y + x / 8)] |= UInt8(0x80 >> (x % 8));
    Handle h;
    ASSERT_EQ(PtrToHand(icon.data(), &h, 128), noErr);
    {
        qdtest::World world(8, 8);
        RGBColor grey{0x8000, 0x8000, 0x8000};
        RGBForeColor(&grey);
        Rect r{0, 0, 8, 8};
        PaintRect(&r);
        // Shrunk to a quarter: clear bits white with PlotIcon, untouched with
        // PlotIconHandle.
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        // Shrinking 32 pixels to 8 maps one 4 by 4 block to one pixel. Since a block is a single
        // colour, the expected rows do not depend on which of its pixels is sampled.
        PlotIcon(&r, h);
        EXPECT_EQ(world.text(), qdtest::rows({"########", ".#......", "..#.....", "...#....", "....#...",
                                              ".....#..", "......#.", ".......#"}));
        RGBForeColor(&grey);
        PaintRect(&r);
        EXPECT_EQ(PlotIconHandle(&r, kAlignNone, kTransformNone, h), noErr);
        EXPECT_EQ(world.text({{0x808080, 'g'}}), qdtest::rows({"########", "g#gggggg", "gg#ggggg", "ggg#gggg",
                                                                "gggg#ggg", "ggggg#gg", "gggggg#g", "ggggggg#"}));
    }
    Handle cut;
    ASSERT_EQ(PtrToHand(icon.data(), &cut, 100), noErr);
    Rect r{0, 0, 8, 8};
    // An icon of this kind needs 128 bytes, and the handle holds 100. The size must be checked
    // before the bits are read, as the plot would otherwise run past the handle's end.
    EXPECT_EQ(PlotIconHandle(&r, kAlignNone, kTransformNone, cut), paramErr);
    DisposeHandle(cut);
    DisposeHandle(h);
}

// Callback for ForEachIconDo. It notes the types in the order visited and receives a pointer to
// the member's handle, through which it can put another handle in the suite. Its error for 'is32'
// lets the test see the walk stop there.
OSErr countmembers(ResType type, Handle* icon, void* data) {
    auto* seen = static_cast<std::vector<ResType>*>(data);
    seen->push_back(type);
    if (type == FOUR_CHAR_CODE("ics8")) {
        // Replace the member's handle: the suite keeps the new one.
        DisposeHandle(*icon);
        EXPECT_EQ(PtrToHand("x", icon, 1), noErr);
    }
    return type == FOUR_CHAR_CODE("is32") ? -1 : noErr;
}

TEST(IconSuites, MembersActionsAndPlotting) {
    IconSuiteRef suite;
    ASSERT_EQ(NewIconSuite(&suite), noErr);
    Handle mono, small8, large;
    Bytes m = smallmono();
    EXPECT_EQ(PtrToHand(m.data(), &mono, Size(m.size())), noErr);
    EXPECT_EQ(PtrToHand(Bytes(256, 5).data(), &small8, 256), noErr);
    // These 256 zero bytes are too few for an 'is32': raw data needs 1,024, and read as packed
    // data they yield 128 of 768 values. The member can be stored and fetched but not decoded, so
    // plotting has to fall back to the 8-bit one.
    EXPECT_EQ(PtrToHand(Bytes(256, 0).data(), &large, 256), noErr);
    ASSERT_EQ(AddIconToSuite(small8, suite, FOUR_CHAR_CODE("ics8")), noErr);
    ASSERT_EQ(AddIconToSuite(mono, suite, FOUR_CHAR_CODE("ics#")), noErr);
    ASSERT_EQ(AddIconToSuite(large, suite, FOUR_CHAR_CODE("is32")), noErr);
    Handle got;
    EXPECT_EQ(GetIconFromSuite(&got, suite, FOUR_CHAR_CODE("ics#")), noErr);
    // The suite hands back the very handle that was added, not a copy of it.
    EXPECT_EQ(got, mono);
    EXPECT_EQ(GetIconFromSuite(&got, suite, FOUR_CHAR_CODE("ICN#")), resNotFound);
    {
        qdtest::World world(16, 16);
        Rect r{0, 0, 16, 16};
        EXPECT_EQ(PlotIconSuite(&r, kAlignNone, kTransformNone, suite), noErr);
        EXPECT_EQ(world.pixel(0, 0), 0xFFFF00u);  // the 8-bit member, in its mask
        EXPECT_EQ(world.pixel(12, 0), 0xFFFFFFu);
    }
    // Family order, only the selected sizes, stopping at the first error.
    std::vector<ResType> seen;
    // The members were added as 'ics8' and then 'ics#', yet 'ics#' is visited first, so the order
    // does not come from the adding.
    EXPECT_EQ(ForEachIconDo(suite, kSelectorSmall1Bit | kSelectorSmall8Bit, countmembers, &seen), noErr);
    EXPECT_EQ(seen, (std::vector<ResType>{FOUR_CHAR_CODE("ics#"), FOUR_CHAR_CODE("ics8")}));
    EXPECT_EQ(GetIconFromSuite(&got, suite, FOUR_CHAR_CODE("ics8")), noErr);
    // The one-byte handle put in by the callback is now the member; the old handle was disposed of
    // there and must not be kept by the suite.
    EXPECT_EQ(GetHandleSize(got), 1);
    seen.clear();
    EXPECT_EQ(ForEachIconDo(suite, kSelectorAllAvailableData, countmembers, &seen), -1);
    EXPECT_EQ(seen.back(), FOUR_CHAR_CODE("is32"));
    // Passing true frees the member handles along with the suite, so the test does not dispose of
    // mono, large or the replacement itself.
    EXPECT_EQ(DisposeIconSuite(suite, true), noErr);
    EXPECT_FALSE(IsValidHandle(mono));
    EXPECT_FALSE(IsValidHandle(suite));
}

TEST(IconFamilies, ToFamilyAndMemberData) {
    IconRef ref = fromdata(family({{"ics#", smallmono()}, {"ics8", Bytes(256, 5)}}));
    ASSERT_TRUE(ref);
    IconFamilyHandle fam;
    ASSERT_EQ(IconRefToIconFamily(ref, kSelectorSmall1Bit, &fam), noErr);
    Handle h = NewHandle(0);
    EXPECT_EQ(GetIconFamilyData(fam, FOUR_CHAR_CODE("ics#"), h), noErr);
    EXPECT_EQ(GetHandleSize(h), 64);
    // The reference does have an 'ics8', but the selector asked for the small one-bit size alone,
    // so the family made from it lacks that member.
    EXPECT_EQ(GetIconFamilyData(fam, FOUR_CHAR_CODE("ics8"), h), noIconDataAvailableErr);
    SetHandleSize(h, 256);
    EXPECT_EQ(SetIconFamilyData(fam, FOUR_CHAR_CODE("ics8"), h), noErr);
    // Emptying the handle first shows that GetIconFamilyData sizes it to the member by itself.
    SetHandleSize(h, 0);
    EXPECT_EQ(GetIconFamilyData(fam, FOUR_CHAR_CODE("ics8"), h), noErr);
    EXPECT_EQ(GetHandleSize(h), 256);
    // The family header is 8 bytes; the members take 8 + 64 = 72 and 8 + 256 = 264, which makes
    // 344 together.
    EXPECT_EQ(GetHandleSize(fam), 8 + 72 + 264);
    DisposeHandle(h);
    DisposeHandle(fam);
    ReleaseIconRef(ref);
}

TEST(SystemIcons, EveryTypeGivesAValidIcon) {
    ASSERT_EQ(systemicontypes().size(), 134u);
    qdtest::World world(32, 32);
    for (OSType type : systemicontypes()) {
        IconRef ref;
        ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, type, &ref), noErr);
        ASSERT_TRUE(IsValidIconRef(ref));
        EXPECT_GE(iconrefmaxsize(ref), 16);
        Rect r{0, 0, 32, 32};
        // Without erasing, ink left by the icon before would let a type that draws nothing pass.
        EraseRect(&r);
        EXPECT_EQ(PlotIconRef(&r, kAlignAbsoluteCenter, kTransformNone, 0, ref), noErr);
        bool drawn = false;
        for (int y = 0; y < 32 && !drawn; ++y)
            for (int x = 0; x < 32 && !drawn; ++x) drawn = world.pixel(x, y) != 0xFFFFFF;
        EXPECT_TRUE(drawn) << std::hex << type;
        ReleaseIconRef(ref);
    }
}

TEST(SystemIcons, TypesWithoutAnIconShareTheGenericDocument) {
    IconRef docu, unknown, other, folder;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, kGenericDocumentIcon, &docu), noErr);
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("zq!7"), &unknown), noErr);
    ASSERT_EQ(GetIconRef(0, FOUR_CHAR_CODE("ABCD"), FOUR_CHAR_CODE("fold"), &other), noErr);
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &folder), noErr);
    EXPECT_EQ(unknown, docu);  // a caller can tell "no icon of that type" by comparing
    EXPECT_EQ(other, docu);
    EXPECT_NE(folder, docu);
    // Three of these are the same id, and each successful GetIconRef added an owner, so it has to
    // be released three times.
    for (IconRef r : {docu, unknown, other, folder}) ReleaseIconRef(r);
}

TEST(SystemIcons, GenericDocumentWithoutTheTheme) {
    setenv("VELMORA_ICON_THEME", "/nonexistent", 1);
    IconRef ref;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, kGenericDocumentIcon, &ref), noErr);
    EXPECT_TRUE(IsDataAvailableInIconRef(FOUR_CHAR_CODE("icp5"), ref));
    EXPECT_EQ(iconrefmaxsize(ref), 32);
    // Point is vertical first: the corner is row 1, column 30, at the top right of the icon.
    Point corner{1, 30}, middle{16, 16};
    Rect r{0, 0, 32, 32};
    EXPECT_FALSE(PtInIconRef(&corner, &r, ref));  // the folded corner is cut away
    EXPECT_TRUE(PtInIconRef(&middle, &r, ref));
    ReleaseIconRef(ref);
    unsetenv("VELMORA_ICON_THEME");
}

// A theme whose files are no plain files (the theme folder may be the
// user's): a named pipe, a folder and a link to a device in the places of
// the folder icon's PNG files are passed over at once, and the folder is
// drawn as the generic document. The pipe held the player in open() for ever.
TEST(SystemIcons, ThemeFilesThatAreNoPlainFilesArePassedOver) {
    testsupport::TempDir theme;
    const struct {
        const char* size;
        const char* kind;
    } members[] = {{"16x16", "pipe"}, {"32x32", "folder"}, {"64x64", "device"}};
    std::filesystem::path pipe;
    for (const auto& m : members) {
        const std::filesystem::path folder = theme / m.size / "places";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "folder.png";
        if (std::strcmp(m.kind, "pipe") == 0) {
            // Opening a named pipe for reading normally blocks until somebody opens it for
            // writing, and nobody does so here.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            pipe = file;
        } else if (std::strcmp(m.kind, "folder") == 0) {
            std::filesystem::create_directory(file);
        } else {
            std::filesystem::create_symlink("/dev/null", file);
        }
    }
    setenv("VELMORA_ICON_THEME", theme.path().c_str(), 1);
    IconRef folder{};
    OSErr err = noErr;
    SInt16 side = 0;
    EXPECT_TRUE(testsupport::returnswithoutwaiting(pipe, [&] {
        // Making the reference does not read the theme yet, so the size query has to be inside the
        // timed call too; otherwise the files would be opened outside it.
        err = GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &folder);
        side = iconrefmaxsize(folder);  // the theme is read at the first look
    }));
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(side, 32);  // the generic document drawn here
    ReleaseIconRef(folder);
    unsetenv("VELMORA_ICON_THEME");
}

// A system icon's theme files are read at the reference's first use, from
// the theme the reference was made in: whatever the first use is, it sees
// the theme's icon even when the theme setting changed in between.
TEST(SystemIcons, TheFirstUseReadsTheThemeTheReferenceWasMadeIn) {
    images::PixelBuffer red;
    red.width = red.height = 64;
    red.pixels.assign(64 * 64, 0xFFFF0000u);
    std::vector<UInt8> png;
    ASSERT_EQ(images::writepng(red, png), noErr);
    const struct {
        const char* use;
        // Each check must fail for the generic document that a missing theme gives. That icon's
        // largest size is 32 and it has a cut corner, so a size of 64, an 'icp6' member, a red
        // centre or a hit in the corner can come from the red folder alone.
        std::function<bool(IconRef)> sees;  // true when it saw the theme's 64-pixel red folder
    } uses[] = {
        {"largest size", [](IconRef r) { return iconrefmaxsize(r) == 64; }},
        {"data available", [](IconRef r) { return IsDataAvailableInIconRef(FOUR_CHAR_CODE("icp6"), r) != 0; }},
        {"family",
         [](IconRef r) {
             IconFamilyHandle fam{};
             if (IconRefToIconFamily(r, kSelectorAllAvailableData, &fam) != noErr) return false;
             Handle h = NewHandle(0);
             const bool has = GetIconFamilyData(fam, FOUR_CHAR_CODE("icp6"), h) == noErr && GetHandleSize(h) > 0;
             DisposeHandle(h);
             DisposeHandle(fam);
             return has;
         }},
        {"plot",
         [](IconRef r) {
             qdtest::World world(32, 32);
             Rect box{0, 0, 32, 32};
             EraseRect(&box);
             return PlotIconRef(&box, kAlignAbsoluteCenter, kTransformNone, 0, r) == noErr &&
                    (world.pixel(16, 16) & 0xFFFFFF) == 0xFF0000;
         }},
        {"hit", [](IconRef r) {
             // The generic document's folded corner is cut away; the red square has none.
             Point corner{1, 30};
             Rect box{0, 0, 32, 32};
             return PtInIconRef(&corner, &box, r) != 0;
         }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.use);
        // The theme and the reference are made anew for each use and released at the end of the
        // round. A reference kept from the round before would already have read its files, and the
        // use would no longer be the first.
        testsupport::TempDir theme;
        const std::filesystem::path folder = theme / "64x64" / "places";
        std::filesystem::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the whole PNG is on disk
        // before the theme is read.
        std::ofstream(folder / "folder.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                     std::streamsize(png.size()));
        setenv("VELMORA_ICON_THEME", theme.path().c_str(), 1);
        IconRef ref{};
        ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &ref), noErr);
        // The setting changes after the reference is made and before anything looks at it. Reading
        // the setting at first use instead would find no theme and give the generic document.
        setenv("VELMORA_ICON_THEME", "/nonexistent", 1);
        EXPECT_TRUE(u.sees(ref));
        EXPECT_TRUE(u.sees(ref));  // and the same again
        ReleaseIconRef(ref);
    }
    unsetenv("VELMORA_ICON_THEME");
}

// --- files made by png2icns ---------------------------------------------------------------

std::filesystem::path scratch() {
    // The process id in the name keeps test runs at the same time from writing over each other's
    // files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmora-icons-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

images::PixelBuffer pattern(int side) {
    images::PixelBuffer img;
    img.width = img.height = side;
    img.pixels.resize(std::size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The left eighth is fully transparent. Elsewhere alpha climbs from 0x40 in the top
            // row to 0x40 + 0xBF = 0xFF in the bottom one, so wrong rows show in alpha, wrong
            // columns in the red ramp, and the green squares of 4 pixels break up long runs.
            UInt32 a = x < side / 8 ? 0 : 0x40 + UInt32(y * 0xBF / (side - 1));
            UInt32 r = UInt32(x * 255 / (side - 1)), g = (x / 4 + y / 4) % 2 ? 0xE0 : 0x20, b = 0x80;
            img.pixels[std::size_t(y * side + x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return img;
}

// Within one level of each channel; colours only where the pixel shows.
int differences(const images::PixelBuffer& a, const images::PixelBuffer& b) {
    // Pictures of different sizes give -1, which no caller can take for "no differences".
    if (a.width != b.width || a.height != b.height) return -1;
    int bad = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        UInt32 p = a.pixels[i], q = b.pixels[i];
        // Alpha comes first, at shift 24, and is compared in every case. The three colours follow
        // when both pixels have some alpha, because the colour under a fully transparent pixel may
        // be lost in a file. The break counts a pixel once however many channels differ.
        int shifts = (p >> 24) && (q >> 24) ? 4 : 1;
        for (int c = 0; c < shifts; ++c) {
            int s = 24 - 8 * c;
            if (std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) > 1) {
                ++bad;
                break;
            }
        }
    }
    return bad;
}

Bytes readall(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty result and no error, so the failure shows up at
    // the assertion that uses the bytes.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IconFamilies, Png2icnsFilesReadBackToTheirPixels) {
    if (std::system("command -v png2icns >/dev/null && command -v icns2png >/dev/null") != 0)
        GTEST_SKIP() << "png2icns and icns2png (icnsutils) are not installed";
    std::filesystem::path dir = scratch();
    const int sides[] = {16, 32, 48, 128, 256, 512};
    // The types run parallel to the sides above: the member at index i must hold the picture of
    // sides[i] pixels, so a change to one list needs the same change in the other.
    const char* types[] = {"is32", "il32", "ih32", "it32", "ic08", "ic09"};
    std::string command = "cd " + dir.string() + " && png2icns out.icns";
    for (int side : sides) {
        Bytes png;
        ASSERT_EQ(images::writepng(pattern(side), png), noErr);
        std::string name = "p" + std::to_string(side) + ".png";
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        command += " " + name;
    }
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    Bytes icns = readall(dir / "out.icns");
    std::vector<iconsdata::Element> els;
    ASSERT_TRUE(iconsdata::elements(icns, els));
    IconRef ref = fromdata(icns);
    ASSERT_TRUE(ref);
    EXPECT_EQ(iconrefmaxsize(ref), 512);
    ASSERT_EQ(std::system(("cd " + dir.string() + " && icns2png -x out.icns >/dev/null 2>&1").c_str()), 0);
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        const char* t = types[i];
        OSType type = UInt32(UInt8(t[0])) << 24 | UInt32(UInt8(t[1])) << 16 | UInt32(UInt8(t[2])) << 8 | UInt8(t[3]);
        EXPECT_TRUE(IsDataAvailableInIconRef(type, ref)) << types[i];
        images::PixelBuffer ours, theirs;
        ASSERT_TRUE(iconsdata::decode(els, type, ours)) << types[i];
        // Two comparisons are made: with the pattern that went into the file, and further down
        // with what icns2png extracts from the same member. The second shows whether another
        // reader of the format agrees with decode.
        EXPECT_EQ(differences(ours, pattern(sides[i])), 0) << types[i];
        std::string extracted = "out_" + std::to_string(sides[i]) + "x" + std::to_string(sides[i]) + "x32.png";
        ASSERT_EQ(images::readpng(readall(dir / extracted), theirs), noErr) << extracted;
        EXPECT_EQ(differences(ours, theirs), 0) << types[i];
    }
    ReleaseIconRef(ref);
    std::filesystem::remove_all(dir);
}

} // namespace
