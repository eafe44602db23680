#include "platform/fonts.h"
#include "platform/quickdraw/porttext.h"

#include "tests/platform/quickdraw/qdtest.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Point one{1, 1};

class FontText : public ::testing::Test {
protected:
    void SetUp() override { fonts::settestmode(true); }
};

void pstring(const std::string& s, Str255 out) {
    out[0] = UInt8(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

// Columns and rows that hold ink (anything not white) in a world.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink inkof(const qdtest::World& w, int width, int height) {
    Ink ink;
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            if (w.pixel(h, v) != 0xFFFFFF) {
                ink.left = std::min(ink.left, h);
                ink.right = std::max(ink.right, h + 1);
                ink.top = std::min(ink.top, v);
                ink.bottom = std::max(ink.bottom, v + 1);
            }
    return ink;
}

// Measuring, hit testing and the pen's move agree for every offset, in
// several fonts, sizes and faces, with and without justification.
TEST_F(FontText, MeasuresAgreeThroughThePort) {
    qdtest::World world(300, 40);
    ASSERT_EQ(world.error(), noErr);
    const std::string samples[] = {"Hello, world", "a  b\tc 12", "\x8E\x9F\xA5 W"};
    for (SInt16 font : {SInt16(0), SInt16(4), SInt16(20), SInt16(21)})
        for (SInt16 size : {SInt16(10), SInt16(14), SInt16(24)})
            for (SInt16 face : {SInt16(0), SInt16(bold), SInt16(italic | underline), SInt16(shadow | condense)}) {
                TextFont(font);
                TextSize(size);
                TextFace(face);
                FontInfo info, fetched;
                GetFontInfo(&info);
                ASSERT_EQ(FetchFontInfo(font, size, face, &fetched), noErr);
                ASSERT_EQ(std::memcmp(&info, &fetched, sizeof info), 0);
                for (const std::string& text : samples) {
                    const SInt32 n = SInt32(text.size());
                    const SInt16 width = TextWidth(text.data(), 0, SInt16(n));
                    for (Fixed slop : {Fixed(0), Fixed(7) << 16}) {
                        std::vector<SInt16> locs(size_t(n) + 1);
                        MeasureJustified(text.data(), n, slop, locs.data(), onlyStyleRun, one, one);
                        ASSERT_EQ(locs[size_t(n)], width + (slop >> 16));
                        for (SInt32 o = 0; o <= n; ++o) {
                            SInt16 x = CharToPixel(text.data(), n, slop, o, 0, onlyStyleRun, one, one);
                            ASSERT_EQ(x, locs[size_t(o)]) << text << " at " << o;
                            if (o == n || locs[size_t(o) + 1] - x < 2) continue;
                            Boolean leading = false;
                            Fixed remaining = 0;
                            SInt16 hit = PixelToChar(text.data(), n, slop, Fixed(x) << 16, &leading, &remaining,
                                                     onlyStyleRun, one, one);
                            ASSERT_EQ(hit, o) << font << "/" << size << "/" << face << " " << text;
                            ASSERT_TRUE(leading);
                        }
                    }
                    Str255 p;
                    pstring(text, p);
                    ASSERT_EQ(StringWidth(p), width);
                    MoveTo(5, 30);
                    DrawString(p);
                    Point pen;
                    GetPen(&pen);
                    ASSERT_EQ(pen.h, 5 + width);
                    ASSERT_EQ(pen.v, 30);
                }
            }
}

TEST_F(FontText, InkLiesInTheLineBoxAtThePen) {
    qdtest::World world(120, 40);
    TextFont(21);
    TextSize(18);
    Str255 p;
    pstring("Hxg", p);
    MoveTo(10, 25);
    DrawString(p);
    FontInfo info;
    GetFontInfo(&info);
    Ink ink = inkof(world, 120, 40);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + StringWidth(p) + 1);
    EXPECT_GE(ink.top, 25 - info.ascent);
    EXPECT_LE(ink.bottom, 25 + info.descent);
    EXPECT_LT(ink.top, 25 - info.ascent / 2);  // 'H' reaches up
    EXPECT_GT(ink.bottom, 26);                  // 'g' reaches down
    EXPECT_EQ(world.pixel(12, 18), 0x000000u);  // the middle of the H's left stem
}

