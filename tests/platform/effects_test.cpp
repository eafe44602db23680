// The video effects: parameter atoms, the frames of each transition and the
// filters; a dissolve's middle frame against ImageMagick's mean of both images.
#include "platform/images.h"
#include "platform/movies/effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using velfx::ImageRef;

// Owns its pixels, row by row without padding. A ref only borrows them, so the Image must outlive
// it and the vector must not be resized meanwhile.
struct Image {
    std::vector<UInt32> pixels;
    SInt32 width, height;
    Image(SInt32 w, SInt32 h, UInt32 fill = 0xFF000000) : pixels(size_t(w) * size_t(h), fill), width(w), height(h) {}
    ImageRef ref() { return ImageRef{pixels.data(), width, height, width * 4}; }
    // Drops the alpha byte, so expected colours are written as 0xRRGGBB. Coordinates are not
    // checked.
    UInt32 at(int x, int y) const { return pixels[size_t(y * width + x)] & 0xFFFFFF; }
};

constexpr UInt32 red = 0xFFFF0000, blue = 0xFF0000FF;

// Atom data is big-endian whatever the machine, so the bytes are split by shifts and not copied
// from memory.
std::vector<UInt8> number(UInt32 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }

TEST(Effects, AtomsAreFoundByTypeAndId) {
    const std::vector<UInt8> c = velfx::makecontainer({{FOUR_CHAR_CODE("wpID"), 1, number(2)},
                                                       {FOUR_CHAR_CODE("wpID"), 2, number(7)},
                                                       {FOUR_CHAR_CODE("brit"), 1, {0xFF, 0x9C}}});
    EXPECT_EQ(velfx::atomnumber(c, FOUR_CHAR_CODE("wpID"), 1, 0), 2);
    EXPECT_EQ(velfx::atomnumber(c, FOUR_CHAR_CODE("wpID"), 2, 0), 7);
    // Two bytes of data are read as a signed number: 0xFF9C is 65436, less 65536 gives -100.
    EXPECT_EQ(velfx::atomnumber(c, FOUR_CHAR_CODE("brit"), 1, 0), -100);
    // No such atom exists, so the caller's default comes back.
    EXPECT_EQ(velfx::atomnumber(c, FOUR_CHAR_CODE("pdir"), 1, 3), 3);
    // Without the container's header the atoms are found alike; damaged sizes end the search.
    const std::vector<UInt8> bare(c.begin() + 12, c.end());
    EXPECT_EQ(velfx::atomnumber(bare, FOUR_CHAR_CODE("wpID"), 2, 0), 7);
    // Tries every truncation, the empty one included. The results are dropped because only a
    // search that stays within the bytes matters here.
    for (size_t cut = 0; cut < c.size(); ++cut) {
        std::vector<UInt8> damaged(c.begin(), c.begin() + long(cut));
        (void)velfx::atomnumber(damaged, FOUR_CHAR_CODE("brit"), 1, 0);
    }
    std::vector<UInt8> lying = c;
    // Past the 12-byte header and the 20 bytes of the enclosing atom, offset 3 is the low byte of
    // the child's big-endian size. At 255 it reaches beyond the end, so the search can't step over
    // it to "brit" and returns the default 0.
    lying[12 + 20 + 3] = 0xFF;  // the first child claims more than there is
    EXPECT_EQ(velfx::atomnumber(lying, FOUR_CHAR_CODE("brit"), 1, 0), 0);
}

