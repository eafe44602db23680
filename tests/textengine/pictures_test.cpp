// Picture and TIFF objects: measures, declared descents, TIFF data made by an
// outside tool, and image data references.
#include "wefixture.h"

#include "storage/records.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"
#include "textengine/weobjects.h"

#include <cstdlib>

namespace {

using wetest::Record;

// Fixture whose record has PICT, TIFF and Iota handlers installed and holds the text "ab". Tests
// insert an object between the two letters and then check its measures, its type or the pixels
// drawn.
class Pictures : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
        // The lambda takes the handler as auto so that handlers of different signatures go through
        // the same check. ASSERT_EQ here returns from the lambda only: a failed installation is
        // recorded, but SetUp carries on.
        auto reg = [&](FlavorType kind, OSType selector, auto proc) {
            ASSERT_EQ(WEInstallObjectHandler(kind, selector, weprocref(proc), we), noErr);
        };
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("new "), &HandleNewPicture);
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("free"), &HandleDisposePicture);
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("draw"), &HandleDrawPicture);
        reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("new "), &HandleNewTIFF);
        reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("free"), &HandleDisposeTIFF);
        reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("draw"), &HandleDrawTIFF);
        // TIFF data that can be read ends up as an Iota object, so the TIFF test depends on these
        // handlers as well as on the TIFF ones.
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("new "), &HandleNewIota);
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("free"), &HandleDisposeIota);
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("draw"), &HandleDrawIota);
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("strm"), &HandleStreamIota);
        settext("ab");
    }
    // A picture of the frame 0, 0, height, width: a filled rectangle, and
    // the comment given (kind, bytes) when kind is not 0.
    static PicHandle picture(SInt16 width, SInt16 height, SInt16 kind = 0, std::vector<UInt8> comment = {}) {
        const Rect frame{0, 0, height, width};
        const PicHandle p = OpenPicture(&frame);
        if (kind) {
            // The comment must be recorded between OpenPicture and ClosePicture to become part of
            // the picture. The handle only carries the bytes into PicComment and is disposed at
            // once.
            Handle data = NewHandle(Size(comment.size()));
            std::memcpy(deref(data), comment.data(), comment.size());
            PicComment(kind, SInt16(comment.size()), data);
            DisposeHandle(data);
        }
        PaintRect(&frame);
        ClosePicture();
        return p;
    }
    Handle insert(FlavorType kind, Handle data) {
        EXPECT_EQ(_WEInsertObjectAtOffset(1, kind, data, Point{0, 0}, we), noErr);
        // Lines are recalculated before the object is returned, because callers go on to read the
        // line ascent and the object's frame.
        EXPECT_EQ(WECalText(we), noErr);
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(1, &object, we), noErr);
        return object;
    }
};

// Bytes for picture comment 100: a four-byte marker, four zero bytes, then the descent with its
// high byte first. marked100(7) therefore ends in 0, 0, 0, 7.
std::vector<UInt8> marked100(UInt32 descent, std::size_t size = 12) {
    std::vector<UInt8> b{0x72, 0x70, 0x78, 0xB7, 0, 0, 0, 0, UInt8(descent >> 24), UInt8(descent >> 16),
                         UInt8(descent >> 8), UInt8(descent)};
    // A size of 11 cuts off the last byte, the one that holds the 7, and leaves the marker whole;
    // this makes the too-short case.
    b.resize(size);
    return b;
}

// Bytes for picture comment 498: the descent is in bytes 4 to 7, high byte first, and the marker
// is at the end, in bytes 16 to 23. The other bytes stay zero.
std::vector<UInt8> marked498(UInt32 descent) {
    std::vector<UInt8> b(24, 0);
    b[4] = UInt8(descent >> 24), b[5] = UInt8(descent >> 16), b[6] = UInt8(descent >> 8), b[7] = UInt8(descent);
    const UInt8 tail[8] = {0x70, 0x89, 0x72, 0x47, 0x6A, 0x62, 0xAF, 0x68};
    std::memcpy(b.data() + 16, tail, 8);
    return b;
}

// One picture and the baseline expected of it. The baseline is the negated descent: a declared
// descent of 7 gives -7, and an ignored comment gives 0.
struct measurecase {
    const char* name;
    SInt16 kind;
    std::vector<UInt8> comment;
    SInt16 baseline;
};

