/*
 * Tests pictures, the recorded streams of drawing commands, from recording through playback to
 * exchange with other programs. Recording happens between OpenPicture and ClosePicture on the
 * current port, and DrawPicture then replays the bytes into whichever port is current, scaled from
 * the picture's frame to the given rectangle. Other tests skip recording and build or damage the
 * bytes themselves, wrap them in a handle and read the outcome from QDError. Hooks installed in a
 * port's procedure table show what playback passes on. The row compression used for pixel data is
 * also tested alone, and the last tests need external converters and skip themselves when these
 * are absent.
 */
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/pict.h"
#include "qdtest.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using qdtest::World;
using qdtest::rows;

namespace {

// Takes left, top, right, bottom and reorders them for Rect, which stores top and left first.
Rect R(int left, int top, int right, int bottom) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

// Every kind of drawing a picture records.
void scene() {
    Rect a = R(1, 1, 7, 6);
    FrameRect(&a);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect o = R(8, 1, 15, 7);
    PaintOval(&o);
    ForeColor(blackColor);
    PenSize(2, 1);
    MoveTo(0, 15);
    LineTo(15, 9);
    PenNormal();
    Pattern grey;
    GetQDGlobalsGray(&grey);
    Rect f = R(1, 8, 7, 13);
    FillRoundRect(&f, 4, 4, &grey);
    PolyHandle poly = OpenPoly();
    MoveTo(9, 9);
    LineTo(14, 9);
    LineTo(9, 14);
    LineTo(9, 9);
    ClosePoly();
    InvertPoly(poly);
    KillPoly(poly);
    Rect arc = R(2, 2, 6, 5);
    EraseArc(&arc, 0, 180);
    // A 2x2 one-bit image with one byte per row: 0xC0 sets both pixels of the first row, 0x40 only
    // the right one of the second.
    std::uint8_t bits[2] = {0xC0, 0x40};
    BitMap map{bits, 1, R(0, 0, 2, 2)};
    Rect s = R(0, 0, 2, 2), d = R(12, 12, 14, 14);
    // The destination is looked up from the current port, so the same scene can be drawn directly
    // or recorded without change.
    CopyBits(&map, GetPortBitMapForCopyBits(GetQDPort()), &s, &d, srcCopy, RgnHandle());
}

// Draws the scene directly in one world and by way of a picture in another, then compares the two.
// The red marker in the text dumps keeps coloured pixels distinct from black ones.
TEST(Pictures, PlaybackDrawsWhatWasRecorded) {
    World direct(16, 16);
    scene();
    World recorded(16, 16);
    Rect frame = R(0, 0, 16, 16);
    PicHandle pic = OpenPicture(&frame);
    scene();
    ClosePicture();
    EXPECT_EQ(recorded.text(), World(16, 16).text());  // nothing drawn while recording
    ASSERT_GT(GetHandleSize(pic), 40);
    Rect bounds;
    EXPECT_EQ(*QDGetPictureBounds(pic, &bounds), frame);
    // The temporary world in the comparison above took over as current port and is gone by now, so
    // the port has to be chosen again before playback.
    SetPort(recorded.get());
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(recorded.text({{0xFF0000, 'r'}}), direct.text({{0xFF0000, 'r'}}));
    // Played into a frame twice the size, a rectangle lands at twice its place.
    World big(32, 32);
    Rect twice = R(0, 0, 32, 32);
    DrawPicture(pic, &twice);
    // The frame's corner moves from (1, 1) to (2, 2). That (3, 3) is white shows the outline is
    // still one pixel thick: the place and size are scaled, but not the pen. The last probe lies
    // inside the red oval, which now spans 16 to 30 across and 2 to 14 down.
    EXPECT_EQ(big.pixel(2, 2), 0u);
    EXPECT_EQ(big.pixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(big.pixel(24, 6), 0xFF0000u);
    KillPicture(pic);
}

// The components have zero low bytes because the recorded pixels keep 8 bits for each: 0x1200 is
// stored as 0x12. The copy itself only records, so what dst shows comes from the playback.
TEST(Pictures, ColourBitsSurviveRecording) {
    World src(3, 2);
    RGBColor c1{0x1200, 0x3400, 0x5600}, c2{0xAB00, 0xCD00, 0xEF00};
    SetCPixel(0, 0, &c1);
    SetCPixel(2, 1, &c2);
    World dst(3, 2);
    Rect r = R(0, 0, 3, 2);
    PicHandle pic = OpenPicture(&r);
    CopyBits(GetPortBitMapForCopyBits(src.get()), GetPortBitMapForCopyBits(dst.get()), &r, &r, srcCopy, RgnHandle());
    ClosePicture();
    DrawPicture(pic, &r);
    EXPECT_EQ(dst.pixel(0, 0), 0x123456u);
    EXPECT_EQ(dst.pixel(2, 1), 0xABCDEFu);
    EXPECT_EQ(dst.pixel(1, 0), 0xFFFFFFu);
    KillPicture(pic);
}

TEST(Pictures, PlaneCountsBeyondFourAreRefused) {
    // Packed 32-bit rows hold one plane per component. A count that makes a
    // row longer than its row bytes must stop the playback, not overrun the
    // row: here a row of 8 pixels (32 bytes) whose packed data unpacks to
    // 896 bytes, as many as 100 planes would want.
    World w(8, 1);
    Rect r = R(0, 0, 8, 1);
    // Every pack type but 1 (unpacked) and 2 (24-bit) stores planes.
    for (int packtype : {4, 3, 0, 7})
    for (int planes : {100, 3}) {
        SCOPED_TRACE(std::to_string(packtype) + " " + std::to_string(planes));
        qd::PictWriter pw(r);
        pw.op(0x9A);
        pw.longword(0xFF);
        // The high bit marks a pixel map rather than a plain bitmap, and the rest is the row size:
        // 8 pixels of 4 bytes each.
        pw.word(0x8000 | 32);
        pw.rect(r);
        pw.word(0);
        pw.word(packtype);
        pw.longword(0);
        pw.longword(72u << 16);
        pw.longword(72u << 16);
        pw.word(16);
        pw.word(32);
        pw.word(planes);
        pw.word(8);
        pw.longword(0);
        pw.longword(0);
        pw.longword(0);
        pw.rect(r);
        pw.rect(r);
        pw.word(srcCopy);
        // The packed row is 14 bytes long, seven pairs of a count and a value. The count 0x81
        // means 257 - 129 = 128 repeats, so the pairs unpack to 7 * 128 = 896 bytes. Three planes
        // of 8 pixels would need just 24, so that count must fail as well.
        pw.byte(14);
        for (int i = 0; i < 7; ++i) {
            pw.byte(0x81);  // 128 bytes of one value
            pw.byte(0);
        }
        std::vector<std::uint8_t> data = pw.finish();
        Handle h;
        ASSERT_EQ(PtrToHand(data.data(), &h, Size(data.size())), noErr);
        DrawPicture(PicHandle(h), &r);
        EXPECT_EQ(QDError(), paramErr);  // three planes want 24 bytes: the row's data is wrong too
        DisposeHandle(h);
    }
}

TEST(Pictures, CommentsPassThroughUntouched) {
    // The hook below is a lambda without captures, as a plain procedure pointer requires, so it
    // can reach the list only if this is static. A static outlives the test body, hence the clear
    // before use.
    static std::vector<std::pair<int, std::vector<std::uint8_t>>> seen;
    seen.clear();
    World w(4, 4);
    Rect r = R(0, 0, 4, 4);
    PicHandle pic = OpenPicture(&r);
    for (SInt16 kind : {100, 130, 131, 140, 150, 151, 164, 498, 12345}) {
        Handle data;
        std::uint8_t bytes[3] = {std::uint8_t(kind), 0, 7};
        EXPECT_EQ(PtrToHand(bytes, &data, 3), noErr);
        // Kind 130 is recorded with size 0 and no handle, to cover comments without data. The
        // others pass 3 bytes from a handle that is disposed straight afterwards, so the recording
        // must hold its own copy.
        PicComment(kind, kind == 130 ? 0 : 3, kind == 130 ? Handle() : data);
        DisposeHandle(data);
    }
    ClosePicture();
    QDProcs procs;
    // Fills the table with the standard procedures first, so that replacing one leaves the others
    // usable during playback.
    SetStdCProcs(&procs);
    procs.commentProc = [](SInt16 kind, SInt16 size, Handle h) {
        std::vector<std::uint8_t> d;
        if (size > 0) d.assign(deref(h), deref(h) + size);
        seen.push_back({kind, d});
    };
    SetPortGrafProcs(w.get(), &procs);
    DrawPicture(pic, &r);
    // The port refers to a local table, so it is detached before that table goes out of scope.
    SetPortGrafProcs(w.get(), nullptr);
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].first, 100);
    EXPECT_EQ(seen[0].second, (std::vector<std::uint8_t>{100, 0, 7}));
    EXPECT_TRUE(seen[1].second.empty());
    EXPECT_EQ(seen[8].first, 12345);
    KillPicture(pic);
}

