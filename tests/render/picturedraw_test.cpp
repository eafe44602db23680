// Pictures drawn on the card: the picture cache (keys, limit, least recently
// used first), rendering (depth by width, filters), placement by aspect mode
// and the pixel-image routine (opacity, magnify, rotation and quads against a
// floating-point projective reference).
#include "tests/render/renderfixture.h"

#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/movies/effects.h"
#include "platform/quickdraw/matrix.h"
#include "render/filterlist.h"
#include "render/hittest.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/picturedraw.h"
#include "render/renderservices.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// A picture of one 32-bit image of width x height whose pixel colours come from f.
PicHandle picturefrom(int width, int height, const std::function<UInt32(int, int)>& f) {
    std::vector<UInt32> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = f(x, y);
    const Rect frame = rect(0, 0, width, height);
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorldFromPtr(&world, 32, &frame, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                               Ptr(reinterpret_cast<UInt8*>(pixels.data())), width * 4),
              noErr);
    PicHandle picture;
    {
        PortGuard guard(world);
        picture = OpenPicture(&frame);
        const BitMap* bits = GetPortBitMapForCopyBits(world);
        CopyBits(bits, bits, &frame, &frame, srcCopy, RgnHandle{});
        ClosePicture();
    }
    DisposeGWorld(world);
    return picture;
}

// A graphic at r showing a picture, as the pictureData property gives it.
spot pictured(Rect r, PicHandle picture, SInt16 id = 7) {
    spot s = filled(part(100, r), false, false);
    s.id = UInt32(id);
    EXPECT_EQ(New_PictInfoHandle(&s), 1);
    SetPictInfoHandle(&s, picture, 1);
    return s;
}

void release(spot& s) { DeletePictInfo(&s); }

// Pixels 0xRRGGBB of an image in the cache.
UInt32 cachedpixel(const pictbuffer& e, int x, int y) {
    const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(e.image.pixmap));
    UInt32 p;
    std::memcpy(&p, base + y * GetPixRowBytes(e.image.pixmap) + x * 4, 4);
    return p & 0xFFFFFF;
}

class Pictures : public ::testing::Test {
protected:
    CardWindow window{200, 150};
    void SetUp() override {
        ASSERT_EQ(window.error(), noErr);
        mainglobals.buffermode = 32;
        mainglobals.pictcache = 20;
        mainglobals.result = NewHandle(0);
    }
    void TearDown() override {
        purgepictbuffer();
        DisposeHandle(mainglobals.pictbuffers);
        mainglobals.pictbuffers = Handle{};
        DisposeHandle(mainglobals.result);
    }
};

TEST_F(Pictures, SettingAPictureRendersItAndSizesTheObject) {
    spot s = pictured(rect(5, 5, 20, 20), picturefrom(40, 30, [](int, int) { return 0xFF00FF00; }));
    ASSERT_TRUE(s.alts);
    EXPECT_EQ(s.rect, rect(5, 5, 45, 35));
    EXPECT_EQ(GetImageRect(s.alts), rect(0, 0, 40, 30));
    EXPECT_EQ(GetSourceRect(s.alts), rect(0, 0, 40, 30));
    EXPECT_EQ(countpictbuffers(), 1);
    pictbuffer e{};
    EXPECT_EQ(getcachepicture(&s, &e), 1);
    EXPECT_EQ(e.kind, UInt32(pictkindimage));
    EXPECT_EQ(cachedpixel(e, 3, 3), 0x00FF00u);
    release(s);
    EXPECT_EQ(countpictbuffers(), 0);

    // Picture data that is missing leaves its result text and no picture.
    spot empty = part(100, rect(0, 0, 10, 10));
    ASSERT_EQ(New_PictInfoHandle(&empty), 1);
    deletealt(empty.alts, altpicture);
    EXPECT_EQ(getcachepicture(&empty, &e), 0);
    EXPECT_EQ(GetHandleSize(mainglobals.result), Size(resultstr(resultnopicturedata)[0]));
    release(empty);
}

