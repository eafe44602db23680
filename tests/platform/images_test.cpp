/*
 * Exercises image reading and writing for PNG, TIFF, BMP, GIF and JPEG by sending small generated
 * pictures through them and comparing pixels. A picture goes from a generator to a writer, then
 * back through a reader or through ImageMagick's convert, and samepixels judges the result within
 * a tolerance suited to the format. The ImageMagick tests pass pixels through raw RGBA files and
 * are skipped where convert is absent. Other tests feed in hand-built, truncated or altered bytes
 * and look at the error code and at what is left in the buffer.
 */
#include "platform/images.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using images::Format;
using images::PixelBuffer;

namespace {

// Packs one pixel as 0xAARRGGBB, so argb(128, 255, 0, 0) is 0x80FF0000. Nothing is masked: each
// argument must be 0 to 255, or it spills into the channel above.
constexpr UInt32 argb(UInt32 a, UInt32 r, UInt32 g, UInt32 b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// A 7 x 5 image of few colours (so GIF keeps them exactly); with alpha, its
// last column is transparent and one pixel half transparent.
PixelBuffer sample(bool withalpha) {
    PixelBuffer b;
    b.width = 7;
    b.height = 5;
    // Six opaque colours, picked by (x + 2 * y) % 6. Row 0 starts at red and row 1 two entries on,
    // at blue, so rows that slip or swap with a neighbour change the pixels.
    const UInt32 colours[] = {argb(255, 255, 0, 0), argb(255, 0, 128, 0), argb(255, 0, 0, 255),
                              argb(255, 255, 255, 255), argb(255, 12, 34, 56), argb(255, 0, 0, 0)};
    for (SInt32 y = 0; y < b.height; ++y)
        for (SInt32 x = 0; x < b.width; ++x) b.pixels.push_back(colours[(x + 2 * y) % 6]);
    if (withalpha) {
        // The 7 repeats the width set above, so the two must change together. Zero is alpha 0 with
        // black beneath.
        for (SInt32 y = 0; y < b.height; ++y) b.pixels[size_t(y * 7 + 6)] = 0;
        // Index 8 is x 1, y 1 (1 * 7 + 1). samplefor overwrites this same index for formats
        // without partial alpha.
        b.pixels[8] = argb(128, 255, 0, 0);
    }
    return b;
}

// A larger photograph-like image for the lossy format.
PixelBuffer gradient() {
    PixelBuffer b;
    b.width = 32;
    b.height = 24;
    // The factors keep each channel in a byte without masking: red reaches 31 * 8 = 248, green 23
    // * 10 = 230, and blue runs from 128 - 46 = 82 to 128 + 62 = 190. A larger size needs smaller
    // factors, as argb doesn't clip.
    for (SInt32 y = 0; y < b.height; ++y)
        for (SInt32 x = 0; x < b.width; ++x) b.pixels.push_back(argb(255, x * 8, y * 10, 128 + x * 2 - y * 2));
    return b;
}

// Pixels equal within tolerance; fully transparent pixels match whatever
// their colour.
::testing::AssertionResult samepixels(const PixelBuffer& want, const PixelBuffer& got, int tolerance = 0) {
    if (want.width != got.width || want.height != got.height)
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want "
                                             << want.width << "x" << want.height;
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        UInt32 a = want.pixels[i], b = got.pixels[i];
        // Both sides must be transparent to be skipped. If just one is, the loop below still
        // compares the pair and the alpha difference counts.
        if ((a >> 24) == 0 && (b >> 24) == 0) continue;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each channel becomes an int before the subtraction, so a darker result gives a
            // negative difference for abs rather than a wrapped unsigned one. The shifts 0, 8, 16
            // and 24 take in blue, green, red and alpha.
            int d = int((a >> shift) & 255) - int((b >> shift) & 255);
            if (std::abs(d) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex << b << ", want " << a;
        }
    }
    return ::testing::AssertionSuccess();
}

// One row of the format table that several tests loop over. The extension serves both as the label
// in failure messages and as the suffix of the file given to ImageMagick.
struct FormatCase {
    Format format;
    const char* extension;
    bool alpha;     // keeps partial alpha
    int tolerance;  // lossy formats
};
const FormatCase formats[] = {
    {Format::png, "png", true, 0},   {Format::tiff, "tiff", true, 0}, {Format::bmp, "bmp", true, 0},
    {Format::gif, "gif", false, 0},  {Format::jpeg, "jpg", false, 12},
};

// Gives a picture the format can hold within its tolerance, so that a mismatch points at the codec
// and not at the format's limits.
PixelBuffer samplefor(const FormatCase& c) {
    if (c.format == Format::jpeg) return gradient();
    PixelBuffer b = sample(true);
    if (!c.alpha) b.pixels[8] = argb(255, 255, 0, 0);  // GIF: alpha is all or nothing
    return b;
}

TEST(Images, RoundTripInMemory) {
    for (const FormatCase& c : formats) {
        PixelBuffer image = samplefor(c);
        std::vector<UInt8> bytes;
        ASSERT_EQ(images::write(image, c.format, bytes), noErr) << c.extension;
        EXPECT_EQ(images::sniff(bytes), c.format) << c.extension;
        PixelBuffer back;
        Format found;
        // The third argument receives the format that read recognised. The later call leaves it
        // out.
        ASSERT_EQ(images::read(bytes, back, &found), noErr) << c.extension;
        EXPECT_EQ(found, c.format);
        EXPECT_TRUE(samepixels(image, back, c.tolerance)) << c.extension;
        // An opaque image stays opaque.
        PixelBuffer opaque = c.format == Format::jpeg ? gradient() : sample(false);
        // bytes and back still hold the first picture here, so the second pass also shows whether
        // old content leaks into a new result.
        ASSERT_EQ(images::write(opaque, c.format, bytes), noErr);
        ASSERT_EQ(images::read(bytes, back), noErr);
        EXPECT_TRUE(samepixels(opaque, back, c.tolerance)) << c.extension;
    }
}

TEST(Images, ManyColoursStillMakeAGif) {
    PixelBuffer image = gradient();
    std::vector<UInt8> bytes;
    ASSERT_EQ(images::writegif(image, bytes), noErr);
    PixelBuffer back;
    ASSERT_EQ(images::readgif(bytes, back), noErr);
    // The gradient has far more than 256 colours, so each channel may move by up to 32 where the
    // other GIF checks ask for exact values.
    EXPECT_TRUE(samepixels(image, back, 32));  // reduced to a fixed palette
}

// Raw RGBA bytes of a file, as ImageMagick decodes it.
std::vector<UInt8> magickrgba(const std::filesystem::path& file, const std::filesystem::path& raw) {
    // A depth of 8 gives one byte per channel, four per pixel, which is the layout fromrgba
    // expects.
    testsupport::runcommand("convert '" + file.string() + "' -depth 8 'rgba:" + raw.string() + "' 2>/dev/null");
    return testsupport::readfile(raw);
}

PixelBuffer fromrgba(const std::vector<UInt8>& raw, SInt32 w, SInt32 h) {
    PixelBuffer b;
    b.width = w;
    b.height = h;
    // Stops at w * h pixels, so data after the first picture, such as further frames, is ignored.
    // A 7 x 5 image uses 140 bytes. The i + 3 test keeps an incomplete last pixel from being read.
    for (size_t i = 0; i + 3 < raw.size() && b.pixels.size() < size_t(w * h); i += 4)
        b.pixels.push_back(argb(raw[i + 3], raw[i], raw[i + 1], raw[i + 2]));
    return b;
}

std::vector<UInt8> torgba(const PixelBuffer& b) {
    std::vector<UInt8> raw;
    // The inverse of fromrgba: alpha moves from the top byte to the end, and the casts drop the
    // higher bits.
    for (UInt32 p : b.pixels) raw.insert(raw.end(), {UInt8(p >> 16), UInt8(p >> 8), UInt8(p), UInt8(p >> 24)});
    return raw;
}

// The shell prints where convert is found, or nothing when it isn't, so empty output means absent.
bool havemagick() { return !testsupport::runcommand("command -v convert").empty(); }

TEST(Images, OurFilesReadByImageMagick) {
    if (!havemagick()) GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    for (const FormatCase& c : formats) {
        PixelBuffer image = samplefor(c);
        std::vector<UInt8> bytes;
        ASSERT_EQ(images::write(image, c.format, bytes), noErr);
        auto file = dir / (std::string("ours.") + c.extension);
        testsupport::writefile(file, bytes);
        PixelBuffer seen = fromrgba(magickrgba(file, dir / "ours.rgba"), image.width, image.height);
        EXPECT_TRUE(samepixels(image, seen, c.tolerance)) << c.extension;
    }
}

TEST(Images, ImageMagickFilesReadByUs) {
    if (!havemagick()) GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    auto raw = dir / "in.rgba";
    // The last word of output is a bare extension or a PREFIX:name pair; anything before it is
    // passed to convert as options. alpha picks which sample is sent, and jpeg switches to the
    // gradient and a looser tolerance.
    struct Case {
        const char* output;  // ImageMagick's name for what it writes
        bool alpha;
        bool jpeg;
    } cases[] = {
        {"png", true, false},         {"tiff", true, false},         {"gif", false, false},
        {"jpg", false, true},         {"bmp", true, false},          {"BMP3:x.bmp", false, false},
        {"-type palette BMP3:x.bmp", false, false}, {"-type palette -compress RLE BMP3:x.bmp", false, false},
        {"-type palette png", false, false}, {"-compress zip tiff", true, false},
    };
    for (const Case& c : cases) {
        PixelBuffer image = c.jpeg ? gradient() : sample(c.alpha);
        testsupport::writefile(raw, torgba(image));
        std::string spec = c.output;
        std::string options, target;
        size_t space = spec.rfind(' ');
        // options must be taken before spec is shortened, as both come from the same string.
        // "-type palette -compress RLE BMP3:x.bmp" leaves options "-type palette -compress RLE"
        // and spec "BMP3:x.bmp".
        if (space != std::string::npos) options = spec.substr(0, space), spec = spec.substr(space + 1);
        size_t colon = spec.find(':');
        // With a prefix, the file is x.bmp in the temporary directory and the target is "BMP3:"
        // plus its full path. Without one, "png" gives theirs.png and the extension picks the
        // format.
        auto file = dir / (colon == std::string::npos ? "theirs." + spec : spec.substr(colon + 1));
        target = colon == std::string::npos ? file.string() : spec.substr(0, colon + 1) + file.string();
        // Raw RGBA has no header, so size and depth must be stated ahead of the input. The options
        // stay unquoted so that the shell splits them into separate arguments.
        testsupport::runcommand("convert -size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                " -depth 8 'rgba:" + raw.string() + "' " + options + " '" + target + "' 2>&1");
        std::vector<UInt8> bytes = testsupport::readfile(file);
        // Tells a convert that wrote nothing apart from a failure in our reader.
        ASSERT_FALSE(bytes.empty()) << c.output;
        PixelBuffer back;
        ASSERT_EQ(images::read(bytes, back), noErr) << c.output;
        EXPECT_TRUE(samepixels(image, back, c.jpeg ? 12 : 0)) << c.output;
    }
}

// A 2 x 2 one-bit BMP, bottom-up, rows padded to four bytes.
TEST(Images, SmallBmpFixture) {
    std::vector<UInt8> bmp = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,        // file header, pixels at 62
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0,       // 2 x 2, one plane, 1 bit
        0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // plain, 8 bytes of pixels
        2, 0, 0, 0, 0, 0, 0, 0,                                // two colours
        0, 0, 255, 0, 255, 0, 0, 0,                            // red, blue (stored B G R 0)
        0x40, 0, 0, 0,                                         // bottom row: red, blue
        0x80, 0, 0, 0,                                         // top row: blue, red
    };
    PixelBuffer b;
    ASSERT_EQ(images::readbmp(bmp, b), noErr);
    // Pixels come back top row first though the file stores the bottom row first. 0x80 is bits 1
    // 0, blue then red; 0x40 is 0 1, red then blue.
    EXPECT_EQ(b.pixels, (std::vector<UInt32>{argb(255, 0, 0, 255), argb(255, 255, 0, 0), argb(255, 255, 0, 0),
                                             argb(255, 0, 0, 255)}));
    // The same file one byte short of its pixels is damaged.
    bmp.pop_back();
    // Five bytes go in total, leaving 65 of 70: the top row, stored last, and the final padding
    // byte of the bottom row.
    bmp.pop_back();
    bmp.pop_back();
    bmp.pop_back();
    bmp.pop_back();
    EXPECT_EQ(images::readbmp(bmp, b), imageDataErr);
    // b still held four pixels from the successful read, so the reader has to empty it when it
    // fails.
    EXPECT_TRUE(b.pixels.empty());
}

TEST(Images, DamagedFilesGiveErrorsNotCrashes) {
    for (const FormatCase& c : formats) {
        std::vector<UInt8> good;
        ASSERT_EQ(images::write(samplefor(c), c.format, good), noErr);
        for (size_t cut : {size_t(0), size_t(3), size_t(8), size_t(20), size_t(40), good.size() / 2}) {
            // The min keeps the end iterator inside the data should a file be shorter than the
            // cut.
            std::vector<UInt8> part(good.begin(), good.begin() + std::min(cut, good.size()));
            PixelBuffer b;
            OSErr err = images::read(part, b);
            // Cuts at 0, 3 and 8 bytes must be refused. Longer ones may succeed or fail, but a
            // failure must leave no pixels.
            if (cut < 20) {
                EXPECT_NE(err, noErr) << c.extension << " cut at " << cut;
            }
            if (err != noErr) {
                EXPECT_TRUE(b.pixels.empty());
            }
        }
        // Flipped bytes all through the file.
        for (size_t at = 0; at < good.size(); at += 7) {
            // Starts from a fresh copy each time, so one byte differs per attempt. XOR with a
            // nonzero value is sure to change it.
            std::vector<UInt8> bad = good;
            bad[at] ^= 0xA5;
            PixelBuffer b;
            OSErr err = images::read(bad, b);
            if (err == noErr) {
                // Altered data may still decode, perhaps to another size, but the pixel count has
                // to agree with the reported width and height.
                EXPECT_EQ(b.pixels.size(), size_t(b.width) * size_t(b.height));
            }
        }
    }
    PixelBuffer b;
    std::vector<UInt8> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(images::read(text, b), imageUnknownFormatErr);
    // No bytes at all (an empty file named as one of the formats), given to
    // each format's own reader: refused, nothing read from no address.
    for (auto reader : {images::readpng, images::readjpeg, images::readgif, images::readtiff, images::readbmp}) {
        PixelBuffer none;
        // A default span has a null data pointer as well as zero length.
        EXPECT_NE(reader(std::span<const UInt8>(), none), noErr);
        EXPECT_TRUE(none.pixels.empty());
    }
}

TEST(Images, PixelLimitAndBadArguments) {
    std::vector<UInt8> bytes;
    ASSERT_EQ(images::writepng(sample(false), bytes), noErr);
    SInt64 saved = images::maxpixels();
    // The limit outlasts the call, so it is put back straight after the check. That check is an
    // EXPECT because a failing ASSERT would return before the restore and leave later tests with a
    // limit of 20. The sample has 35 pixels.
    images::setmaxpixels(20);
    PixelBuffer b;
    EXPECT_EQ(images::readpng(bytes, b), memFullErr);
    images::setmaxpixels(saved);
    EXPECT_EQ(images::writepng(images::PixelView(), bytes), paramErr);
    EXPECT_EQ(images::write(sample(false), Format::unknown, bytes), paramErr);
    // Rows with padding between them are written from the view's rows.
    std::vector<UInt32> padded(3 * 2, 0xDEADBEEF);
    padded[0] = padded[1] = argb(255, 1, 2, 3);
    padded[3] = padded[4] = argb(255, 4, 5, 6);
    ASSERT_EQ(images::writebmp(images::PixelView(padded.data(), 2, 2, 12), bytes), noErr);
    ASSERT_EQ(images::readbmp(bytes, b), noErr);
    EXPECT_EQ(b.pixels, (std::vector<UInt32>{argb(255, 1, 2, 3), argb(255, 1, 2, 3), argb(255, 4, 5, 6),
                                             argb(255, 4, 5, 6)}));
}

TEST(Images, FileTypes) {
    // The mapping must survive both directions, which also means that no two of these formats
    // share a type code.
    for (Format f : {Format::png, Format::jpeg, Format::gif, Format::tiff, Format::bmp})
        EXPECT_EQ(images::formatoftype(images::filetype(f)), f);
    EXPECT_EQ(images::formatoftype(FOUR_CHAR_CODE("PICT")), Format::unknown);
    EXPECT_EQ(images::filetype(Format::png), FOUR_CHAR_CODE("PNGf"));
}

} // namespace