// The world declared last is the current port, so the recording belongs to w and not to other. A
// null port is answered with false.
TEST(Pictures, APortKnowsWhileItRecords) {
    World other(4, 4);
    World w(4, 4);
    Rect r = R(0, 0, 4, 4);
    EXPECT_FALSE(QDIsPortPictureBeingDefined(w.get()));
    PicHandle pic = OpenPicture(&r);
    EXPECT_TRUE(QDIsPortPictureBeingDefined(w.get()));
    EXPECT_FALSE(QDIsPortPictureBeingDefined(other.get()));
    ClosePicture();
    EXPECT_FALSE(QDIsPortPictureBeingDefined(w.get()));
    EXPECT_FALSE(QDIsPortPictureBeingDefined(GrafPtr()));
    KillPicture(pic);
}

TEST(Pictures, FontsTravelByName) {
    fonts::settestmode(true);
    // The first element is the length, 7, as the font call expects a counted string.
    Str255 courier = {7, 'C', 'o', 'u', 'r', 'i', 'e', 'r'};
    SInt16 here = 0;
    GetFNum(courier, &here);
    ASSERT_NE(here, 0);
    // Recording names the family with its number.
    World w(40, 20);
    Rect r = R(0, 0, 40, 20);
    PicHandle pic = OpenPicture(&r);
    TextFont(here);
    MoveTo(2, 12);
    DrawText("Hi", 0, 2);
    ClosePicture();
    const std::vector<std::uint8_t> bytes(deref(pic), deref(pic) + GetHandleSize(pic));
    // The font name record expected in the stream: its opcode, a length of 10, the font number
    // with the high byte first, and the counted name. The length covers 2 bytes of number, 1 of
    // count and 7 of name.
    const std::vector<std::uint8_t> named = {0x00, 0x2C, 0, 10, std::uint8_t(here >> 8), std::uint8_t(here), 7,
                                             'C',  'o',  'u', 'r', 'i', 'e', 'r'};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), named.begin(), named.end()), bytes.end());
    KillPicture(pic);
    // Playback finds the family by name; an unknown name keeps the number.
    static SInt16 drawnin;
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.textProc = [](SInt16, const void*, Point, Point) { drawnin = GetPortTextFont(GetQDPort()); };
    SetPortGrafProcs(w.get(), &procs);
    struct Case {
        std::string name;  // empty: no name in the picture
        SInt16 expected;
    };
    // The picture uses font number 777 throughout. If it also names that number as a family known
    // here, playback must switch to the local number, ignoring the case of the name. With an
    // unknown name or none, 777 has to stay.
    for (const Case& c : {Case{"Courier", here}, Case{"courier", here}, Case{"No Such Family", 777}, Case{"", 777}}) {
        SCOPED_TRACE(c.name);
        qd::PictWriter pw(r);
        if (!c.name.empty()) {
            pw.op(0x2C);
            // The record's length is the number (2 bytes), the count (1) and the name, so 10 for
            // Courier.
            pw.word(int(3 + c.name.size()));
            pw.word(777);
            pw.byte(int(c.name.size()));
            pw.bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.name.data()), c.name.size()));
        }
        pw.op(0x03);
        pw.word(777);
        pw.op(0x28);
        pw.point(Point{12, 2});
        pw.byte(1);
        pw.byte('A');
        std::vector<std::uint8_t> data = pw.finish();
        Handle h;
        ASSERT_EQ(PtrToHand(data.data(), &h, Size(data.size())), noErr);
        // Reset so that a playback that never reaches the text hook cannot pass on the previous
        // case's value.
        drawnin = -1;
        DrawPicture(PicHandle(h), &r);
        EXPECT_EQ(QDError(), noErr);
        EXPECT_EQ(drawnin, c.expected);
        DisposeHandle(h);
    }
    SetPortGrafProcs(w.get(), nullptr);
}