TEST_F(Pictures, RowsWiderThanTheLimitHalveTheDepth) {
    const struct {
        SInt16 depth;
        SInt32 width;
        SInt16 expected;
    } cases[] = {{32, 4095, 32}, {32, 5000, 16}, {32, 9000, 8}, {32, 20000, 4}, {8, 16380, 8}, {8, 16381, 4}};
    for (const auto& c : cases) EXPECT_EQ(picturedepth(c.depth, c.width), c.expected) << c.width;
}

TEST_F(Pictures, CacheLimitAndLeastRecentlyUsedOrder) {
    mainglobals.pictcache = 2;
    spot a = pictured(rect(0, 0, 10, 10), picturefrom(4, 4, [](int, int) { return 0xFFFF0000; }), 1);
    spot b = pictured(rect(0, 0, 10, 10), picturefrom(4, 4, [](int, int) { return 0xFF00FF00; }), 2);
    EXPECT_EQ(countpictbuffers(), 2);
    pictbuffer e{};
    EXPECT_GE(findpictbuffer(&a, &e), 0);  // a is now the most recent
    spot c = pictured(rect(0, 0, 10, 10), picturefrom(4, 4, [](int, int) { return 0xFF0000FF; }), 3);
    EXPECT_EQ(countpictbuffers(), 2);
    EXPECT_GE(findpictbuffer(&a, &e), 0);
    EXPECT_LT(findpictbuffer(&b, &e), 0);
    EXPECT_GE(findpictbuffer(&c, &e), 0);
    // Lowering the limit below the count drops one entry per addition.
    mainglobals.pictcache = 1;
    EXPECT_EQ(getcachepicture(&b, &e), 1);
    EXPECT_EQ(countpictbuffers(), 2);
    purgepictbuffer();
    EXPECT_EQ(countpictbuffers(), 0);
    purgepictbuffer();
    for (spot* s : {&a, &b, &c}) release(*s);
}

TEST_F(Pictures, KeysOfPicturesInTheProjectAndOfPaths) {
    spot s = pictured(rect(0, 0, 10, 10), picturefrom(4, 4, [](int, int) { return 0; }), 12);
    Str255 key;
    ASSERT_EQ(get_id_from_spot(&s, key, 345), 1);
    const Handle data = GetPictDataHandle(s.alts);
    // Size, handle and owner stay apart: 1|2345 and 12|345 never meet.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key + 1), key[0]),
              std::to_string(GetHandleSize(data)) + ":" + std::to_string(data.id) + ":345");
    release(s);

    // Paths: cut to 255, compared without regard to case.
    auto pathspot = [](const std::string& path) {
        spot p = part(100, rect(0, 0, 10, 10));
        EXPECT_EQ(New_PictInfoHandle(&p), 1);
        Handle text = NewHandle(Size(path.size()));
        std::memcpy(deref(text), path.data(), path.size());
        setaltdata(p.alts, text, altpicture);
        SetStorageMode(p.alts, 1);
        return p;
    };
    const std::string longpath = "/pictures/" + std::string(300, 'x');
    spot one = pathspot(longpath + "1"), two = pathspot(longpath + "2"), upper = pathspot("/Pictures/A.png"),
         lower = pathspot("/pictures/a.PNG");
    ASSERT_EQ(get_id_from_spot(&one, key, 0), 1);
    EXPECT_EQ(key[0], 255);
    pictbuffer e{};
    e.kind = pictkinddata;
    e.key = NewHandle(key[0]);
    std::memcpy(deref(e.key), key + 1, key[0]);
    addpictbuffer(&e);
    EXPECT_EQ(findpictbuffer(&two, nullptr), 0);
    get_id_from_spot(&upper, key, 0);
    e.key = NewHandle(key[0]);
    std::memcpy(deref(e.key), key + 1, key[0]);
    addpictbuffer(&e);
    EXPECT_EQ(findpictbuffer(&lower, nullptr), 1);
    // Setting dontCacheBits on one drops the entry both share.
    SetDontCacheMode(&lower, 1);
    EXPECT_LT(findpictbuffer(&upper, nullptr), 0);
    for (spot* p : {&one, &two, &upper, &lower}) release(*p);
}