TEST_F(Pictures, MeasuresAndDeclaredDescents) {
    // The refused cases each break one condition. The wrong marker differs only in its fourth
    // byte, B6 for B7, and kind 101 carries a payload that is valid for kind 100, so only the kind
    // can explain the 0.
    const measurecase cases[] = {
        {"no comment: on the baseline", 0, {}, 0},
        {"comment 100 with its marker: descent 7", 100, marked100(7), -7},
        {"comment 100 of 11 bytes is ignored", 100, marked100(7, 11), 0},
        {"comment 100 with a wrong marker", 100, {0x72, 0x70, 0x78, 0xB6, 0, 0, 0, 0, 0, 0, 0, 7}, 0},
        {"comment 498 of 24 bytes", 498, marked498(5), -5},
        {"another comment kind", 101, marked100(7), 0},
    };
    for (const measurecase& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle object = insert(FOUR_CHAR_CODE("PICT"), Handle(picture(100, 40, c.kind, c.comment)));
        EXPECT_EQ(WEGetObjectSize(object).v, 40);
        EXPECT_EQ(WEGetObjectSize(object).h, 100);
        EXPECT_EQ(WEGetObjectBaseline(object), c.baseline);
        LongRect frame;
        ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
        // The mask drops the top bit of lineAscent, so only the low 15 bits count as the ascent.
        const SInt32 ascent = welines(werec(we))[0].lineAscent & 0x7FFF;
        EXPECT_EQ(frame.bottom - ascent, -c.baseline);  // the bottom lies the descent below the baseline
        // The object takes up the one position from 1 to 2. Deleting it brings back "ab", so the
        // next case starts from the same text.
        WESetSelection(1, 2, we);
        ASSERT_EQ(WEDelete(we), noErr);
    }
}

TEST_F(Pictures, APictureDrawsIntoItsFrame) {
    insert(FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10)));
    // Erasing first makes sure that black pixels found later come from the update.
    const Rect all{0, 0, 240, 320};
    EraseRect(&all);
    WEUpdate(RgnHandle(), we);
    const auto image = testsupport::capture(world);
    // Ink means pure black in the low 24 bits; the top byte of the pixel is ignored.
    auto ink = [&](SInt32 h, SInt32 v) { return (image.at(h, v) & 0xFFFFFF) == 0; };
    const SInt32 ascent = welines(werec(we))[0].lineAscent & 0x7FFF;
    // The picture is 20 wide and 10 high and stands on the baseline, so it covers columns 6 to 25
    // and rows ascent - 10 to ascent - 1. The four probes test its corners from inside and the
    // first column and row beyond it.
    EXPECT_TRUE(ink(6, ascent - 10));
    EXPECT_TRUE(ink(25, ascent - 1));
    EXPECT_FALSE(ink(26, ascent - 1));
    EXPECT_FALSE(ink(6, ascent));
}

// True when the shell's lookup of the tool exits with 0; the path it prints is thrown away.
bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

