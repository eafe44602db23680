#include "platform/textlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace textlayout;

namespace {

// A small strike: 'a' 5, 'b' 7, 'W' 11, blanks 3, return and the rest 0.
Advances sampleadvances() {
    Advances adv{};
    adv['a'] = 5;
    adv['b'] = 7;
    adv['W'] = 11;
    adv[' '] = 3;
    adv['\t'] = 3;
    return adv;
}

std::span<const UInt8> bytes(const std::string& s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

constexpr Fixed px(int n) { return Fixed(n) << 16; }

std::vector<int> locations(const std::string& text, Fixed slop) {
    std::vector<Fixed> locs(text.size() + 1);
    charlocations(sampleadvances(), bytes(text), slop, {}, locs);
    std::vector<int> out;
    for (Fixed f : locs) out.push_back(roundfixed(f));
    return out;
}

TEST(TextLayout, SlopGoesToBlanksOrElseToEveryCharacter) {
    struct Case {
        std::string text;
        Fixed slop;
        std::vector<int> want;
    } cases[] = {
        {"ab", 0, {0, 5, 12}},
        {"a b", px(6), {0, 5, 14, 21}},               // the one blank takes it all
        {"a a a", px(4), {0, 5, 10, 15, 20, 25}},     // two blanks take 2 each
        {"ab", px(2), {0, 6, 14}},                    // no blank: 1 after each character
        {"a\rb", 0, {0, 5, 5, 12}},                   // a return is zero wide
    };
    for (const Case& c : cases) EXPECT_EQ(locations(c.text, c.slop), c.want) << c.text;
}

TEST(TextLayout, PixelToCharAndCharToPixelAgree) {
    const Advances adv = sampleadvances();
    for (const std::string text : {"abWba", "a b\tW", "W\rab"}) {
        for (Fixed slop : {Fixed(0), px(5), Fixed(0x18000)}) {
            std::span<const UInt8> t = bytes(text);
            for (size_t o = 0; o < text.size(); ++o) {
                SInt16 left = chartopixel(adv, t, slop, SInt32(o));
                SInt16 right = chartopixel(adv, t, slop, SInt32(o + 1));
                if (right - left < 2) continue;  // zero-wide or too narrow to have two halves
                HitResult first = pixeltochar(adv, t, slop, px(left));
                EXPECT_EQ(first.offset, SInt32(o)) << text << " at " << o;
                EXPECT_TRUE(first.leadingEdge);
                EXPECT_EQ(first.widthRemaining, -0x10000);
                HitResult last = pixeltochar(adv, t, slop, px(right - 1));
                EXPECT_EQ(last.offset, SInt32(o + 1)) << text << " at " << o;
                EXPECT_FALSE(last.leadingEdge);
            }
        }
    }
}

// Unjustified hits are walked without the table of boundaries (summing whole
// pixels while the sum stays within what a 16.16 value holds): each must be
// what the boundaries say, for short, long and very wide texts, at whole and
// part pixels across them.
TEST(TextLayout, UnjustifiedHitsFollowTheBoundaries) {
    const Advances plain = sampleadvances();
    Advances wide = plain;
    wide['W'] = 32000;  // two of these pass what a 16.16 value holds
    std::string longtext;
    for (int i = 0; i < 120; ++i) longtext += "ab a\t";
    struct Case {
        std::string text;
        bool wide;
    } cases[] = {
        {"", false},     {"abWba", false}, {"a b\tb", false}, {"W\rab", false},
        {longtext, false}, {"aWWa", true}, {"WWWb", true},     {"abWba", true},
        {"W" + longtext, true},  // passes the limit a few pixels at a time
        // sums that land on the limit and on the pixels just below it
        {"Wb" + std::string(152, 'a') + "ab", true},
        {"Wbbb" + std::string(149, 'a') + "ab", true},
        {"W" + std::string(153, 'a') + "ab", true},
    };
    for (const Case& c : cases) {
        const Advances& adv = c.wide ? wide : plain;
        const auto t = bytes(c.text);
        std::vector<Fixed> locs(c.text.size() + 1);
        charlocations(adv, t, 0, {}, locs);
        std::vector<SInt64> bound;
        for (Fixed f : locs) bound.push_back(SInt64(roundfixed(f)) << 16);
        const SInt64 end = std::min<SInt64>(bound.back() + px(3), 0x7FFFFFFF);
        // Finely at first and where the sums pass what a 16.16 value holds
        // (the boundaries stop growing there), coarsely between.
        const auto fine = [](SInt64 at) { return at < px(4000) || at > px(31000); };
        for (SInt64 at = 0; at <= end; at += fine(at) ? 0x4000 : 0x1230000) {
            const Fixed w = Fixed(at);
            const HitResult hit = pixeltochar(adv, t, 0, w);
            size_t i = 0;
            while (i < c.text.size() && bound[i + 1] <= w) ++i;
            if (i == c.text.size()) {
                EXPECT_EQ(hit.offset, SInt32(i)) << c.text << " at " << at;
                EXPECT_FALSE(hit.leadingEdge);
                EXPECT_EQ(hit.widthRemaining, Fixed(SInt64(w) - bound[i]));
                continue;
            }
            const bool leading = (SInt64(w) - bound[i]) * 2 < bound[i + 1] - bound[i];
            EXPECT_EQ(hit.offset, SInt32(leading ? i : i + 1)) << c.text << " at " << at;
            EXPECT_EQ(hit.leadingEdge, leading) << c.text << " at " << at;
            EXPECT_EQ(hit.widthRemaining, -0x10000);
        }
    }
}

// Widths are summed a few characters at a time: every length of text, scaled
// or not, ends where its last boundary is.
TEST(TextLayout, WidthIsTheLastBoundary) {
    const Advances adv = sampleadvances();
    const std::string pattern = "abW \tba\rWWa b";
    for (Scale scale : {Scale{}, Scale{3, 2}, Scale{1, 3}}) {
        for (size_t n = 0; n <= pattern.size() * 3; ++n) {
            std::string text;
            for (size_t i = 0; i < n; ++i) text += pattern[i % pattern.size()];
            std::vector<Fixed> locs(n + 1);
            charlocations(adv, bytes(text), 0, scale, locs);
            EXPECT_EQ(textwidth(adv, bytes(text), scale), locs.back()) << n << " at " << scale.numer << "/" << scale.denom;
        }
    }
}

TEST(TextLayout, PixelToCharOutsideTheText) {
    const Advances adv = sampleadvances();
    HitResult left = pixeltochar(adv, bytes("ab"), 0, -px(3));
    EXPECT_EQ(left.offset, 0);
    EXPECT_TRUE(left.leadingEdge);
    HitResult right = pixeltochar(adv, bytes("ab"), 0, px(15));
    EXPECT_EQ(right.offset, 2);
    EXPECT_FALSE(right.leadingEdge);
    EXPECT_EQ(right.widthRemaining, px(3));
    HitResult edge = pixeltochar(adv, bytes("ab"), 0, px(12));
    EXPECT_EQ(edge.offset, 2);
    EXPECT_EQ(edge.widthRemaining, 0);
    EXPECT_EQ(pixeltochar(adv, bytes(""), 0, px(1)).offset, 0);
}

TEST(TextLayout, VisibleLengthAndPortion) {
    struct Case {
        std::string text;
        SInt32 visible;
        Fixed portion;
    } cases[] = {
        {"ab  ", 2, px(2)}, {"a b\r", 3, px(1)}, {"   ", 0, px(3)}, {"", 0, 0}, {"a\tb", 3, px(1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visiblelength(bytes(c.text)), c.visible) << c.text;
        EXPECT_EQ(portion(bytes(c.text)), c.portion) << c.text;
    }
}

TEST(TextLayout, StyledLineBreak) {
    const Advances adv = sampleadvances();
    struct Case {
        const char* name;
        std::string text;
        SInt32 start, end;
        int width;
        bool first;
        BreakCode code;
        SInt32 offset;
        int remaining;
    } cases[] = {
        {"fits, line goes on", "ab", 0, 2, 20, true, breakOverflow, 2, 8},
        {"return ends the line", "ab\rab", 0, 5, 20, true, breakWord, 3, 8},
        {"break after the blank", "aa aa", 0, 5, 16, true, breakWord, 3, 3},
        {"blanks hang past the width", "aa   aa", 0, 7, 11, true, breakWord, 5, -8},
        {"no blank: inside the word", "aaaaa", 0, 5, 12, true, breakChar, 2, 2},
        {"first piece keeps one byte", "Wa", 0, 2, 4, true, breakChar, 1, -7},
        {"later piece may keep nothing", "aaWa", 2, 4, 4, false, breakChar, 2, 4},
        {"break found in an earlier piece", "a aWa", 3, 5, 4, false, breakWord, 2, 4},
        {"the line's first byte is never a break", " aaaa", 0, 5, 10, true, breakChar, 2, 2},
    };
    for (const Case& c : cases) {
        Fixed width = px(c.width);
        SInt32 offset = c.first ? 1 : 0;
        BreakCode code = styledlinebreak(adv, bytes(c.text), c.start, c.end, width, offset);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
        EXPECT_EQ(roundfixed(width), c.remaining) << c.name;
    }
}

TEST(TextLayout, WordsBlanksAndLoneCharacters) {
    const std::string text = "one  two, 42\rx";
    struct Case {
        SInt32 offset;
        bool leading;
        SInt32 start, end;
    } cases[] = {
        {0, false, 0, 0},     // nothing before the start
        {0, true, 0, 3},
        {5, false, 3, 5},     // the two blanks form a word of their own
        {5, true, 5, 8},
        {8, true, 8, 9},      // a comma stands alone
        {10, true, 10, 12},   // digits join like letters
        {12, true, 12, 13},   // so does a return
        {14, true, 14, 14},   // nothing after the end
        {14, false, 13, 14},
    };
    for (const Case& c : cases) {
        WordRange w = findword(bytes(text), c.offset, c.leading);
        EXPECT_EQ(w.start, c.start) << c.offset << (c.leading ? " leading" : " trailing");
        EXPECT_EQ(w.end, c.end) << c.offset << (c.leading ? " leading" : " trailing");
    }
}

TEST(TextLayout, CharacterTypes) {
    struct Case {
        UInt8 c;
        SInt16 type;
    } cases[] = {
        {'a', charAscii}, {'Q', charAscii | charUpper}, {'7', punctNumber}, {' ', punctBlank},
        {'\r', punctBlank}, {0xCA, punctBlank}, {'.', charPunct}, {'$', punctSymbol},
        {0x8E, charEuro}, {0x80, charEuro | charUpper}, {0xA9, punctSymbol}, {0xD2, charPunct},
    };
    for (const Case& c : cases) EXPECT_EQ(charactertype(c.c), c.type) << int(c.c);
}

} // namespace