TEST_F(Pictures, FiltersAreAppliedAndBrokenOnesRemoved) {
    spot s = pictured(rect(0, 0, 10, 10), picturefrom(8, 8, [](int x, int) { return x < 4 ? 0xFF000000 : 0xFFFFFFFF; }));
    killpictbuffer(&s);
    Handle list{};
    Str255 broken = {6, 'b', 'r', 'o', 'k', 'e', 'n'}, bright = {6, 'b', 'r', 'i', 'g', 'h', 't'};
    Handle nothing = NewHandle(0);
    Handle r1 = flattenFilterInfo(FOUR_CHAR_CODE("blur"), 1, broken, nothing);  // no parameters: broken
    const std::vector<UInt8> atoms =
        velfx::makecontainer({{FOUR_CHAR_CODE("brit"), 1, {0, 0, 0, 100}}});
    Handle params = NewHandle(Size(atoms.size()));
    std::memcpy(deref(params), atoms.data(), atoms.size());
    Handle r2 = flattenFilterInfo(FOUR_CHAR_CODE("brco"), 1, bright, params);
    EXPECT_EQ(addfilter(&list, r1), 0);
    EXPECT_EQ(addfilter(&list, r2), 0);
    for (Handle h : {nothing, r1, r2, params}) DisposeHandle(h);
    SetPictFilterHandle(s.alts, list);
    pictbuffer e{};
    ASSERT_EQ(getcachepicture(&s, &e), 1);
    EXPECT_EQ(countfilters(GetPictFilterHandle(s.alts)), 1);
    Handle text = NewHandle(0);
    getfilterstring(text, false, "", GetPictFilterHandle(s.alts));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(text)), size_t(GetHandleSize(text))), "bright\r");
    DisposeHandle(text);
    EXPECT_EQ(cachedpixel(e, 1, 1), 0x646464u);
    EXPECT_EQ(cachedpixel(e, 6, 1), 0xFFFFFFu);
    release(s);
}

TEST_F(Pictures, RepeatTilesTheFrame) {
    // A 30 x 20 source with one red corner pixel in a 100 x 50 frame: 4 x 3 tiles.
    spot s = pictured(rect(0, 0, 10, 10),
                      picturefrom(30, 20, [](int x, int y) { return x == 0 && y == 0 ? 0xFFFF0000 : 0xFFFFFFFF; }));
    s.rect = rect(0, 0, 100, 50);
    SetAspectMode(s.alts, aspectrepeat);
    window.erase();
    DrawPictureInfo(&s);
    EXPECT_EQ(window.pixelcount(0xFF0000), 12u);
    EXPECT_EQ(window.pixel(90, 40), 0xFF0000u);
    EXPECT_EQ(window.pixel(100, 0), 0xFFFFFFu);  // outside the frame
    release(s);
}

TEST_F(Pictures, AShapedGraphicShowsItsPictureInsideItsShape) {
    const struct {
        const char* what;
        UInt16 style;
        bool corner;  // the picture reaches the frame's corner
    } cases[] = {{"rectangle", 100, true}, {"oval", styleoval, false}};
    for (const auto& c : cases) {
        spot s = pictured(rect(10, 10, 20, 20), picturefrom(60, 40, [](int, int) { return 0xFF00FF00; }));
        s.style = c.style;
        window.erase();
        DrawPictureInfo(&s);
        EXPECT_EQ(window.pixel(40, 30), 0x00FF00u) << c.what;
        EXPECT_EQ(window.pixel(11, 11) == 0x00FF00u, c.corner) << c.what;
        release(s);
    }
}

