// The picture info record: its stored form, the settings applied to it, its
// accessors without a record, and the "pictureInfo" texts.
#include "tests/render/renderfixture.h"

#include "render/filterlist.h"
#include "render/pictinfo.h"
#include "storage/byteorder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// Checks the picture info record kept in an object's alternate data: its bytes, the rules for
// changing it and the texts read from it. Most tests build a Pictured, which owns a graphic with a
// record for a 100 x 50 image, change the record through a setter or a PictInfo written back, and
// read a fresh copy to compare. A PictInfo is a plain copy, so a change to it has no effect on the
// object until writepictinfo or SetAltToPicInfo is called. The other tests cover lists without a
// record, buttons and the pure aspect calculation.
std::string textof(Handle h) {
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return std::string(reinterpret_cast<const char*>(p), size_t(size));
}

// A graphic with a picture info record whose image is 100 x 50.
struct Pictured {
    // Declared before the graphic, so the window exists before the record is made and is still
    // there when the destructor deletes it.
    CardWindow window;
    spot s = part(100, rect(10, 20, 110, 70));
    Pictured() {
        EXPECT_EQ(New_PictInfoHandle(&s), 1);
        PictInfo info;
        EXPECT_TRUE(readpictinfo(s.alts, &info));
        // Image and source start out equal, so the whole image is shown until a test asks for a
        // part of it.
        info.imageRect = info.sourceRect = rect(0, 0, 100, 50);
        writepictinfo(s.alts, info);
    }
    ~Pictured() { DeletePictInfo(&s); }
    PictInfo info() const {
        // Zeroed first, so that the returned copy has defined contents even if the read fails and
        // only the expectation reports it.
        PictInfo i{};
        EXPECT_TRUE(readpictinfo(s.alts, &i));
        return i;
    }
    std::string value(std::string_view key) const {
        Handle text = NewHandle(0);
        GetPictureInfo(&s, text, key);
        // The text is copied out before its handle is disposed; textof takes the length from the
        // handle, not from a terminating zero.
        std::string v = textof(text);
        DisposeHandle(text);
        return v;
    }
};

// Nearly all fields get values whose bytes differ, so that a wrong field width or order shows up.
// Rectangles are stored top, left, bottom, right: rect(20, 10, 120, 60) becomes 000A 0014 003C
// 0078. A rotation of -90 is stored as FFA6.
TEST(PictInfo, StoredFormIsBigEndianAndRoundTripsBitForBit) {
    PictInfo r{};
    r.storageMode = 1;
    r.imageRect = rect(0, 0, 100, 50);
    r.sourceRect = Rect{1, 2, 3, 4};
    r.destRect = rect(20, 10, 120, 60);
    r.pictFlags = 0x00084008;
    r.fieldMask = 0;
    r.aspect = 4;
    r.rotation = -90;
    r.opColor = RGBColor{0x1234, 0x5678, 0x9ABC};
    r.zoom = 0.1f;
    r.clickThroughLevel = 200;
    r.magnify = 2.5f;
    r.transparency = 60;
    r.offset = Point{5, -6};
    r.frameRect = Rect{7, 8, 9, 10};
    r.requestedSourceRect = Rect{11, 12, 13, 14};
    r.quad[0] = Point{1, 2};
    r.quad[1] = Point{3, 4};
    r.quad[2] = Point{5, 6};
    r.quad[3] = Point{7, 8};
    const std::vector<UInt8> stored = {
        0x00, 0x00, 0x00, 0x01,                          // storageMode
        0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x64,  // imageRect
        0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,  // sourceRect
        0x00, 0x0A, 0x00, 0x14, 0x00, 0x3C, 0x00, 0x78,  // destRect
        0x00, 0x08, 0x40, 0x08,                          // pictFlags
        0x00, 0x00, 0x00, 0x00,                          // fieldMask
        0x00, 0x00, 0x00, 0x04,                          // aspect
        0xFF, 0xA6,                                      // rotation
        0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,              // opColor
        0x3D, 0xCC, 0xCC, 0xCD,                          // zoom 0.1
        0x00, 0xC8,                                      // clickThroughLevel
        0x40, 0x20, 0x00, 0x00,                          // magnify 2.5
        0x00, 0x3C,                                      // transparency
        0x00, 0x05, 0xFF, 0xFA,                          // offset
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // reserved
        0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0x00, 0x0A,  // frameRect
        0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x0E,  // requestedSourceRect
        0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,  // quad
        0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08,
    };
    // Stops here if the compiler's layout has padding: the fields add up to 102 bytes, with the
    // float magnify at offset 54, which is not a multiple of 4.
    ASSERT_EQ(stored.size(), sizeof(PictInfo));
    UInt8 bytes[sizeof(PictInfo)];
    std::memcpy(bytes, &r, sizeof r);
    endianswapictinfo(bytes);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + sizeof bytes), stored);
    // The swap works in place and is its own inverse, so the same call turns the stored form back.
    // Comparing raw bytes also covers the exact bits of zoom and magnify.
    endianswapictinfo(bytes);
    EXPECT_EQ(std::memcmp(bytes, &r, sizeof r), 0);
}