TEST_F(Pictures, TiffDataBecomesAPictureWithTheSamePixels) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed (tools/setup.sh installs it)";
    testsupport::TempDir dir;
    // A 4 by 3 image of distinct colours.
    std::vector<unsigned char> rgb;
    // Red rises by 20 per pixel, from 0 to 220, so no two pixels are equal and a swapped or
    // shifted pixel shows up. Pixel 1 is 20, 235, 200.
    for (int i = 0; i < 12; ++i) {
        rgb.push_back((unsigned char)(20 * i));
        rgb.push_back((unsigned char)(255 - 20 * i));
        rgb.push_back((unsigned char)(i % 2 ? 200 : 40));
    }
    testsupport::writefile(dir / "in.rgb", rgb);
    // Raw RGB data has no header, so the size and depth have to be given on the command line.
    testsupport::runcommand("convert -size 4x3 -depth 8 'rgb:" + (dir / "in.rgb").string() + "' '" +
                            (dir / "out.tiff").string() + "' 2>&1");
    const std::vector<unsigned char> tiff = testsupport::readfile(dir / "out.tiff");
    ASSERT_FALSE(tiff.empty());
    Handle data;
    ASSERT_EQ(PtrToHand(tiff.data(), &data, Size(tiff.size())), noErr);
    const Handle object = insert(FOUR_CHAR_CODE("TIFF"), data);
    // A picture now, and so a field object with an id.
    EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("Iota"));
    // The object's data is now an iotarec that names a picture by kind and id, no longer the TIFF
    // bytes that were inserted.
    const iotarec iota = loadrec<iotarec>(derefread(WEGetObjectDataHandle(object)));
    EXPECT_EQ(iota.kind, FOUR_CHAR_CODE("PICT"));
    EXPECT_EQ(iota.id, 100u);
    EXPECT_EQ(WEGetObjectSize(object).v, 3);
    EXPECT_EQ(WEGetObjectSize(object).h, 4);
    const Rect all{0, 0, 240, 320};
    EraseRect(&all);
    WEUpdate(RgnHandle(), we);
    LongRect frame;
    ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
    const auto image = testsupport::capture(world);
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 4; ++h) {
            const int i = v * 4 + h;
            // Packed as 0xRRGGBB to match the captured pixel without its top byte: pixel 1 gives
            // 0x14EBC8. Reading from the frame's top left, one pixel per source pixel, also shows
            // that nothing was scaled.
            const UInt32 expected = (UInt32(rgb[3 * i]) << 16) | (UInt32(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
            EXPECT_EQ(image.at(frame.left + h, frame.top + v) & 0xFFFFFF, expected) << h << "," << v;
        }
}

TEST_F(Pictures, DataThatIsNoTiffStaysABlankTiffObject) {
    Handle data;
    // 19 is the length of the text without its closing zero.
    ASSERT_EQ(PtrToHand("not an image at all", &data, 19), noErr);
    const Handle object = insert(FOUR_CHAR_CODE("TIFF"), data);
    EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("TIFF"));
    EXPECT_EQ(WEGetObjectSize(object).v, 32);
    EXPECT_EQ(WEGetObjectSize(object).h, 32);
    // The object still holds the very handle inserted, so the unreadable data is kept and not
    // replaced.
    EXPECT_EQ(WEGetObjectDataHandle(object), data);
}

TEST(ImageDataReferences, Layout) {
    Handle data = NewHandle(8);
    const UInt8 name[] = {5, 'a', '.', 'p', 'n', 'g'};
    Handle ref = createHandleDataRefWithExtensions(data, name, FOUR_CHAR_CODE("PNGf"), nullptr, Ptr());
    ASSERT_TRUE(ref);
    // 22 bytes: 4 for the handle, 6 for the name with its length byte, and 12 for the file type
    // atom.
    ASSERT_EQ(GetHandleSize(ref), 22);
    const UInt8* p = derefread(ref);
    UInt32 id;
    std::memcpy(&id, p, 4);
    EXPECT_EQ(id, data.id);
    EXPECT_EQ(std::vector<UInt8>(p + 4, p + 10), std::vector<UInt8>(std::begin(name), std::end(name)));
    // The atom starts with its own size, 12, high byte first, followed by its type and the file
    // type passed in.
    const UInt8 atom[12] = {0, 0, 0, 12, 'f', 't', 'y', 'p', 'P', 'N', 'G', 'f'};
    EXPECT_EQ(std::vector<UInt8>(p + 10, p + 22), std::vector<UInt8>(std::begin(atom), std::end(atom)));
    DisposeHandle(ref);
    // No name: one zero byte; a MIME type adds its atom.
    const UInt8 mime[] = {3, 'a', '/', 'b'};
    // Disposing the first reference left data valid, so the second one can be built on it.
    ref = createHandleDataRefWithExtensions(data, nullptr, 0, mime, Ptr());
    ASSERT_TRUE(ref);
    EXPECT_EQ(GetHandleSize(ref), 4 + 1 + 8 + 4);
    EXPECT_EQ(derefread(ref)[4], 0);
    // The atom starts at byte 5, after the handle and the zero byte, so byte 8 is the low byte of
    // its size.
    EXPECT_EQ(derefread(ref)[8], 12);  // size 3 + 9
    DisposeHandle(ref);
    EXPECT_EQ(AddMIMETypeDataRefExtension(NewHandle(0), nullptr), paramErr);
    DisposeHandle(data);
}

} // namespace