// Records a sound picture once, then breaks a fresh copy of its bytes in a different way for each
// case. Playback has to report paramErr for all of them.
TEST(Pictures, DamagedDataStopsWithAnError) {
    World w(8, 8);
    Rect r = R(0, 0, 8, 8);
    PicHandle pic = OpenPicture(&r);
    Rect box = R(1, 1, 5, 5);
    PaintRect(&box);
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 3, 3);
    RgnHandle two = NewRgn();
    SetRectRgn(two, 2, 2, 6, 6);
    // Two overlapping squares make a region that is not a rectangle, so its record carries outline
    // data after the bounds, with a size worth damaging.
    UnionRgn(rgn, two, rgn);
    FrameRgn(rgn);
    ClosePicture();
    std::vector<std::uint8_t> good(deref(pic), deref(pic) + GetHandleSize(pic));
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The first 10 bytes are a size word and the frame, so the header-only case keeps just those,
    // and index 11 falls in the version that follows. The last two bytes are the end opcode. The
    // region case searches backwards in steps of two, as opcodes start on even offsets, and sets
    // the high byte of the region's size to 0x7F, which claims at least 32512 bytes.
    const Case cases[] = {
        {"cut in the middle", [](auto& d) { d.resize(d.size() / 2); }},
        {"no end opcode", [](auto& d) { d.resize(d.size() - 2); }},
        {"unknown version", [](auto& d) { d[11] = 0x77; }},
        {"header only", [](auto& d) { d.resize(10); }},
        {"region size past the end", [&](auto& d) {
             // The frame-region opcode comes last; its region's size follows it.
             for (std::size_t i = d.size() - 4; i > 40; i -= 2)
                 if (d[i] == 0x00 && d[i + 1] == 0x80) { d[i + 2] = 0x7F; break; }
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        Handle h;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
        DrawPicture(PicHandle(h), &r);
        EXPECT_EQ(QDError(), paramErr) << c.what;
        DisposeHandle(h);
    }
    DisposeRgn(rgn);
    DisposeRgn(two);
    KillPicture(pic);
}

TEST(PackBits, KnownVectorAndRoundTrips) {
    const std::vector<std::uint8_t> raw = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00,
                                           0x2A, 0x22, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // A count byte below 0x80 is followed by count + 1 literal bytes; one above 0x80 repeats the
    // next byte 257 - count times. So 0xFE 0xAA gives three bytes of 0xAA, 0x02 introduces three
    // literals, and 0xF7 0xAA ends the row with ten more.
    const std::vector<std::uint8_t> packed = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA, 0x03,
                                              0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA};
    EXPECT_EQ(qd::packbits(raw), packed);
    std::vector<std::uint8_t> out(raw.size());
    std::size_t pos = 0;
    ASSERT_TRUE(qd::unpackbits(packed, pos, out.data(), out.size()));
    EXPECT_EQ(out, raw);
    // The position is advanced past the input used, which lets a caller go on to whatever follows
    // the row.
    EXPECT_EQ(pos, packed.size());
    std::vector<std::uint8_t> longrow(300);
    // 150 differing bytes and then 150 equal ones. One count covers at most 128 bytes, so both the
    // literal part and the run have to be split.
    for (std::size_t i = 0; i < longrow.size(); ++i) longrow[i] = std::uint8_t(i < 150 ? i : 9);
    std::vector<std::uint8_t> p = qd::packbits(longrow), back(longrow.size());
    pos = 0;
    ASSERT_TRUE(qd::unpackbits(p, pos, back.data(), back.size()));
    EXPECT_EQ(back, longrow);
    // A run that would overflow the row, and input that ends early.
    std::vector<std::uint8_t> small(4);
    pos = 0;
    // 0xF9 asks for 257 - 249 = 8 copies in a row of 4. Below, 0x05 promises six literals and only
    // two follow.
    EXPECT_FALSE(qd::unpackbits(std::vector<std::uint8_t>{0xF9, 0x11}, pos, small.data(), small.size()));
    pos = 0;
    EXPECT_FALSE(qd::unpackbits(std::vector<std::uint8_t>{0x05, 1, 2}, pos, small.data(), small.size()));
}

