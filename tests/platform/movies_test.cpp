// Still-image importers and exporters: every exporter's file read back by
// ImageMagick (and the image tools) to the pixels of the picture, every
// importer reading ImageMagick's files of its format, and small fixtures of
// the formats only the importers know.
#include "platform/files.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/stillformats.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using images::PixelBuffer;

namespace {

// Taking an array of exactly five chars by reference lets only a four-character literal with its
// ending zero compile, so a mistyped code of another length is caught by the compiler.
constexpr OSType T(const char (&s)[5]) {
    return FOUR_CHAR_CODE(s);
}

// One table of extensions serves the type a file without one is given and
// the importer chosen by a picture file's name: some image formats read by
// their extension give no file type of their own, and files that are no
// images give no image type.
TEST(ExtensionTypes, FileTypesAndImageTypes) {
    // An imagetype of 0 stands for a name that is no image. "a.b.png" and "archive.tar.gz" show
    // that what follows the last dot decides, and "Photo.JPG" that letter case does not matter.
    const struct {
        const char* name;
        OSType filetype, imagetype;
    } cases[] = {
        {"Photo.JPG", T("JPEG"), T("JPEG")},
        {"a.b.png", T("PNGf"), T("PNGf")},
        {"scan.jpe", T("????"), T("JPEG")},
        {"layers.psd", T("????"), T("8BPS")},
        {"old.pic", T("????"), T("PICT")},
        {"Tour.vl45", T("MDOx"), 0},
        {"notes.txt", T("TEXT"), 0},
        {"noextension", T("????"), 0},
        {"trailing.", T("????"), 0},
        {"archive.tar.gz", T("????"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FSDefaultFileType(c.name), c.filetype) << c.name;
        EXPECT_EQ(velfiles::imagetype(c.name), c.imagetype) << c.name;
    }
}

// 6 x 4 pixels of distinct opaque colours (few enough for a GIF palette).
PixelBuffer sample() {
    // The factors keep each channel inside its byte: x * 50 reaches 250 and y * 80 reaches 240, so
    // nothing carries into the next channel. Pixel (5, 3) is 0xFFFAF033, and all 24 colours
    // differ, so a swapped row or column shows.
    PixelBuffer b;
    b.width = 6;
    b.height = 4;
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            b.pixels.push_back(0xFF000000u | UInt32(x * 50) << 16 | UInt32(y * 80) << 8 | 0x33);
    return b;
}

// A smooth one, for JPEG.
PixelBuffer gradient() {
    // Red rises by 8 a column up to 248 and green by 16 a row up to 240, with blue constant.
    // Without sharp edges the loss of JPEG stays small enough for a tight tolerance.
    PixelBuffer b;
    b.width = 32;
    b.height = 16;
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 32; ++x)
            b.pixels.push_back(0xFF000000u | UInt32(x * 8) << 16 | UInt32(y * 16) << 8 | 0x80);
    return b;
}

// Gives the largest difference in a red, green or blue value and ignores alpha. Pictures of unlike
// size or pixel count give 1000, which no real difference of at most 255 can reach, so they fail
// under every tolerance used here.
int maxdifference(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {16, 8, 0})
            worst = std::max(worst, std::abs(int((a.pixels[i] >> shift) & 0xFF) -
                                             int((b.pixels[i] >> shift) & 0xFF)));
    return worst;
}

// A picture of the pixels, through the PNG importer.
PicHandle pictureof(const PixelBuffer& image) {
    // The pixels are encoded as PNG in memory and given to the importer as a handle. The picture
    // returned belongs to the caller, who frees it with KillPicture.
    std::vector<UInt8> png;
    // The helpers that return a value use EXPECT, since the bare return inside ASSERT does not
    // compile there. A failure is therefore recorded and the helper runs on.
    EXPECT_EQ(images::writepng(image, png), noErr);
    Handle data;
    (void)PtrToHand(png.data(), &data, Size(png.size()));
    const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, T("PNGf"));
    EXPECT_TRUE(ci);
    EXPECT_EQ(GraphicsImportSetDataHandle(ci, data), noErr);
    PicHandle picture;
    EXPECT_EQ(GraphicsImportGetAsPicture(ci, &picture), noErr);
    CloseComponent(ci);
    // The handle backs the importer's data, so it is disposed of only after the picture has been
    // made and the component closed.
    DisposeHandle(data);
    return picture;
}