TEST(Effects, TransitionsGoFromTheFirstImageToTheSecond) {
    // Only the first letter of each key counts: w selects "wpID", p selects "pdir" and anything
    // else "rvrs".
    auto atoms = [](std::initializer_list<std::pair<const char*, UInt32>> list) {
        std::vector<velfx::Atom> v;
        for (auto [type, value] : list)
            v.push_back({FOUR_CHAR_CODE(type[0] == 'w' ? "wpID" : type[0] == 'p' ? "pdir" : "rvrs"), 1, number(value)});
        return velfx::makecontainer(v);
    };
    // At the halfway frame of 10 x 10 images: the colour of probe points.
    const struct {
        const char* what;
        OSType type;
        std::vector<UInt8> params;
        int x, y;
        UInt32 expected;
    } cases[] = {
        {"wipe right, left half new", velfx::wipe, atoms({{"w", 1}}), 2, 5, 0x0000FF},
        {"wipe right, right half old", velfx::wipe, atoms({{"w", 1}}), 7, 5, 0xFF0000},
        {"wipe left, right half new", velfx::wipe, atoms({{"w", 1}, {"r", 1}}), 7, 5, 0x0000FF},
        {"wipe down, top new", velfx::wipe, atoms({{"w", 2}}), 5, 2, 0x0000FF},
        {"wipe up, top old", velfx::wipe, atoms({{"w", 2}, {"r", 1}}), 5, 2, 0xFF0000},
        {"iris open, centre new", velfx::iris, {}, 5, 5, 0x0000FF},
        {"iris open, corner old", velfx::iris, {}, 0, 0, 0xFF0000},
        {"iris close, corner new", velfx::iris, atoms({{"r", 1}}), 0, 0, 0x0000FF},
        {"push right, left half new", velfx::push, atoms({{"p", 2}}), 2, 5, 0x0000FF},
        {"push up, bottom new", velfx::push, atoms({{"p", 3}}), 5, 8, 0x0000FF},
        {"slide left, left half old", velfx::slide, atoms({{"p", 1}}), 2, 5, 0xFF0000},
        {"slide down, top new", velfx::slide, atoms({{"p", 4}}), 5, 2, 0x0000FF},
        {"zoom open, centre new", velfx::zoom, {}, 5, 5, 0x0000FF},
        {"zoom open, corner old", velfx::zoom, {}, 0, 0, 0xFF0000},
        {"zoom close, corner new", velfx::zoom, atoms({{"r", 1}}), 0, 0, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        velfx::Transition t;
        ASSERT_EQ(velfx::preparetransition(c.type, c.params, &t), noErr);
        Image a(10, 10, red), b(10, 10, blue), out(10, 10);
        // At step 5 of 10 a wipe's edge stands at column or row 5, so probes at 2 and 7 lie
        // clearly on either side of it.
        velfx::transitionframe(t, a.ref(), b.ref(), out.ref(), 5, 10);
        EXPECT_EQ(out.at(c.x, c.y), c.expected);
        // The first frame shows the first image, the last the second.
        velfx::transitionframe(t, a.ref(), b.ref(), out.ref(), 0, 10);
        // The output still holds the halfway frame, so a probe that was already blue must be
        // painted red again: each frame has to be drawn in full, not on top of the one before.
        EXPECT_EQ(out.at(c.x, c.y), 0xFF0000u);
        velfx::transitionframe(t, a.ref(), b.ref(), out.ref(), 10, 10);
        EXPECT_EQ(out.at(c.x, c.y), 0x0000FFu);
    }
    velfx::Transition t;
    EXPECT_EQ(velfx::preparetransition(FOUR_CHAR_CODE("nope"), {}, &t), paramErr);
}

TEST(Effects, Filters) {
    // Reads the centre of a 3 by 3 image, the one pixel with all eight neighbours present. EXPECT
    // is used because ASSERT can't stand in a lambda that returns a value.
    auto one = [](OSType type, std::vector<UInt8> params, UInt32 pixel) {
        Image image(3, 3, pixel);
        EXPECT_EQ(velfx::applyfilter(type, params, image.ref()), noErr);
        return image.at(1, 1);
    };
    EXPECT_EQ(one(velfx::blur, {}, 0xFF808080), 0x808080u);
    EXPECT_EQ(one(velfx::edges, {}, 0xFF808080), 0x000000u);  // a flat image has no edges
    // Contrast 100 doubles each channel's distance from 128: 0x90 (144) becomes 160 or 0xA0, 0x70
    // (112) becomes 96 or 0x60, and 0x20 (32) would be -64 and is held at 0.
    EXPECT_EQ(one(velfx::brightcontrast,
                  velfx::makecontainer({{FOUR_CHAR_CODE("cntr"), 1, number(100)}}), 0xFF907020),
              0xA06000u);
    EXPECT_EQ(one(velfx::tint, {}, 0xFFFFFFFF), 0xB09060u);
    // A blur spreads one bright pixel over its neighbours.
    Image dot(3, 3, 0xFF000000);
    // Index 4 is the centre, row 1 times 3 plus column 1.
    dot.pixels[4] = 0xFF909090;
    (void)velfx::applyfilter(velfx::blur, {}, dot.ref());
    // 0x90 is 144, and a ninth of it is 16 or 0x10. The divisor stays nine even at a corner, where
    // only four pixels of the window lie inside the image.
    EXPECT_EQ(dot.at(0, 0), 0x101010u);
    Image any(2, 2);
    // A dissolve needs two images, so the filter call refuses its type.
    EXPECT_EQ(velfx::applyfilter(velfx::dissolve, {}, any.ref()), paramErr);
}

TEST(Effects, DissolveMiddleFrameIsTheMeanOfBothImages) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const int w = 64, h = 48;
    Image a(w, h), b(w, h), out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both gradients keep each channel within a byte, or it would spill into the next one:
            // x * 4 reaches 252 and y * 5 reaches 235, while x * y can reach 2961 and is masked.
            a.pixels[size_t(y * w + x)] = 0xFF000000 | UInt32(x * 4) << 16 | UInt32(y * 5) << 8 | UInt32((x * y) & 0xFF);
            b.pixels[size_t(y * w + x)] = 0xFF000000 | UInt32(255 - y * 3) << 16 | UInt32(x * 3 + 1) << 8 | 0x77;
        }
    velfx::Transition t;
    ASSERT_EQ(velfx::preparetransition(velfx::dissolve, {}, &t), noErr);
    velfx::transitionframe(t, a.ref(), b.ref(), out.ref(), 3, 6);

    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmora-dissolve-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path dir = pattern;
    for (auto [name, image] : {std::pair{"a.png", &a}, std::pair{"b.png", &b}}) {
        std::vector<UInt8> png;
        ASSERT_EQ(images::writepng(images::PixelView(image->pixels.data(), w, h), png), noErr);
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before convert reads it.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    const std::string command = "cd " + dir.string() + " && convert a.png b.png -evaluate-sequence mean mean.png";
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    std::ifstream in(dir / "mean.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    images::PixelBuffer mean;
    ASSERT_EQ(images::read(bytes, mean), noErr);
    // The sizes must match before the loop below, which reads both images with the same
    // coordinates.
    ASSERT_EQ(mean.width, w);
    ASSERT_EQ(mean.height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((out.at(x, y) >> shift) & 0xFF) - int((mean.at(x, y) >> shift) & 0xFF)));
    // Halves may be rounded either way: at x 1, y 0 the reds are 4 and 255, whose mean is 129.5,
    // so 129 and 130 both pass.
    EXPECT_LE(worst, 1);
    std::filesystem::remove_all(dir);
}

} // namespace