// Every variant among the fuzz seeds (palette, grey, 16-bit, interlaced,
// progressive, CMYK, RLE, OS/2 headers ...) reads as ImageMagick reads it;
// damaged seeds (found by fuzzing) only have to be refused or read safely.
TEST(Images, SeedVariantsReadAsImageMagickReadsThem) {
    if (!havemagick()) GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::sourcedir() / "fuzz/seeds")) {
        if (!entry.is_regular_file()) continue;
        std::vector<UInt8> bytes = testsupport::readfile(entry.path());
        Format format = images::sniff(bytes);
        // Seeds that aren't recognised as images are passed over, since the directory is walked
        // with its subdirectories.
        if (format == Format::unknown) continue;
        PixelBuffer ours;
        // The result is dropped on purpose: here the read just has to return, whether or not it
        // succeeds. These files don't add to seen.
        if (entry.path().filename().string().starts_with("damaged")) {
            (void)images::read(bytes, ours);
            continue;
        }
        ASSERT_EQ(images::read(bytes, ours), noErr) << entry.path();
        // Raw RGBA carries no dimensions, so they are taken from our own decoding.
        PixelBuffer theirs = fromrgba(magickrgba(entry.path(), dir / "seed.rgba"), ours.width, ours.height);
        EXPECT_TRUE(samepixels(theirs, ours, format == Format::jpeg ? 3 : 1)) << entry.path();
        ++seen;
    }
    // Without this, a seed directory with no usable images would pass having compared nothing.
    EXPECT_GT(seen, 0);
}