TEST_F(Pictures, OpacityHoldsTheAlphaBytes) {
    const struct {
        UInt16 transparency;
        UInt8 alpha;
    } cases[] = {{0, 255}, {50, 128}, {60, 102}, {100, 0}};
    for (const auto& c : cases) EXPECT_EQ(opacityalpha(c.transparency), c.alpha) << c.transparency;

    // Half opacity with the alpha ink lays half of red over blue.
    spot s = pictured(rect(0, 0, 10, 10), picturefrom(10, 10, [](int, int) { return 0xFFFF0000; }));
    window.erase();
    RGBColor blue{0, 0, 65535};
    RGBForeColor(&blue);
    Rect all = rect(0, 0, 200, 150);
    PaintRect(&all);
    ForeColor(blackColor);
    SetOpacity(s.alts, 50);
    s.pen[2] = graphicsModeStraightAlpha;
    DrawPictureInfo(&s);
    const UInt32 p = window.pixel(5, 5);
    EXPECT_NEAR(int(p >> 16), 128, 2);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
    // With the copy ink the opacity is not applied.
    s.pen[2] = srcCopy;
    DrawPictureInfo(&s);
    EXPECT_EQ(window.pixel(5, 5), 0xFF0000u);
    release(s);
}

TEST_F(Pictures, MagnifyEnlargesTheMiddleAboutTheCentre) {
    // Columns of 10 pixels in four colours; magnify 2 shows the middle two, each 20 wide.
    const UInt32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    spot s = pictured(rect(0, 0, 10, 10), picturefrom(40, 10, [&](int x, int) { return colours[x / 10]; }));
    SetMag(s.alts, 2.0f);
    window.erase();
    DrawPictureInfo(&s);
    EXPECT_EQ(window.pixel(2, 5), 0x00FF00u);
    EXPECT_EQ(window.pixel(18, 5), 0x00FF00u);
    EXPECT_EQ(window.pixel(22, 5), 0x0000FFu);
    EXPECT_EQ(window.pixel(38, 5), 0x0000FFu);
    EXPECT_EQ(window.pixel(41, 5), 0xFFFFFFu);  // clipped to the object
    // Magnify given (even 1.0) keeps the picture from turning.
    SetMag(s.alts, 1.0f);
    PictInfo i;
    readpictinfo(s.alts, &i);
    i.pictFlags |= pictmagnify;
    i.rotation = 90;
    writepictinfo(s.alts, i);
    DrawPictureInfo(&s);
    MatrixRecord m;
    EXPECT_EQ(GetPictMatrix(s.alts, &m), 0);
    EXPECT_EQ(window.pixel(2, 5), 0xFF0000u);
    release(s);
}

// The matrix stored as alternate entry 4 carries the source's corners where the reference does.
void expectstored(const MatrixRecord& stored, const qd::Matrix& m) {
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{100.0, 0.0}, std::pair{100.0, 50.0}, std::pair{0.0, 50.0}}) {
        FixedPoint p{Fixed(x * 65536), Fixed(y * 65536)};
        ASSERT_EQ(TransformFixedPoints(&stored, &p, 1), noErr);
        double rx = x, ry = y;
        qd::transform(m, rx, ry);
        EXPECT_NEAR(p.x / 65536.0, rx, 0.05);
        EXPECT_NEAR(p.y / 65536.0, ry, 0.05);
    }
}

// The colour a point of the port should show: the destination pixel's centre
// carried back through the inverse of the projective map from S to the
// drawing, the source pixel found there.
void expectprojective(CardWindow& window, const qd::Matrix& m, int sw, int sh, const std::function<UInt32(int, int)>& f,
                      const Rect& clip) {
    qd::Matrix inverse;
    ASSERT_TRUE(qd::invert(m, inverse));
    int checked = 0, mismatched = 0;
    for (int v = clip.top; v < clip.bottom; ++v)
        for (int h = clip.left; h < clip.right; ++h) {
            double x = h + 0.5, y = v + 0.5;
            qd::transform(inverse, x, y);
            // Points close to a source pixel's edge may fall either way.
            const double fx = x - std::floor(x), fy = y - std::floor(y);
            if (fx < 0.05 || fx > 0.95 || fy < 0.05 || fy > 0.95) continue;
            const int sx = int(std::floor(x)), sy = int(std::floor(y));
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
            ++checked;
            if (window.pixel(h, v) != (f(sx, sy) & 0xFFFFFF)) ++mismatched;
        }
    EXPECT_GT(checked, 500);
    EXPECT_LE(mismatched, checked / 100) << mismatched << " of " << checked;
}