// The pixels a picture draws, through the PNG exporter.
PixelBuffer pixelsof(PicHandle picture) {
    // The reverse of pictureof: the exporter writes PNG into a handle that starts empty and
    // readpng decodes it. The picture stays the caller's to free.
    const ComponentInstance ci = OpenDefaultComponent(GraphicsExporterComponentType, T("PNGf"));
    Handle out = NewHandle(0);
    EXPECT_EQ(GraphicsExportSetInputPicture(ci, picture), noErr);
    EXPECT_EQ(GraphicsExportSetOutputHandle(ci, out), noErr);
    EXPECT_EQ(GraphicsExportDoExport(ci, nullptr), noErr);
    CloseComponent(ci);
    PixelBuffer image;
    Size n = 0;
    const UInt8* p = derefreadsize(out, &n);
    // The span only borrows the bytes of the handle, so the handle must live until readpng has
    // decoded them.
    EXPECT_EQ(images::readpng(std::span<const UInt8>(p, size_t(n)), image), noErr);
    DisposeHandle(out);
    return image;
}

// The path becomes an FSRef and that an FSSpec. FSPathMakeRef needs an item that exists, which is
// why the export tests write an empty file before they ask for its spec.
FSSpec specof(const std::string& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec spec{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
}

// Turns bytes in the order red, green, blue into opaque pixels. The loop ends at w * h pixels or
// when fewer than three bytes remain, so 7 bytes for a 3 x 1 picture give two pixels. Such a short
// result still has the full width and height, and maxdifference rejects it by its pixel count.
PixelBuffer fromrgb(const std::vector<UInt8>& raw, SInt32 w, SInt32 h) {
    PixelBuffer b;
    b.width = w;
    b.height = h;
    for (size_t i = 0; i + 2 < raw.size() && b.pixels.size() < size_t(w) * size_t(h); i += 3)
        b.pixels.push_back(0xFF000000u | UInt32(raw[i]) << 16 | UInt32(raw[i + 1]) << 8 |
                           raw[i + 2]);
    return b;
}

// Drops alpha and writes three bytes a pixel without a header, the form ImageMagick reads as rgb:
// input. The casts keep the low byte after each shift, so 0xFFFAF033 gives FA, F0, 33.
std::vector<UInt8> torgb(const PixelBuffer& b) {
    std::vector<UInt8> raw;
    for (UInt32 p : b.pixels) raw.insert(raw.end(), {UInt8(p >> 16), UInt8(p >> 8), UInt8(p)});
    return raw;
}

// The shell's "command -v" prints where a tool is found and nothing when it is missing, so any
// output counts as present.
bool have(const char* tool) {
    return !testsupport::runcommand(std::string("command -v ") + tool).empty();
}

// Opens an importer for each known type, then tries types that must give no component, and last an
// importer with no data and one with bad data.
TEST(StillImages, ComponentsByKind) {
    for (OSType t : {T("PICT"), T("JPEG"), T("PNGf"), T("GIFf"), T("TIFF"), T("BMPf"), T("8BPS"),
                     T("8BIM"), T("TPIC"), T("tga "), T("PNTG"), T("qtif")}) {
        const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, t);
        EXPECT_TRUE(ci);
        EXPECT_TRUE(ComponentFunctionImplemented(ci, kGraphicsImportGetAsPictureSelect));
        // An importer answers for its own selectors only, so the export selector must be reported
        // as not implemented.
        EXPECT_FALSE(ComponentFunctionImplemented(ci, kGraphicsExportDoExportSelect));
        EXPECT_EQ(CloseComponent(ci), noErr);
        // The second close must fail: an instance is no longer valid once it has been closed.
        EXPECT_EQ(CloseComponent(ci), badComponentInstance);
    }
    // GIF files come from the image destination; there is no GIF exporter.
    EXPECT_FALSE(OpenDefaultComponent(GraphicsExporterComponentType, T("GIFf")));
    // Here the kind of component is known but the subtype is no image; the next line has a known
    // subtype under an unknown kind. Both must match for a component to open.
    EXPECT_FALSE(OpenDefaultComponent(GraphicsImporterComponentType, T("WAVE")));
    EXPECT_FALSE(OpenDefaultComponent(T("abcd"), T("PNGf")));
    // An importer without data, and one with damaged data.
    const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, T("PNGf"));
    PicHandle picture;
    EXPECT_EQ(GraphicsImportGetAsPicture(ci, &picture), noDataSetErr);
    // NewHandle leaves the contents unset, but ten bytes cannot be a PNG whatever they hold, as
    // the signature alone takes eight.
    Handle junk = NewHandle(10);
    (void)GraphicsImportSetDataHandle(ci, junk);
    // Starts as true so that the false expected below can only have been written by the call.
    // Validate itself succeeds on bad data and gives its verdict through this variable.
    Boolean valid = true;
    EXPECT_EQ(GraphicsImportValidate(ci, &valid), noErr);
    EXPECT_FALSE(valid);
    EXPECT_EQ(GraphicsImportGetAsPicture(ci, &picture), imageDataErr);
    // A failed import must hand back a null picture, not leave some earlier value in the variable.
    EXPECT_FALSE(picture);
    DisposeHandle(junk);
    CloseComponent(ci);
}