TEST(PictInfo, NewRecordsAndObjectsWithoutOne) {
    Pictured p;
    const PictInfo i = p.info();
    EXPECT_EQ(i.pictFlags, UInt32(pictnew));
    EXPECT_EQ(i.aspect, UInt32(aspectfill));
    EXPECT_EQ(i.magnify, 1.0f);
    EXPECT_EQ(i.opColor, (RGBColor{65535, 65535, 65535}));
    EXPECT_TRUE(getaltdata(p.s.alts, altpicture));

    // No alternate-data list: the values of the last column, setters do nothing.
    EXPECT_EQ(GetOpacity(Handle{}), 0);
    EXPECT_EQ(GetAspectMode(Handle{}), UInt32(aspectfill));
    EXPECT_EQ(GetMag(Handle{}), 1.0f);
    SetOpacity(Handle{}, 10);
    // A list without a record reads the defaults; setters leave it alone.
    Handle alts = NewHandle(0);
    // An empty list is not the same as no list: the opacity reads 100 here but 0 for a null
    // handle.
    EXPECT_EQ(GetOpacity(alts), 100);
    SetOpacity(alts, 10);
    EXPECT_EQ(GetOpacity(alts), 100);
    // Entries of the wrong size count as absent.
    setaltdata(alts, NewHandleClear(101), altpictinfo);
    // The entry of 101 bytes is one short of the 102 that a record takes, so it is passed over and
    // the default is read.
    EXPECT_EQ(GetOpacity(alts), 100);
    PictInfo ignored;
    EXPECT_FALSE(readpictinfo(alts, &ignored));
    setaltdata(alts, NewHandleClear(35), altmatrix);
    MatrixRecord m;
    // A matrix is nine 4-byte values, 36 bytes: 35 counts as absent, and 36 is accepted although
    // it is all zero.
    EXPECT_EQ(GetPictMatrix(alts, &m), 0);
    setaltdata(alts, NewHandleClear(36), altmatrix);
    EXPECT_EQ(GetPictMatrix(alts, &m), 1);
    for (UInt32 type : {altpictinfo, altmatrix}) deletealt(alts, type);
    DisposeHandle(alts);
}