TEST_F(FontText, TextModesClipAndHiddenPen) {
    Str255 p;
    pstring("Mode", p);
    {
        // srcCopy puts the back colour behind the text; srcOr leaves it alone.
        qdtest::World world(60, 30);
        TextFont(21);
        TextSize(12);
        RGBColor red{0xFFFF, 0, 0};
        RGBBackColor(&red);
        TextMode(srcCopy);
        MoveTo(2, 20);
        DrawString(p);
        EXPECT_EQ(world.pixel(2 + StringWidth(p) - 1, 21), 0xFF0000u);
        EXPECT_EQ(world.pixel(2 + StringWidth(p) + 3, 21), 0xFFFFFFu);
    }
    {
        qdtest::World world(60, 30);
        TextFont(21);
        TextSize(12);
        Rect left{0, 0, 30, 10};
        ClipRect(&left);
        MoveTo(2, 20);
        DrawString(p);
        Ink ink = inkof(world, 60, 30);
        EXPECT_LE(ink.right, 10);
        EXPECT_GT(ink.right, 0);
    }
    {
        qdtest::World world(60, 30);
        TextFont(21);
        TextSize(12);
        HidePen();
        MoveTo(2, 20);
        DrawString(p);
        ShowPen();
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, 2 + StringWidth(p));  // the pen moves even while hidden
        EXPECT_EQ(inkof(world, 60, 30).right, -1);
    }
}

// Justified drawing puts every character where MeasureJustified says: the
// part after the blank is the unjustified drawing moved by the slop.
TEST_F(FontText, JustifiedDrawingMatchesTheMeasure) {
    const std::string text = "ab cd";
    const SInt32 n = SInt32(text.size());
    qdtest::World plain(120, 30), justified(120, 30);
    for (qdtest::World* w : {&plain, &justified}) {
        SetPort(w->get());
        TextFont(21);
        TextSize(16);
        MoveTo(4, 22);
        DrawJustified(text.data(), n, w == &justified ? Fixed(9) << 16 : 0, onlyStyleRun, one, one);
    }
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 4 + TextWidth(text.data(), 0, SInt16(n)) + 9);
    SInt16 split = SInt16(4 + CharToPixel(text.data(), n, 0, 3, 0, onlyStyleRun, one, one));
    for (int v = 0; v < 30; ++v)
        for (int h = split; h + 9 < 120; ++h) ASSERT_EQ(justified.pixel(h + 9, v), plain.pixel(h, v)) << h << "," << v;
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < split - 1; ++h) ASSERT_EQ(justified.pixel(h, v), plain.pixel(h, v)) << h << "," << v;
}

TEST_F(FontText, LineBreaksWordsAndTypesThroughThePort) {
    qdtest::World world(10, 10);
    TextFont(22);  // monospaced: 7 pixels at 12 points
    TextSize(12);
    ASSERT_EQ(CharWidth('m'), 7);
    const std::string text = "one two three";
    Fixed width = Fixed(60) << 16;
    SInt32 offset = 1;
    EXPECT_EQ(StyledLineBreak(text.data(), SInt32(text.size()), 0, SInt32(text.size()), 0, &width, &offset),
              smBreakWord);
    EXPECT_EQ(offset, 8);  // "one two " fits in 60 pixels, "three" does not
    OffsetTable offsets;
    FindWordBreaks(text.data(), SInt16(text.size()), 5, true, nullptr, offsets, smRoman);
    EXPECT_EQ(offsets[0].offFirst, 4);
    EXPECT_EQ(offsets[0].offSecond, 7);
    EXPECT_EQ(VisibleLength("ab  \r", 5), 2);
    EXPECT_EQ(PortionLine("a b c", 5, onlyStyleRun, one, one), Fixed(2) << 16);
    EXPECT_EQ(CharacterType("A", 0, smRoman), smCharAscii | smCharUpper);
    EXPECT_EQ(CharacterByteType("\x82\xA0", 0, smRoman), smSingleByte);
    // Shift-JIS: a two-byte character, a single byte, and a lead byte's
    // value used as a trail byte.
    const char sjis[] = "\x82\xA0" "A" "\x88\x82";
    const SInt16 want[] = {smFirstByte, smLastByte, smSingleByte, smFirstByte, smLastByte};
    for (SInt16 o = 0; o < 5; ++o) EXPECT_EQ(CharacterByteType(sjis, o, smJapanese), want[o]) << o;
}

