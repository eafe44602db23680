#include "platform/fonts.h"
#include "platform/fontmeasure.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

class Fonts : public ::testing::Test {
protected:
    void SetUp() override { fonts::settestmode(true); }
};

std::span<const UInt8> bytes(const std::string& s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

void pstring(const char* s, Str255 out) {
    out[0] = UInt8(std::strlen(s));
    std::memcpy(out + 1, s, out[0]);
}

std::string fontname(SInt16 id) {
    Str255 name;
    GetFontName(id, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

SInt16 fontnumber(const char* name) {
    Str255 p;
    pstring(name, p);
    SInt16 id = -1;
    GetFNum(p, &id);
    return id;
}

int width(const fonts::Strike& s, const std::string& text) {
    return textlayout::roundfixed(textlayout::textwidth(s.advances(), bytes(text)));
}

TEST_F(Fonts, ClassicFamiliesKeepTheirNumbersAndNames) {
    struct Case {
        const char* name;
        SInt16 id;
    } cases[] = {{"Chicago", 0}, {"New York", 2}, {"Geneva", 3}, {"Monaco", 4}, {"Times", 20},
                 {"Helvetica", 21}, {"Courier", 22}, {"Symbol", 23}, {"helvetica", 21}, {"GENEVA", 3}};
    for (const Case& c : cases) EXPECT_EQ(fontnumber(c.name), c.id) << c.name;
    EXPECT_EQ(fontname(21), "Helvetica");
    EXPECT_EQ(fontname(systemFont), "Chicago");
    EXPECT_EQ(fontname(applFont), "Geneva");
    EXPECT_EQ(fontnumber("No Such Family"), 0);
    EXPECT_EQ(fontname(999), "");
    EXPECT_FALSE(RealFont(999, 12));
    EXPECT_TRUE(RealFont(20, 9));
}

TEST_F(Fonts, InstalledFamiliesHaveStableNumbersOfTheirOwn) {
    SInt16 id = fontnumber("Liberation Sans");
    EXPECT_GE(id, 1024);
    EXPECT_EQ(fontname(id), "Liberation Sans");
    EXPECT_NE(fontnumber("Arial"), fontnumber("Liberation Sans"));
    // The same family is found by every name a caller may use, and the list
    // holds each name once.
    auto names = fonts::familynames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Helvetica"), 1);
    for (const std::string& n : names) EXPECT_EQ(fontname(fontnumber(n.c_str())), n);
}

// Test mode reads the fixed files, so these numbers hold on every machine.
TEST_F(Fonts, TestModeMetricsAreFixed) {
    struct Case {
        SInt16 font, size, face;
        FontInfo info;
    } cases[] = {
        {21, 12, 0, {11, 3, 0, 0}},
        {20, 24, 0, {22, 6, 0, 1}},
        {22, 10, 0, {9, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        FontInfo info;
        ASSERT_EQ(FetchFontInfo(c.font, c.size, c.face, &info), noErr);
        EXPECT_EQ(info.ascent, c.info.ascent) << c.font;
        EXPECT_EQ(info.descent, c.info.descent) << c.font;
        EXPECT_EQ(info.leading, c.info.leading) << c.font;
        EXPECT_GT(info.widMax, 0);
    }
    auto courier = fonts::strike(22, 10, 0);
    EXPECT_EQ(width(*courier, "Hello, world"), 12 * 6);  // monospaced, 6 pixels at 10
    EXPECT_EQ(FetchFontInfo(21, 12, 0, nullptr), paramErr);
}

TEST_F(Fonts, FacesChangeAdvancesAsDocumented) {
    const std::string text = "Face test";  // 8 visible characters and a space
    auto plain = fonts::strike(3, 12, 0);
    int base = width(*plain, text);
    EXPECT_EQ(width(*fonts::strike(3, 12, condense), text), base - 9);
    EXPECT_EQ(width(*fonts::strike(3, 12, extend), text), base + 9);
    EXPECT_EQ(width(*fonts::strike(3, 12, outline), text), base + 9);
    EXPECT_EQ(width(*fonts::strike(3, 12, shadow), text), base + 18);
    EXPECT_EQ(width(*fonts::strike(3, 12, underline), text), base);
    EXPECT_EQ(width(*fonts::strike(3, 12, italic), text), base);  // DejaVu's oblique keeps the advances
    EXPECT_GT(width(*fonts::strike(3, 12, bold), text), base);
    // Zapf Chancery has only an italic file: bold is synthesised on top of it.
    EXPECT_EQ(width(*fonts::strike(18, 16, bold), "abc"), width(*fonts::strike(18, 16, 0), "abc") + 3);
}

TEST_F(Fonts, MacRomanBytesReachTheirGlyphs) {
    auto s = fonts::strike(21, 14, 0);
    // Accented letters have the width of their base letter in this family.
    struct Case {
        UInt8 accented;
        char base;
    } cases[] = {{0x8E, 'e'}, {0x80, 'A'}, {0x9F, 'u'}, {0x96, 'n'}, {0xE7, 'A'}};
    for (const Case& c : cases) EXPECT_EQ(s->advance(c.accented), s->advance(UInt8(c.base))) << int(c.accented);
    EXPECT_EQ(s->advance('\r'), 0);
    EXPECT_EQ(s->advance('\t'), s->advance(' '));
    EXPECT_TRUE(s->glyph(0x8E).coverage.size() > 0);
    // The symbol family draws its own glyph for a letter byte.
    auto symbol = fonts::strike(23, 14, 0);
    EXPECT_FALSE(symbol->glyph('a').coverage.empty());
    EXPECT_GT(symbol->advance('a'), 0);
}

// Measuring and hit testing agree for every offset in several fonts, sizes and faces.
TEST_F(Fonts, MeasuringAndHitTestingAgree) {
    const std::string samples[] = {"The quick brown fox", "Wij, illi \x8E\x9F !", "tab\there 1234"};
    const SInt16 fontsused[] = {0, 3, 20, 21, 22};
    const SInt16 sizes[] = {9, 12, 18};
    const SInt16 faces[] = {0, bold, italic, bold | italic | underline, condense, extend | shadow};
    for (SInt16 font : fontsused)
        for (SInt16 size : sizes)
            for (SInt16 face : faces) {
                auto s = fonts::strike(font, size, face);
                for (const std::string& text : samples) {
                    auto t = bytes(text);
                    int sum = 0;
                    for (UInt8 c : t) sum += s->advance(c);
                    ASSERT_EQ(textlayout::chartopixel(s->advances(), t, 0, SInt32(t.size())), sum);
                    for (size_t o = 0; o < t.size(); ++o) {
                        int left = textlayout::chartopixel(s->advances(), t, 0, SInt32(o));
                        int right = textlayout::chartopixel(s->advances(), t, 0, SInt32(o + 1));
                        ASSERT_EQ(right - left, s->advance(t[o]));
                        if (right - left < 2) continue;
                        auto hit = textlayout::pixeltochar(s->advances(), t, 0, Fixed(left) << 16);
                        ASSERT_EQ(hit.offset, SInt32(o)) << font << "/" << size << "/" << face << " " << text;
                        ASSERT_TRUE(hit.leadingEdge);
                        hit = textlayout::pixeltochar(s->advances(), t, 0, Fixed(right - 1) << 16);
                        ASSERT_EQ(hit.offset, SInt32(o + 1));
                        ASSERT_FALSE(hit.leadingEdge);
                    }
                    fonts::RunMask mask;
                    fonts::rendertext(*s, t, 0, mask);
                    ASSERT_EQ(mask.advance, sum);
                }
            }
}

TEST_F(Fonts, RenderedRunsCoverTheLineBoxAndAreRepeatable) {
    auto s = fonts::strike(21, 12, underline);
    fonts::RunMask a, b;
    fonts::rendertext(*s, bytes("Hi_"), 0, a);
    fonts::rendertext(*s, bytes("Hi_"), 0, b);
    EXPECT_EQ(a.coverage, b.coverage);
    EXPECT_LE(a.left, 0);
    EXPECT_GE(a.left + a.width, a.advance);
    EXPECT_GE(a.top, s->info().ascent);
    EXPECT_GE(a.height - a.top, s->info().descent);
    // The underline row is full from the pen to the end of the text.
    int row = a.top + s->underlineoffset();
    for (int x = -a.left; x < -a.left + a.advance; ++x) EXPECT_EQ(a.coverage[size_t(row * a.width + x)], 255) << x;
    // Ink lies above the baseline for 'H'.
    int ink = std::accumulate(a.coverage.begin(), a.coverage.begin() + a.top * a.width, 0);
    EXPECT_GT(ink, 0);
}

TEST_F(Fonts, OutlinedTextIsHollow) {
    auto plain = fonts::strike(21, 48, 0);
    auto hollow = fonts::strike(21, 48, outline);
    fonts::RunMask p, h;
    fonts::rendertext(*plain, bytes("I"), 0, p);
    fonts::rendertext(*hollow, bytes("I"), 0, h);
    auto at = [](const fonts::RunMask& m, int penx, int up) -> int {
        int x = penx - m.left, y = m.top - up;
        if (x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
        return m.coverage[size_t(y * m.width + x)];
    };
    // Inside the stem (full with full neighbours) outlined text is empty;
    // around it, it has ink.
    int inside = 0, ink = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int penx = x + p.left, up = p.top - y;
            bool full = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) full = full && at(p, penx + dx, up + dy) == 255;
            if (!full) continue;
            ++inside;
            EXPECT_EQ(at(h, penx, up), 0);
        }
    for (UInt8 v : h.coverage) ink += v;
    EXPECT_GT(inside, 0);
    EXPECT_GT(ink, 0);
}

} // namespace

TEST_F(Fonts, FacesActivatedFromBytesAreFamiliesUntilTheLastDeactivation) {
    const std::vector<UInt8> font = testsupport::renamedmonofont();
    ASSERT_FALSE(font.empty());
    Str255 name;
    pstring("DejaVu Sans Moxo", name);
    SInt16 id = -1;
    GetFNum(name, &id);
    EXPECT_EQ(id, 0);

    // Damaged bytes are no font: nothing becomes active.
    EXPECT_TRUE(fonts::activate("/projects/broken", {std::vector<UInt8>(font.begin(), font.begin() + 100)}).empty());
    EXPECT_FALSE(fonts::deactivate("/projects/broken"));

    EXPECT_EQ(fonts::activate("/projects/a", {font}), std::vector<std::string>{"DejaVu Sans Moxo"});
    GetFNum(name, &id);
    ASSERT_NE(id, 0);
    EXPECT_EQ(fontname(id), "DejaVu Sans Moxo");
    auto held = fonts::strike(id, 12, 0);
    EXPECT_EQ(held->advance('i'), held->advance('M'));  // monospaced, unlike the application font
    auto app = fonts::strike(applFont, 12, 0);
    EXPECT_NE(app->advance('i'), app->advance('M'));
    // Bold is synthesised on the one face: wider than plain.
    EXPECT_GT(fonts::strike(id, 12, bold)->advance('M'), held->advance('M'));

    // A second activation of the same container counts; the first deactivation leaves it.
    EXPECT_EQ(fonts::activate("/projects/a", {}), std::vector<std::string>{"DejaVu Sans Moxo"});
    EXPECT_TRUE(fonts::deactivate("/projects/a"));
    SInt16 again = 0;
    GetFNum(name, &again);
    EXPECT_EQ(again, id);
    EXPECT_TRUE(fonts::deactivate("/projects/a"));
    GetFNum(name, &again);
    EXPECT_EQ(again, 0);
    EXPECT_FALSE(fonts::deactivate("/projects/a"));
    // A strike kept across the deactivation still draws.
    EXPECT_FALSE(held->glyph('M').coverage.empty());
}

// The last strikes asked for are kept by family, size and face: styles that
// share a place among them (12 and 28 points here) and styles asked for in
// turn each find their own, and a change of the activated faces finds them
// again.
TEST_F(Fonts, KeptStrikesFollowTheStyleAndTheActivatedFaces) {
    struct Style {
        SInt16 font, size, face;
    } styles[] = {{21, 12, 0}, {21, 28, 0}, {22, 12, 0}, {21, 12, bold}, {3, 12, condense}, {20, 28, 0}, {21, 12, extend}};
    const std::string text = "Hello, wide world";
    std::vector<int> alone;
    for (const Style& st : styles) {
        fonts::settestmode(true);  // nothing kept
        alone.push_back(width(fonts::measuringstrike(st.font, st.size, st.face), text));
    }
    for (size_t i = 0; i < std::size(styles); ++i)
        for (size_t j = 0; j < std::size(styles); ++j)
            for (size_t k : {i, j, i}) {
                const Style& st = styles[k];
                const auto& s = fonts::measuringstrike(st.font, st.size, st.face);
                ASSERT_EQ(width(s, text), alone[k]) << st.font << "/" << st.size << "/" << st.face;
                FontInfo info;
                ASSERT_EQ(FetchFontInfo(st.font, st.size, st.face, &info), noErr);
                EXPECT_EQ(info.ascent, s.info().ascent);
            }

    const std::vector<UInt8> font = testsupport::renamedmonofont();
    ASSERT_EQ(fonts::activate("/projects/kept", {font}), std::vector<std::string>{"DejaVu Sans Moxo"});
    Str255 name;
    pstring("DejaVu Sans Moxo", name);
    SInt16 id = 0;
    GetFNum(name, &id);
    ASSERT_NE(id, 0);
    EXPECT_EQ(fonts::measuringstrike(id, 12, 0).advance('i'), fonts::measuringstrike(id, 12, 0).advance('M'));
    EXPECT_TRUE(fonts::deactivate("/projects/kept"));
    // The number names no family now: the application font, not monospaced.
    EXPECT_NE(fonts::measuringstrike(id, 12, 0).advance('i'), fonts::measuringstrike(id, 12, 0).advance('M'));
}

TEST_F(Fonts, BitmapFamiliesDrawTheirStrikesAndScaleThem) {
    const std::vector<UInt8> bytes = testsupport::tinybitmapstrike();
    BitmapStrike tiny;
    ASSERT_EQ(ParseBitmapStrike(bytes, &tiny), noErr);
    fonts::BitmapFamily family;
    family.name = "Tiny";
    family.members.push_back({9, 0, tiny});
    ASSERT_EQ(fonts::activate("/projects/tiny", {}, {family}), std::vector<std::string>{"Tiny"});
    Str255 name;
    pstring("Tiny", name);
    SInt16 id = 0;
    GetFNum(name, &id);
    ASSERT_NE(id, 0);
    struct Case {
        SInt16 size, face;
        SInt16 advanceA, advanceB, advancemissing;
        int widthA, heightA;
        SInt16 ascent, descent;
    };
    const Case cases[] = {
        {9, 0, 5, 3, 4, 4, 4, 3, 1},       // the strike's own size
        {18, 0, 10, 6, 8, 8, 8, 6, 2},     // twice: every pixel doubled
        {9, bold, 6, 4, 5, 5, 4, 3, 1},    // bold it lacks: one pixel wider
    };
    for (const Case& c : cases) {
        auto s = fonts::strike(id, c.size, c.face);
        EXPECT_EQ(s->advance('A'), c.advanceA) << c.size;
        EXPECT_EQ(s->advance('B'), c.advanceB) << c.size;
        EXPECT_EQ(s->advance('Z'), c.advancemissing) << c.size;
        EXPECT_EQ(s->info().ascent, c.ascent) << c.size;
        EXPECT_EQ(s->info().descent, c.descent) << c.size;
        const fonts::Glyph& a = s->glyph('A');
        EXPECT_EQ(a.width, c.widthA) << c.size;
        EXPECT_EQ(a.height, c.heightA) << c.size;
        EXPECT_EQ(std::count(a.coverage.begin(), a.coverage.end(), 255), c.widthA * c.heightA) << c.size;
        // B shows in the top half only.
        const fonts::Glyph& b = s->glyph('B');
        ASSERT_EQ(b.height, c.heightA) << c.size;
        EXPECT_EQ(b.coverage.front(), 255) << c.size;
        EXPECT_EQ(b.coverage.back(), 0) << c.size;
    }
    EXPECT_TRUE(fonts::deactivate("/projects/tiny"));
    GetFNum(name, &id);
    EXPECT_EQ(id, 0);
    // Damaged family records are refused.
    std::vector<UInt8> record(52 + 2 + 6, 0);
    record[53] = 0;  // one association
    FontFamilyRecord f;
    EXPECT_EQ(ParseFontFamily(record, &f), noErr);
    EXPECT_EQ(f.associations.size(), 1u);
    record[53] = 1;  // two, but bytes for one
    EXPECT_EQ(ParseFontFamily(record, &f), mapReadErr);
    EXPECT_EQ(ParseFontFamily(std::span<const UInt8>(record.data(), 40), &f), mapReadErr);
}

// A strike is read only when its sizes are what its bytes hold: the font
// rectangle's rows end where the location table starts, which the
// offset/width table follows. Any other strike would have its characters
// drawn from rows it does not have (a tall rectangle costs its height in
// every glyph drawn) or its widths read from its image.
TEST_F(Fonts, StrikesWhoseSizesTheirBytesCannotHoldAreRefused) {
    // The tiny strike's fields (big-endian), changed as a case says.
    struct strike {
        SInt16 first = 'A', last = 'B', ndescent = 0, height = 4, rowwords = 1;
        int owtloc = -1;  // -1: where the tables put it
        std::vector<UInt8> image{0xFF, 0x80, 0xFF, 0x80, 0xF3, 0x80, 0xF3, 0x80};
        std::vector<UInt16> locations{0, 4, 6, 9};
        std::vector<UInt16> widths{5, 3, 4, 0xFFFF};
        std::vector<UInt8> bytes() const {
            std::vector<UInt8> out;
            const auto put = [&](int v) {
                out.push_back(UInt8(v >> 8));
                out.push_back(UInt8(v));
            };
            const int table = owtloc >= 0 ? owtloc : int(26 + image.size() + locations.size() * 2 - 16) / 2;
            for (int v : {0x9000, int(first), int(last), 5, 0, int(ndescent), 9, int(height), table, 3, 1, 0,
                          int(rowwords)})
                put(v);
            out.insert(out.end(), image.begin(), image.end());
            for (UInt16 v : locations) put(v);
            for (UInt16 v : widths) put(v);
            return out;
        }
    };
    ASSERT_EQ(strike{}.bytes(), testsupport::tinybitmapstrike());
    const auto with = [](auto change) {
        strike s;
        change(s);
        return s.bytes();
    };
    const std::vector<UInt8> tiny = testsupport::tinybitmapstrike();
    const struct {
        const char* what;
        std::vector<UInt8> bytes;
    } hostile[] = {
        {"16,640 rows in 332 bytes", testsupport::tallemptybitmapstrike()},
        {"a rectangle of rows without row bytes",
         with([](strike& s) { s.rowwords = 0, s.image.clear(), s.locations = {0, 0, 0, 0}; })},
        {"a rectangle taller than the rows before the widths", with([](strike& s) {
             s.height = 5, s.image.insert(s.image.end(), {0, 0}), s.owtloc = 13;
         })},
        {"a rectangle shorter than the rows before the widths", with([](strike& s) { s.height = 3; })},
        {"rows twice as wide as the image", with([](strike& s) { s.rowwords = 2; })},
        {"the widths over the image", with([](strike& s) { s.owtloc = 5; })},
        {"the widths over the locations", with([](strike& s) { s.owtloc = 12; })},
        {"the widths past the end", with([](strike& s) { s.owtloc = 14; })},
        {"the widths' place past 16 bits", with([](strike& s) { s.ndescent = 1; })},
        {"a location past the row", with([](strike& s) { s.locations = {0, 4, 6, 17}; })},
        {"locations going back", with([](strike& s) { s.locations = {0, 6, 4, 9}; })},
        {"a character past 255", with([](strike& s) { s.last = 256; })},
        {"the first character after the last", with([](strike& s) { s.first = 'C'; })},
        {"a negative height", with([](strike& s) { s.height = -4; })},
        {"the widths cut short", {tiny.begin(), tiny.end() - 1}},
        {"the header cut short", {tiny.begin(), tiny.begin() + 25}},
    };
    for (const auto& h : hostile) {
        BitmapStrike refused;
        EXPECT_EQ(ParseBitmapStrike(h.bytes, &refused), mapReadErr) << h.what;
    }
    // Strikes whose bytes hold them are read: the tiny one, and one of blank
    // characters without a rectangle.
    BitmapStrike read;
    ASSERT_EQ(ParseBitmapStrike(tiny, &read), noErr);
    BitmapGlyph a;
    ASSERT_TRUE(BitmapStrikeGlyph(read, 'A', &a));
    EXPECT_EQ(a.rows, std::vector<std::vector<bool>>(4, std::vector<bool>(4, true)));
    EXPECT_EQ(ParseBitmapStrike(with([](strike& s) {
                                    s.rowwords = 0, s.height = 0, s.image.clear(), s.locations = {0, 0, 0, 0};
                                }),
                                &read),
              noErr);
}