TEST(PictInfo, SettingsAreAppliedByTheirRules) {
    struct Case {
        const char* what;
        UInt32 mask;
        void (*set)(PictInfo&);
        void (*check)(const PictInfo&);
    };
    // Rotation keeps the remainder of 360 with its sign: 725 gives 5, -725 gives -5.
    const Case cases[] = {
        {"rotation 725", maskrotation, [](PictInfo& s) { s.rotation = 725; },
         [](const PictInfo& i) { EXPECT_EQ(i.rotation, 5); }},
        {"rotation -725", maskrotation, [](PictInfo& s) { s.rotation = -725; },
         [](const PictInfo& i) { EXPECT_EQ(i.rotation, -5); }},
        {"magnify 0.5", maskmagnify, [](PictInfo& s) { s.magnify = 0.5f; },
         [](const PictInfo& i) {
             // Values below 1 are raised to 1 and leave the flag clear, so the picture counts as
             // not magnified.
             EXPECT_EQ(i.magnify, 1.0f);
             EXPECT_FALSE(i.pictFlags & pictmagnify);
         }},
        {"magnify 2.5", maskmagnify, [](PictInfo& s) { s.magnify = 2.5f; },
         [](const PictInfo& i) {
             EXPECT_EQ(i.magnify, 2.5f);
             EXPECT_TRUE(i.pictFlags & pictmagnify);
         }},
        {"opacity -5", maskopacity, [](PictInfo& s) { s.transparency = UInt16(-5); },
         [](const PictInfo& i) {
             // The setting carries an opacity in the transparency field, and the record stores 100
             // minus it. UInt16(-5) is 65531; it must be taken as signed and raised to 0, giving
             // 100. Read as unsigned it would be cut to 100 and give 0.
             EXPECT_EQ(i.transparency, 100);
             EXPECT_TRUE(i.pictFlags & picttranslucent);
         }},
        {"opacity 40", maskopacity, [](PictInfo& s) { s.transparency = 40; },
         [](const PictInfo& i) {
             EXPECT_EQ(i.transparency, 60);
             EXPECT_TRUE(i.pictFlags & picttranslucent);
         }},
        {"opacity 150", maskopacity, [](PictInfo& s) { s.transparency = 150; },
         [](const PictInfo& i) {
             // An opacity of 150 is cut to 100, which leaves transparency 0 and clears the
             // translucent flag.
             EXPECT_EQ(i.transparency, 0);
             EXPECT_FALSE(i.pictFlags & picttranslucent);
         }},
        {"level 300", maskclickthroughlevel, [](PictInfo& s) { s.clickThroughLevel = 300; },
         [](const PictInfo& i) { EXPECT_EQ(i.clickThroughLevel, 255); }},
        {"source inside", masksourcerect, [](PictInfo& s) { s.sourceRect = rect(10, 10, 40, 30); },
         [](const PictInfo& i) {
             EXPECT_EQ(i.sourceRect, rect(10, 10, 40, 30));
             EXPECT_EQ(i.requestedSourceRect, rect(10, 10, 40, 30));
         }},
        {"source outside", masksourcerect, [](PictInfo& s) { s.sourceRect = rect(50, 10, 140, 30); },
         [](const PictInfo& i) {
             // The request runs to 140 in an image 100 wide, so the whole image is used instead.
             // The request itself is still kept, because moving the object later works from it.
             EXPECT_EQ(i.sourceRect, rect(0, 0, 100, 50));
             EXPECT_EQ(i.requestedSourceRect, rect(50, 10, 140, 30));
         }},
        {"click-through", maskclickthrough, [](PictInfo& s) { s.pictFlags = pictclickthrough; },
         [](const PictInfo& i) { EXPECT_TRUE(i.pictFlags & pictclickthrough); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that no flag or value from an earlier setting can satisfy
        // a later check.
        Pictured p;
        PictInfo setting{};
        setting.fieldMask = c.mask;
        c.set(setting);
        EXPECT_EQ(SetAltToPicInfo(&p.s, &setting), 1);
        c.check(p.info());
    }
    // The reset word alone asks nothing of the record.
    Pictured p;
    PictInfo setting{};
    setting.fieldMask = maskreset;
    // A return of 0 tells the caller that nothing was applied; the cases above return 1.
    EXPECT_EQ(SetAltToPicInfo(&p.s, &setting), 0);
}

TEST(PictInfo, AspectIsAppliedBeforeTheSourceRectangle) {
    // Clip places sourceRect's size at the frame: with both in one setting the
    // old source (100 x 50) decides destRect, not the new one (30 x 20).
    Pictured p;
    PictInfo setting{};
    // Both bits have to go in one call, since two calls would fix the order and hide what is
    // tested.
    setting.fieldMask = maskaspect | masksourcerect;
    setting.aspect = aspectclip;
    setting.sourceRect = rect(0, 0, 30, 20);
    SetAltToPicInfo(&p.s, &setting);
    EXPECT_EQ(p.info().destRect, rect(10, 20, 110, 70));
    EXPECT_EQ(p.info().sourceRect, rect(0, 0, 30, 20));
    // Applied again, the new source decides.
    setting.fieldMask = maskaspect;
    SetAltToPicInfo(&p.s, &setting);
    // Clip keeps the source's size at the frame's top left: 10 + 30 = 40 and 20 + 20 = 40.
    EXPECT_EQ(p.info().destRect, rect(10, 20, 40, 40));
}

TEST(PictInfo, AspectRectangles) {
    const Rect frame = rect(10, 20, 110, 70);  // 100 x 50
    // An image of 30 x 100 in the frame. Clip keeps its size and runs past the bottom, to 120. Fit
    // scales by the smaller of 100/30 and 50/100, giving 15 x 50. Center places that size in the
    // middle: (100 - 15) / 2 = 42.5, so the left edge is 52.5, rounded to 53. The unknown mode 9
    // gives an empty rectangle.
    const struct {
        UInt32 aspect;
        Rect expected;
    } cases[] = {
        {aspectclip, rect(10, 20, 40, 120)},   {aspectfit, rect(10, 20, 25, 70)},
        {aspectfill, frame},                  {aspectreset, frame},
        {aspectcenter, rect(53, 20, 68, 70)}, {aspectrepeat, frame},
        {9, Rect{}},
    };
    for (const auto& c : cases) EXPECT_EQ(aspectrect(c.aspect, 30, 100, frame), c.expected) << c.aspect;
}

TEST(PictInfo, ValueTextsAndTheListing) {
    Pictured p;
    // The setter takes an opacity, and the text gives back 40 although the record holds the
    // transparency 60.
    SetOpacity(p.s.alts, 40);
    const RGBColor op{1, 2, 3};
    SetOpColor(p.s.alts, &op);
    SetMag(p.s.alts, 2.5f);
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"imageRect", "0,0,100,50"}, {"opacity", "40"},        {"opColor", "1,2,3"},
        {"magnify", "2.500000"},     {"aspect", "fill"},       {"pictureData", "true"},
        {"pictData", "true"},        {"picturePath", "embedded"}, {"quad", "0,0,0,0,0,0,0,0"},
        {"clickThrough", "false"},   {"filters", ""},          {"nonsense", ""},
    };
    // An unknown key and an empty filter list both give an empty text, so a caller cannot tell
    // them apart by the value.
    for (const auto& c : cases) EXPECT_EQ(p.value(c.key), c.value) << c.key;

    Handle list = nullptr;
    // Pascal strings: the first byte is the length, and these names come back joined by a comma in
    // the filters text.
    Str255 a = {1, 'A'}, b = {1, 'B'};
    Handle data = NewHandleClear(4);
    EXPECT_EQ(addfilter(&list, flattenFilterInfo(FOUR_CHAR_CODE("blur"), 1, a, data)), 0);
    EXPECT_EQ(addfilter(&list, flattenFilterInfo(FOUR_CHAR_CODE("shrp"), 1, b, data)), 0);
    DisposeHandle(data);
    SetPictFilterHandle(p.s.alts, list);
    EXPECT_EQ(p.value("filters"), "A,B");
    // The order of the lines is part of the check, with a return between them and none at the end.
    // The filters line appears here because a list was set; the listing of the button below has
    // none.
    EXPECT_EQ(p.value("pictureInfo"),
              "dontCacheBits=false\rdestRect=0,0,0,0\rimageRect=0,0,100,50\rmagnify=2.500000\r"
              "opColor=1,2,3\rpictureData=true\rpicturePath=embedded\rsourceRect=0,0,100,50\r"
              "rotation=0\rquad=0,0,0,0,0,0,0,0\rfilters=A,B\rclickThrough=false\r"
              "clickThroughLevel=0\raspect=fill\ropacity=40");
}