// Measures through the port find the strike of the port's font, size and
// face as they are at each measure: a change of any of them, of the port, or
// of the activated faces between two measures is seen by the second.
TEST_F(FontText, MeasuresFollowEachChangeOfThePortsStyle) {
    qdtest::World world(10, 10), other(10, 10);
    const std::string text = "Hello, wide world";
    const auto measure = [&] {
        Fixed width = 0;
        const SInt16 hit = PixelToChar(text.data(), SInt32(text.size()), 0, Fixed(60) << 16, nullptr, &width,
                                       onlyStyleRun, one, one);
        return std::to_string(TextWidth(text.data(), 0, SInt16(text.size()))) + "/" + std::to_string(hit) + "/" +
               std::to_string(CharWidth('W'));
    };
    struct Style {
        SInt16 font, size, face;
    };
    // What each style measures alone, with no strike kept from before.
    const auto alone = [&](Style st) {
        fonts::settestmode(true);
        SetPort(world.get());
        TextFontFaceSize(st.font, st.face, st.size);
        return measure();
    };
    const struct Case {
        const char* change;
        Style before, after;
        bool otherport;  // the second measure is made in the other port
    } cases[] = {
        {"font", {21, 12, 0}, {22, 12, 0}, false},
        {"size", {21, 12, 0}, {21, 18, 0}, false},
        {"face", {21, 12, 0}, {21, 12, bold}, false},
        {"face that only extends", {21, 12, 0}, {21, 12, extend}, false},
        {"all three", {20, 10, italic}, {3, 24, condense}, false},
        {"port", {21, 12, 0}, {21, 12, bold}, true},
    };
    for (const Case& c : cases) {
        const std::string first = alone(c.before), second = alone(c.after);
        ASSERT_NE(first, second) << c.change;
        // Changed by the calls of one field each, and by the call of all three.
        for (bool together : {false, true}) {
            SetPort(world.get());
            TextFontFaceSize(c.before.font, c.before.face, c.before.size);
            EXPECT_EQ(measure(), first) << c.change;
            if (c.otherport) SetPort(other.get());
            if (together) {
                TextFontFaceSize(c.after.font, c.after.face, c.after.size);
            } else {
                TextFont(c.after.font);
                TextSize(c.after.size);
                TextFace(c.after.face);
            }
            EXPECT_EQ(measure(), second) << c.change << (together ? " together" : " one by one");
            SetPort(world.get());
            EXPECT_EQ(measure(), c.otherport ? first : second) << c.change << " back";
        }
    }
    // The faces activated change between two measures of the same style.
    const std::vector<UInt8> font = testsupport::renamedmonofont();
    ASSERT_EQ(fonts::activate("/projects/measured", {font}), std::vector<std::string>{"DejaVu Sans Moxo"});
    Str255 name;
    pstring("DejaVu Sans Moxo", name);
    SInt16 id = 0;
    GetFNum(name, &id);
    ASSERT_NE(id, 0);
    SetPort(world.get());
    TextFontFaceSize(id, 0, 12);
    EXPECT_EQ(CharWidth('i'), CharWidth('M'));  // monospaced
    ASSERT_TRUE(fonts::deactivate("/projects/measured"));
    EXPECT_NE(CharWidth('i'), CharWidth('M'));  // the number names no family now
}

} // namespace

namespace {

int textcalls = 0;
void countingtext(SInt16 count, const void* text, Point numer, Point denom) {
    ++textcalls;
    StdText(count, text, numer, denom);
}

// Text recorded into a picture plays back as it was drawn, in its font, size
// and face, also when it is longer than one text record holds; a replaced
// text procedure sees every DrawText.
TEST_F(FontText, PicturesRecordAndPlayText) {
    std::string longtext(300, 'x');
    longtext.replace(0, 5, "Start");
    auto drawscene = [&] {
        TextFont(20);
        TextSize(14);
        TextFace(bold);
        MoveTo(3, 15);
        DrawText("Picture text", 0, 12);
        TextFont(22);
        TextSize(9);
        TextFace(0);
        MoveTo(3, 35);
        DrawText(longtext.data(), 0, SInt16(longtext.size()));
    };
    const int w = 2000, h = 45;
    qdtest::World direct(w, h), played(w, h);
    SetPort(direct.get());
    drawscene();
    EXPECT_GT(inkof(direct, w, h).right, 1500);  // the long text reaches far right
    SetPort(played.get());
    Rect frame{0, 0, SInt16(h), SInt16(w)};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_TRUE(pic);
    drawscene();
    ClosePicture();
    EXPECT_EQ(inkof(played, w, h).right, -1);  // recording draws nothing
    DrawPicture(pic, &frame);
    KillPicture(pic);
    for (int v = 0; v < h; ++v)
        for (int x = 0; x < w; ++x) ASSERT_EQ(played.pixel(x, v), direct.pixel(x, v)) << x << "," << v;

    QDProcs procs;
    SetStdProcs(&procs);
    procs.textProc = countingtext;
    SetPortGrafProcs(played.get(), &procs);
    textcalls = 0;
    DrawChar('a');
    DrawString(reinterpret_cast<const unsigned char*>("\x02hi"));
    EXPECT_EQ(textcalls, 2);
    SetPortGrafProcs(played.get(), nullptr);
}

} // namespace