// Each exporter writes a file that ImageMagick turns into raw RGB, which is compared with the
// source pixels. That way an error shared by our own writer and reader cannot hide.
TEST(StillImages, ExportersReadBackByImageMagick) {
    if (!have("convert"))
        GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    const struct {
        OSType type;
        const char* file;
        bool jpeg;
    } cases[] = {{T("BMPf"), "x.bmp", false},  {T("PNGf"), "x.png", false},
                 {T("TIFF"), "x.tiff", false}, {T("JPEG"), "x.jpg", true},
                 {T("8BPS"), "x.psd", false},  {T("TPIC"), "x.tga", false},
                 {T("PICT"), "x.pict", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PixelBuffer image = c.jpeg ? gradient() : sample();
        PicHandle picture = pictureof(image);
        const std::string path = (dir / c.file).string();
        // The empty file gives specof something to find; the exporter then fills it.
        testsupport::writefile(path, {});
        const FSSpec spec = specof(path);
        const ComponentInstance ci = OpenDefaultComponent(GraphicsExporterComponentType, c.type);
        ASSERT_TRUE(ci);
        ASSERT_EQ(GraphicsExportSetInputPicture(ci, picture), noErr);
        ASSERT_EQ(GraphicsExportSetOutputFile(ci, &spec), noErr);
        if (c.jpeg) {
            ASSERT_EQ(GraphicsExportSetCompressionQuality(ci, codecHighQuality), noErr);
        }
        UInt32 written = 0;
        ASSERT_EQ(GraphicsExportDoExport(ci, &written), noErr);
        // The count reported by the exporter must be the size of the whole file on disk.
        EXPECT_EQ(written, testsupport::readfile(path).size());
        CloseComponent(ci);
        KillPicture(picture);
        const std::string raw = (dir / "seen.rgb").string();
        // "[0]" takes the first image of a file that may hold several, and -auto-orient applies an
        // orientation stored in the file, so the rows come out top to bottom as in the source.
        testsupport::runcommand("convert '" + path + "[0]' -auto-orient -depth 8 'rgb:" + raw +
                                "' 2>&1");
        const PixelBuffer seen = fromrgb(testsupport::readfile(raw), image.width, image.height);
        // Lossless formats must match exactly; JPEG may be off by 12 in a channel.
        EXPECT_LE(maxdifference(image, seen), c.jpeg ? 12 : 0);
        if (c.jpeg) {
            // 0x300 of 1024 is 75 of the codec's 100.
            const std::string verbose = testsupport::runcommand("identify -verbose '" + path + "'");
            EXPECT_NE(verbose.find("Quality: 75"), std::string::npos) << verbose;
        }
    }
}

// Sets an option on the exporter, reads the file back with our own reader and lets a command-line
// tool say which option the file shows. One picture serves all cases and the GIF at the end, so it
// is freed last.
TEST(StillImages, TiffCompressionPngInterlacingAndGif) {
    testsupport::TempDir dir;
    PicHandle picture = pictureof(sample());
    const struct {
        OSType type;
        const char* file;
        OSType compression;
        UInt32 interlace;
        const char* tool;
        const char* shows;
    } cases[] = {
        {T("TIFF"), "p.tiff", kQTTIFFCompression_PackBits, 0, "tiffinfo",
         "Compression Scheme: PackBits"},
        {T("TIFF"), "n.tiff", kQTTIFFCompression_None, 0, "tiffinfo", "Compression Scheme: None"},
        {T("PNGf"), "i.png", 0, kQTPNGInterlaceAdam7, "pngcheck -v", "interlaced"},
        {T("PNGf"), "n.png", 0, kQTPNGInterlaceNone, "pngcheck -v", "non-interlaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        testsupport::writefile(path, {});
        const FSSpec spec = specof(path);
        const ComponentInstance ci = OpenDefaultComponent(GraphicsExporterComponentType, c.type);
        (void)GraphicsExportSetInputPicture(ci, picture);
        (void)GraphicsExportSetOutputFile(ci, &spec);
        // The PNG cases carry 0 here and leave the compression method alone.
        if (c.compression) {
            ASSERT_EQ(GraphicsExportSetCompressionMethod(ci, c.compression), noErr);
        }
        (void)GraphicsExportSetInterlaceStyle(ci, c.interlace);
        ASSERT_EQ(GraphicsExportDoExport(ci, nullptr), noErr);
        CloseComponent(ci);
        PixelBuffer back;
        ASSERT_EQ(images::read(testsupport::readfile(path), back), noErr);
        EXPECT_EQ(maxdifference(sample(), back), 0);
        // The first word of the command is the program to look for: "pngcheck -v" gives
        // "pngcheck". With no space find returns npos and substr keeps the whole of "tiffinfo".
        const std::string tool = std::string(c.tool).substr(0, std::string(c.tool).find(' '));
        // A missing tool skips only the check of its report; the pixels have been compared by
        // then.
        if (!have(tool.c_str())) continue;
        const std::string said =
            testsupport::runcommand(std::string(c.tool) + " '" + path + "' 2>&1");
        EXPECT_NE(said.find(c.shows), std::string::npos) << said;
    }
    const std::string gif = (dir / "x.gif").string();
    testsupport::writefile(gif, {});
    const FSSpec spec = specof(gif);
    ASSERT_EQ(ImageDestinationWriteGIF(picture, &spec), noErr);
    PixelBuffer back;
    ASSERT_EQ(images::readgif(testsupport::readfile(gif), back), noErr);
    // The 24 colours of the sample fit a GIF palette of 256, so the way through GIF must lose
    // nothing.
    EXPECT_EQ(maxdifference(sample(), back), 0);
    KillPicture(picture);
}

// ImageMagick writes each file from raw pixels, the importer is chosen from the file itself, and
// its picture is compared with ImageMagick's own reading of the same file.
TEST(StillImages, ImportersReadImageMagickFiles) {
    if (!have("convert"))
        GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    const std::string raw = (dir / "in.rgb").string();
    const struct {
        const char* file; // what ImageMagick writes (options before it)
        OSType type;      // the importer the file gets
        bool jpeg;
    } cases[] = {{"a.png", T("PNGf"), false},
                 {"a.jpg", T("JPEG"), true},
                 {"a.gif", T("GIFf"), false},
                 {"a.tif", T("TIFF"), false},
                 {"a.bmp", T("BMPf"), false},
                 {"a.psd", T("8BPS"), false},
                 {"-compress RLE a.psd", T("8BPS"), false},
                 {"a.tga", T("TPIC"), false},
                 {"-compress RLE b.tga", T("TPIC"), false},
                 {"a.pict", T("PICT"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PixelBuffer image = c.jpeg ? gradient() : sample();
        testsupport::writefile(raw, torgb(image));
        std::string spec = c.file, options;
        // Splits at the last space: "-compress RLE a.psd" gives the options "-compress RLE" and
        // the name "a.psd". An entry without a space is all name.
        const size_t space = spec.rfind(' ');
        if (space != std::string::npos)
            options = spec.substr(0, space), spec = spec.substr(space + 1);
        const std::string path = (dir / spec).string();
        // Raw RGB has no header, so size and depth must be given before the input name.
        testsupport::runcommand("convert -size " + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + " -depth 8 'rgb:" + raw + "' " +
                                options + " '" + path + "' 2>&1");
        const FSSpec file = specof(path);
        GraphicsImportComponent ci = 0;
        ASSERT_EQ(GetGraphicsImporterForFile(&file, &ci), noErr);
        ImageDescription d;
        ASSERT_EQ(GraphicsImportGetImageDescription(ci, &d), noErr);
        // The type in the description shows which importer was chosen for the file.
        EXPECT_EQ(d.cType, c.type);
        EXPECT_EQ(d.width, image.width);
        EXPECT_EQ(d.height, image.height);
        PicHandle picture;
        ASSERT_EQ(GraphicsImportGetAsPicture(ci, &picture), noErr);
        CloseComponent(ci);
        // What ImageMagick sees in its file, its rows in the order the file
        // says (it writes Targa files upside down and marks them so).
        const std::string seenraw = (dir / "seen.rgb").string();
        testsupport::runcommand("convert '" + path + "[0]' -auto-orient -depth 8 'rgb:" + seenraw +
                                "' 2>&1");
        const PixelBuffer seen = fromrgb(testsupport::readfile(seenraw), image.width, image.height);
        // Both sides decode the same file, so what JPEG lost in writing is in both, and the
        // tolerance of 2 covers only the difference between two decoders.
        EXPECT_LE(maxdifference(seen, pixelsof(picture)), c.jpeg ? 2 : 0);
        KillPicture(picture);
    }
}

TEST(StillImages, FormatsOfTheImportersAlone) {
    // Our own files of the formats ImageMagick does not write.
    const PixelBuffer image = sample();
    std::vector<UInt8> bytes;
    PixelBuffer back;
    ASSERT_EQ(images::writeqtif(image, bytes), noErr);
    EXPECT_TRUE(images::isqtif(bytes));
    ASSERT_EQ(images::readqtif(bytes, back), noErr);
    EXPECT_EQ(maxdifference(image, back), 0);
    // Ten bytes cut from the end must make the read fail instead of giving a partial picture.
    bytes.resize(bytes.size() - 10);
    EXPECT_NE(images::readqtif(bytes, back), noErr);

    // A MacPaint document: a header, then packed rows; the first row black.
    std::vector<UInt8> paint(512, 0);
    // In PackBits a count byte n above 128 repeats the next byte 257 - n times. 0x100 - 71 is 185,
    // which gives 72 bytes, and 72 * 8 bits make the row of 576 pixels.
    paint.insert(paint.end(), {UInt8(0x100 - 71), 0xFF}); // 72 bytes of 0xFF
    for (int row = 1; row < 720; ++row) paint.insert(paint.end(), {UInt8(0x100 - 71), 0x00});
    ASSERT_EQ(images::readmacpaint(paint, back), noErr);
    EXPECT_EQ(back.width, 576);
    EXPECT_EQ(back.height, 720);
    // The last pixel of the first row and the first of the second lie on either side of the row
    // boundary, so a wrong row length would show. A set bit is black.
    EXPECT_EQ(back.at(575, 0), 0xFF000000u);
    EXPECT_EQ(back.at(0, 1), 0xFFFFFFFFu);
    paint.resize(512); // no rows at all
    EXPECT_EQ(images::readmacpaint(paint, back), imageDataErr);

    // Truncated and hostile headers are refused without reading past the data.
    const std::vector<std::vector<UInt8>> damaged = {
        {'8', 'B',  'P',  'S',  0,    1,    0,    0,    0,    0, 0, 0, 0,
         3,   0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 8, 0, 3},
        {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0},
        {0, 1, 1, 0, 0, 0xFF, 0xFF, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0},
    };
    // Each header goes to both readers, so each also meets data of the other's format. The first
    // claims 0x7FFFFFFF pixels each way in 26 bytes, the second 65535 x 65535 pixels and the third
    // 65535 palette entries, with nothing after the header.
    for (const auto& d : damaged) {
        EXPECT_NE(images::readpsd(d, back), noErr);
        EXPECT_NE(images::readtga(d, back), noErr);
    }
}

} // namespace