TEST_F(Pictures, RotationAndQuadsFollowTheProjectiveMap) {
    auto colours = [](int x, int y) -> UInt32 { return 0xFF000000 | UInt32((x * 5) << 16) | UInt32((y * 5) << 8) | 0x40; };
    const Rect object = rect(20, 20, 120, 70);  // 100 x 50, as the source

    {
        SCOPED_TRACE("rotation 90");
        spot s = pictured(rect(0, 0, 10, 10), picturefrom(100, 50, colours));
        s.rect = object;
        PictInfo i;
        readpictinfo(s.alts, &i);
        i.rotation = 90;
        writepictinfo(s.alts, i);
        window.erase();
        DrawPictureInfo(&s);
        MatrixRecord stored;
        ASSERT_EQ(GetPictMatrix(s.alts, &stored), 1);
        // Turned about the source's centre (50, 25), then moved to the frame's centre.
        const qd::Matrix m = qd::multiply(qd::rotation(90, 50, 25), qd::translation(20, 20));
        expectprojective(window, m, 100, 50, colours, object);
        expectstored(stored, m);
        release(s);
    }
    {
        SCOPED_TRACE("quad");
        spot s = pictured(rect(0, 0, 10, 10), picturefrom(100, 50, colours));
        s.rect = object;
        PictInfo i;
        readpictinfo(s.alts, &i);
        const Point corners[4] = {pt(10, 0), pt(90, 5), pt(100, 50), pt(0, 40)};
        std::memcpy(i.quad, corners, sizeof corners);
        writepictinfo(s.alts, i);
        window.erase();
        DrawPictureInfo(&s);
        MatrixRecord stored;
        ASSERT_EQ(GetPictMatrix(s.alts, &stored), 1);
        const double src[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
        const double dst[4][2] = {{10, 0}, {90, 5}, {100, 50}, {0, 40}};
        qd::Matrix q;
        ASSERT_TRUE(qd::quadtoquad(src, dst, q));
        const qd::Matrix m = qd::multiply(q, qd::translation(20, 20));
        expectprojective(window, m, 100, 50, colours, object);
        expectstored(stored, m);
        release(s);
    }
}

TEST_F(Pictures, AnUnrenderedPictureDrawsThroughTheObjectsRoutine) {
    // dontCacheBits: the picture plays each time, its image through the
    // pixel-image routine, which still applies the object's clip.
    spot s = pictured(rect(0, 0, 10, 10), picturefrom(20, 20, [](int, int) { return 0xFF0000FF; }));
    SetDontCacheMode(&s, 1);
    s.rect = rect(10, 10, 30, 30);
    pictbuffer e{};
    ASSERT_EQ(getcachepicture(&s, &e), 1);
    EXPECT_EQ(e.kind, UInt32(pictkinddata));
    window.erase();
    DrawPictureInfo(&s);
    EXPECT_EQ(window.pixel(15, 15), 0x0000FFu);
    EXPECT_EQ(window.pixel(9, 15), 0xFFFFFFu);
    release(s);
}

TEST_F(Pictures, BitMapsAndPlainPictureDrawing) {
    for (auto [width, rowbytes] : {std::pair{1, 2}, std::pair{16, 2}, std::pair{17, 4}, std::pair{0, 0}}) {
        BitMap bits{};
        const Rect r = rect(5, 5, 5 + width, 8);
        ASSERT_EQ(NewBitMap(&bits, &r), 0);
        EXPECT_EQ(bits.rowBytes, rowbytes) << width;
        EXPECT_EQ(bits.bounds, r);
        if (bits.baseAddr) {
            EXPECT_EQ(GetPtrSize(bits.baseAddr), Size(rowbytes * 3));
            DisposePtr(bits.baseAddr);
        }
    }
    BitMap big{};
    const Rect huge = rect(0, 0, 30000, 30000);
    SetMemoryLimitForTesting(MemoryInUse() + 1000);
    EXPECT_EQ(NewBitMap(&big, &huge), errnomemory);
    SetMemoryLimitForTesting(0);
    // Without a system picture renderer every picture plays into its rectangle.
    PicHandle picture = picturefrom(4, 4, [](int, int) { return 0xFF00FF00; });
    window.erase();
    const Rect dest = rect(10, 10, 30, 30);
    EXPECT_EQ(quartzdrawpict(picture, &dest), 0);
    EXPECT_EQ(window.pixel(29, 29), 0x00FF00u);
    EXPECT_EQ(window.pixel(30, 30), 0xFFFFFFu);
    KillPicture(picture);
}

TEST_F(Pictures, ClicksFallThroughTransparentPixels) {
    // Left half white (the op colour of ink transparent), right half red.
    // Pictures keep no alpha, so with an alpha ink every pixel is opaque.
    auto colours = [](int x, int) -> UInt32 { return x < 10 ? 0x00FFFFFF : 0xFFFF0000; };
    const struct {
        const char* what;
        SInt16 ink;
        bool clickthrough;
        Point at;
        bool passes;
    } cases[] = {
        {"transparent ink, white pixel", 36, true, pt(13, 15), true},
        {"transparent ink, red pixel", 36, true, pt(25, 15), false},
        {"alpha ink, opaque pixel", graphicsModeStraightAlpha, true, pt(25, 15), false},
        {"without clickThrough", 36, false, pt(13, 15), false},
        {"copy ink", srcCopy, true, pt(13, 15), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spot s = pictured(rect(0, 0, 10, 10), picturefrom(20, 10, colours));
        s.rect = rect(10, 10, 30, 20);
        s.pen[2] = c.ink;
        SetClickThrough(s.alts, c.clickthrough);
        SetClickThroughThreshold(s.alts, 128);
        killpictbuffer(&s);
        EXPECT_EQ(passclickthruspot(&s, c.at), c.passes);
        EXPECT_EQ(lowinspot(&s, c.at), c.passes ? 0 : 1);
        release(s);
    }
}

// The player program run headless on a filled graphic showing a picture
// file: the picture keeps its own colours whether it is drawn from its
// rendered image or played from its data each time (dontCacheBits), the
// fill's colour left in the port notwithstanding.
TEST(PlayerPictures, APictureKeepsItsColoursOverAFilledGraphic) {
    testsupport::TempDir dir;
    images::PixelBuffer picture;
    picture.width = 40;
    picture.height = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.pixels.push_back(x < 20 ? 0xFF00FF00u : 0xFF808080u);
    std::vector<UInt8> png;
    ASSERT_EQ(images::writepng(picture, png), noErr);
    testsupport::writefile(dir / "two.png", png);
    prepareglobals(0, nullptr);
    projectbuilder::part graphic;
    graphic.cls = 0;
    graphic.id = 1;
    ASSERT_EQ(projectbuilder::write(dir / "Pictures.orig", projectbuilder::onecard({graphic})), noErr);
    releaseglobals();
    for (const char* cache : {"false", "true"}) {
        SCOPED_TRACE(std::string("dontCacheBits ") + cache);
        std::filesystem::copy_file(dir / "Pictures.orig", dir / "Pictures.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "shot.png");
        const std::string command =
            "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
            testsupport::playerprogram().string() +
            "' --headless --quit --screenshot shot.png Pictures.vl45 'set the rect of window 1 to 100,100,500,400' "
            "'set the filled of card graphic 1 to true' 'set the fillPat of card graphic 1 to 12' "
            "'set the fillFore of card graphic 1 to 36' "
            "'set the pictureData of card graphic 1 to reference \"" + (dir / "two.png").string() + "\"' "
            "'set the rect of card graphic 1 to 20,20,100,80' 'set the dontCacheBits of card graphic 1 to " + cache +
            "' 2>&1; echo \"exit $?\"";
        ASSERT_EQ(testsupport::runcommand(command), "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        EXPECT_EQ(shot.at(100 + 30, 100 + 50) & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(shot.at(100 + 90, 100 + 50) & 0xFFFFFF, 0x808080u);
    }
}

// The screen of the player program run headless on a graphic showing the
// picture as a file, in a frame of 200 x 40 at 20,20 of a window at 100,100.
images::PixelBuffer shownpicture(const images::PixelBuffer& picture) {
    testsupport::TempDir dir;
    std::vector<UInt8> png;
    EXPECT_EQ(images::writepng(picture, png), noErr);
    testsupport::writefile(dir / "picture.png", png);
    prepareglobals(0, nullptr);
    projectbuilder::part graphic;
    graphic.cls = 0;
    graphic.id = 1;
    EXPECT_EQ(projectbuilder::write(dir / "Wide.vl45", projectbuilder::onecard({graphic})), noErr);
    releaseglobals();
    const std::string command =
        "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
        testsupport::playerprogram().string() +
        "' --headless --quit --screenshot shot.png Wide.vl45 'set the rect of window 1 to 100,100,500,400' "
        "'set the pictureData of card graphic 1 to reference \"" + (dir / "picture.png").string() +
        "\"' 'set the rect of card graphic 1 to 20,20,220,60' 2>&1; echo \"exit $?\"";
    EXPECT_EQ(testsupport::runcommand(command), "exit 0\n");
    images::PixelBuffer shot;
    EXPECT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
    return shot;
}

// The player program run headless on graphics showing picture files of one
// colour, 4095 to 9000 pixels wide: each is shown, rendered at the deepest
// depth whose row fits 16380 bytes (32 bits up to 4095 pixels, 16 bits for
// 5000, 8 bits for 9000).
TEST(PlayerPictures, AWidePictureIsShownAtALesserDepth) {
    constexpr UInt32 colour = 0x123456;
    std::map<int, UInt32> shown;
    for (int width : {4095, 5000, 9000}) {
        SCOPED_TRACE(width);
        images::PixelBuffer picture;
        picture.width = width;
        picture.height = 8;
        picture.pixels.assign(std::size_t(width) * 8, 0xFF000000u | colour);
        const images::PixelBuffer shot = shownpicture(picture);
        ASSERT_GT(shot.width, 100 + 120);
        shown[width] = shot.at(100 + 120, 100 + 40) & 0xFFFFFF;
    }
    EXPECT_EQ(shown[4095], colour);
    // 16 bits keep the top five bits of each component.
    EXPECT_NE(shown[5000], colour);
    EXPECT_EQ(shown[5000] & 0xF8F8F8, colour & 0xF8F8F8);
    // 8 bits: a colour of the standard table, not white.
    EXPECT_NE(shown[9000], 0xFFFFFFu);
    EXPECT_NE(shown[9000] & 0xF8F8F8, colour & 0xF8F8F8);
}

// A picture too wide for 8 bits a pixel (16384 and 20000 pixels) is rendered
// at 4 bits: each of its quarters, red, blue, green and yellow, shows the
// nearest colour of the standard 16, not black or white.
TEST(PlayerPictures, APictureTooWideForEightBitsKeepsSixteenColours) {
    const UInt32 quarters[] = {0xFF0000, 0x0000FF, 0x00C000, 0xFFFF00};
    const UInt32 expected[] = {0xDD0806, 0x0000D4, 0x1FB714, 0xFCF305};
    for (int width : {16384, 20000}) {
        SCOPED_TRACE(width);
        images::PixelBuffer picture;
        picture.width = width;
        picture.height = 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < width; ++x) picture.pixels.push_back(0xFF000000u | quarters[x * 4 / width]);
        const images::PixelBuffer shot = shownpicture(picture);
        ASSERT_GT(shot.width, 100 + 220);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(shot.at(100 + 45 + 50 * q, 100 + 40) & 0xFFFFFF, expected[q]) << q;
    }
}

} // namespace