// Pixels of a binary PPM (P6, maxval 255).
std::vector<std::uint32_t> readppm(const std::filesystem::path& path, int& w, int& h) {
    std::vector<unsigned char> bytes = testsupport::readfile(path);
    std::string header(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
    int maxval = 0, consumed = 0;
    if (std::sscanf(header.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3) return {};
    std::vector<std::uint32_t> out;
    // Exactly one whitespace byte separates the header from the pixels, hence the + 1. Skipping
    // more could swallow pixel bytes that happen to look like whitespace.
    for (std::size_t i = std::size_t(consumed) + 1; i + 2 < bytes.size() + 0 && out.size() < std::size_t(w * h); i += 3)
        out.push_back((std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2]);
    return out;
}

void writeppm(const std::filesystem::path& path, int w, int h, const std::function<std::uint32_t(int, int)>& at) {
    // Binary mode keeps pixel bytes equal to a newline from being translated on platforms that do
    // so.
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = at(x, y);
            f.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
        }
}

// A fixed function of position, so tests can recompute the expected colour instead of storing an
// image. Rows where y is a multiple of 3 have runs of three equal pixels, while the others change
// more often, which gives the row packing both kinds of data. At (4, 2) the index is 1 + 1 + 2 =
// 4, which picks 0x3366FF.
std::uint32_t testcolour(int x, int y) {
    static const std::uint32_t palette[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00CC66, 0x3366FF, 0xFFCC00};
    return palette[std::size_t((x / 3 + y / 2 + (x * y) % 3) % 6)];
}

TEST(PicturesOutside, FilesFromPpmtopictDecode) {
    if (!std::filesystem::exists("/usr/bin/ppmtopict")) GTEST_SKIP() << "netpbm is not installed";
    testsupport::TempDir dir;
    const int w = 37, h = 9;
    writeppm(dir / "in.ppm", w, h, testcolour);
    testsupport::runcommand("/usr/bin/ppmtopict " + (dir / "in.ppm").string() + " > " + (dir / "out.pict").string() +
                            " 2>/dev/null");
    std::vector<unsigned char> file = testsupport::readfile(dir / "out.pict");
    ASSERT_GT(file.size(), 512u);
    Handle pic;
    // A picture file starts with a 512-byte header that is not part of the picture, so the handle
    // is filled from the bytes after it.
    ASSERT_EQ(PtrToHand(file.data() + 512, &pic, Size(file.size() - 512)), noErr);
    Rect frame;
    QDGetPictureBounds(PicHandle(pic), &frame);
    EXPECT_EQ(frame.right - frame.left, w);
    World out(w, h);
    Rect dst = R(0, 0, w, h);
    DrawPicture(PicHandle(pic), &dst);
    EXPECT_EQ(QDError(), noErr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(out.pixel(x, y), testcolour(x, y)) << x << "," << y;
    DisposeHandle(pic);
}

TEST(PicturesOutside, OurFilesDecodeElsewhere) {
    const char* convert = "/usr/bin/convert";
    if (!std::filesystem::exists(convert)) GTEST_SKIP() << "no image converter installed";
    testsupport::TempDir dir;
    const int w = 300, h = 7;  // rows longer than 250 bytes use word counts
    World src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Multiplying by 0x101 repeats the byte, turning 0x66 into 0x6666, so the full 8-bit
            // range maps onto the full 16-bit one.
            RGBColor c = {UInt16((testcolour(x, y) >> 16) * 0x101), UInt16(((testcolour(x, y) >> 8) & 0xFF) * 0x101),
                          UInt16((testcolour(x, y) & 0xFF) * 0x101)};
            SetCPixel(SInt16(x), SInt16(y), &c);
        }
    Rect r = R(0, 0, w, h);
    PicHandle pic = OpenPicture(&r);
    // Source and destination are the same port, which is harmless as the copy is only recorded
    // while the picture is open.
    CopyBits(GetPortBitMapForCopyBits(src.get()), GetPortBitMapForCopyBits(src.get()), &r, &r, srcCopy, RgnHandle());
    ClosePicture();
    // The file needs its 512-byte header before the picture data; zeros are enough to fill it.
    std::vector<unsigned char> file(512, 0);
    file.insert(file.end(), deref(pic), deref(pic) + GetHandleSize(pic));
    testsupport::writefile(dir / "ours.pict", file);
    testsupport::runcommand(std::string(convert) + " PICT:" + (dir / "ours.pict").string() + " " +
                            (dir / "back.ppm").string() + " 2>/dev/null");
    // Both start at zero, so if the converter delivers no readable header the size checks stop the
    // test before the empty pixel list is indexed.
    int bw = 0, bh = 0;
    std::vector<std::uint32_t> back = readppm(dir / "back.ppm", bw, bh);
    ASSERT_EQ(bw, w);
    ASSERT_EQ(bh, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(back[std::size_t(y * w + x)], testcolour(x, y)) << x << "," << y;
    KillPicture(pic);
}

} // namespace
