// Anchor rules: reading "anchorData" texts, and the rectangles they give a
// part when its card, laid out for 400 by 300, is shown in a wider or taller
// window.
#include "card/anchoring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool read(const std::string& text, anchorcode codes[4]) {
    return readanchors(reinterpret_cast<const UInt8*>(text.data()), Size(text.size()), codes);
}

std::string codesof(const anchorcode codes[4]) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s += codes[i].code;
        if (codes[i].n || codes[i].m) s += std::to_string(codes[i].n) + ":" + std::to_string(codes[i].m);
        s += ' ';
    }
    return s;
}

TEST(Anchoring, ReadsBothForms) {
    const struct {
        const char* text;
        bool valid;
        const char* codes;
    } cases[] = {
        {"RTRT", true, "R T R T "},
        {"ltrb", true, "L T R B "},
        {"-~-~", true, "- ~ - ~ "},
        {"S,S,S,S", true, "S S S S "},
        {"-10:200,T,P,B", true, "-10:200 T P B "},
        {"right top,R,  bottom", true, "R T R B "},
        {"~12, ~3:4, C, C", true, "~12:0 ~3:4 C C "},
        {"Left\tTop,Right,Bottom", true, "L T R B "},
        {"L,T", true, "L T L T "},         // edges without a code stay put
        {"RTRX", false, ""},               // an unknown code in the four-character form
        {"X,T,R,B", false, ""},
        {"TLRB", false, ""},               // a vertical code on the left edge
        {"L,L,R,B", false, ""},            // a horizontal code on the top edge
        {"LRRB", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        anchorcode codes[4];
        EXPECT_EQ(read(c.text, codes), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(codesof(codes), c.codes) << c.text;
        }
    }
}

Rect rect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) { return Rect{top, left, bottom, right}; }

std::string show(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(Anchoring, RectanglesByRule) {
    // The part: left 100, top 50, right 160, bottom 80 in a 400 x 300 card.
    const Rect own = rect(50, 100, 80, 160);
    const Point ref{300, 400};
    // Part ID 9 sat at 200,50,260,80 and now sits at 300,70,360,100.
    const anchorlookup lookup = [](SInt32 id, Rect* before, Rect* now) {
        if (id != 9) return false;
        *before = rect(50, 200, 80, 260);
        *now = rect(70, 300, 100, 360);
        return true;
    };
    const struct {
        const char* text;
        Point cur;
        const char* expected;  // left,top,right,bottom
    } cases[] = {
        {"RTRT", {300, 500}, "200,50,260,80"},     // follows the right edge, same size
        {"LTRB", {400, 500}, "100,50,260,180"},    // stretches with the window
        {"LTLT", {400, 500}, "100,50,160,80"},     // stays
        {"CCCC", {400, 500}, "150,100,210,130"},   // same distance from the centre
        {"SSSS", {600, 800}, "200,100,320,160"},   // scaled
        {"PPPP", {600, 800}, "230,115,290,145"},   // same size about the scaled centre
        {"-10:200,T,P,T", {300, 1200}, "200,50,260,80"},  // centred at 360, held at 200
        {"-10:200,T,P,T", {300, 40}, "10,50,70,80"},      // centred at -2, held at 10
        {"L,T,-100,T", {300, 200}, "40,50,100,80"},       // right at most W - 100
        {"L,T,-10:50,T", {300, 800}, "690,50,750,80"},    // right at least W - 50
        {"~9,~9,L,T", {300, 500}, "200,70,160,80"},       // left and top keep their distance to part 9
        {"L,T,~9,~9", {300, 500}, "100,50,260,100"},      // right and bottom keep theirs
        {"~4,T,R,T", {300, 800}, "200,50,560,80"},        // no part 4: the left is scaled
    };
    for (const auto& c : cases) {
        anchorcode codes[4];
        ASSERT_TRUE(read(c.text, codes)) << c.text;
        EXPECT_EQ(show(anchoredrect(codes, own, ref, c.cur, lookup)), c.expected) << c.text;
    }
}

} // namespace