TEST(PictInfo, ButtonsOtherThanImageWellsListTheDefaults) {
    CardWindow window;
    spot button = part(201, rect(0, 0, 80, 20));
    // A list with no record in it, so the values listed cannot come from stored data.
    button.alts = NewHandle(0);
    Handle text = NewHandle(0);
    GetPictureInfo(&button, text, "pictureInfo");
    // The listing says opacity=0, while GetOpacity reads 100 from an empty list: the two take
    // their defaults differently.
    EXPECT_EQ(textof(text),
              "dontCacheBits=false\rdestRect=0,0,0,0\rimageRect=0,0,0,0\rmagnify=1.000000\r"
              "opColor=65535,65535,65535\rpictureData=false\rpicturePath=\rsourceRect=0,0,0,0\r"
              "rotation=0\rquad=0,0,0,0,0,0,0,0\rclickThrough=false\rclickThroughLevel=0\r"
              "aspect=fill\ropacity=0");
    DisposeHandle(text);
    DisposeHandle(button.alts);
}

TEST(PictInfo, MovingAnObjectMovesItsRectangles) {
    Pictured p;
    PictInfo i = p.info();
    // The request is 40 wide and ends exactly at the image's right edge, so any move to the right
    // takes it outside.
    i.requestedSourceRect = rect(60, 0, 100, 20);
    i.pictFlags |= pictfollowsource;
    writepictinfo(p.s.alts, i);
    // Moved 30 right: the request moves out of the image and is pushed back
    // against its right edge, keeping its width.
    const Rect from = p.s.rect, to = rect(40, 20, 140, 70);
    offsetpicturerects(&p.s, &from, &to);
    i = p.info();
    // The request is moved without limit, 60 + 30 = 90, and so ends at 130. The source is that
    // rectangle pushed back by 30 to end at 100. Keeping the two apart preserves the real distance
    // moved.
    EXPECT_EQ(i.requestedSourceRect, rect(90, 0, 130, 20));
    EXPECT_EQ(i.sourceRect, rect(60, 0, 100, 20));
    // The new record's destRect was all zero; it now holds the object's frame from before the
    // move, not the target rectangle.
    EXPECT_EQ(i.destRect, rect(10, 20, 110, 70));
}

} // namespace
