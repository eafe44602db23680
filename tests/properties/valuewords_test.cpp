// The value words both ways: style bits, inks and patterned inks, part
// classes and styles, list selection styles and tools.
#include "properties/valuewords.h"

#include "foundation/convert.h"
#include "platform/memory.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the tables that translate between script words and stored codes for text styles, inks,
// part styles, list selection and tools. Where both directions exist they are tested separately,
// because several words can share a code and reading back gives one chosen spelling. str reads
// Pascal strings, while textof empties a fred into a string and disposes of it. The tool test
// needs the script harness, since its words must first be split into tokens.
std::string str(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

std::string textof(fred* f) {
    Handle h{};
    EXPECT_EQ(fredtonewh(f, &h), 0);
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    disposfred(f);
    return s;
}

TEST(ValueWords, StyleBits) {
    // Words follow bit order: 0x21 is bits 0 and 5, bold and condense. Zero reads "plain", but
    // 0x100 has no word and gives an empty string.
    struct row {
        UInt16 bits;
        const char* words;
    } rows[] = {{0x21, "bold,condense"}, {0, "plain"}, {0x100, ""}, {0xFF, "bold,italic,underline,outline,shadow,condense,extend,group"}};
    for (const row& r : rows) {
        Str255 s;
        stylelist(r.bits, s);
        EXPECT_EQ(str(s), r.words);
    }
}

TEST(ValueWords, InksBothWays) {
    // Patterned inks are numbered in two groups: shad counts from 0, so shad10 is 9, and gray goes
    // on from 10, so gray5 is 14 and gray6 is refused. The part style matters too: "mask" is
    // accepted for style 105 and refused for 200.
    struct row {
        const char* word;
        int patterned;
        SInt16 style;
        SInt16 err, code;
    } rows[] = {
        {"Transparent", 0, 200, 0, 36}, {"srcCopy", 0, 200, 0, 0},    {"mask", 0, 200, 2, 0},
        {"mask", 0, 105, 0, -1},        {"alphaBlack", 0, 200, 0, 258}, {"bogus", 0, 200, 2, 0},
        {"shad10", 1, 200, 0, 9},       {"gray6", 1, 200, 2, 0},     {"GRAY1", 1, 200, 0, 10},
        {"shadx", 1, 200, 13, 0},       {"sh", 1, 200, 2, 0},
    };
    for (const row& r : rows) {
        fred v{};
        ASSERT_EQ(textonewfred(r.word, &v), 0);
        // Starts at a value no row expects, so a success that stored nothing would show up.
        SInt16 code = -99;
        const SInt16 err = fredtomode(&v, r.patterned, r.style, &code);
        disposfred(&v);
        EXPECT_EQ(err, r.err) << r.word;
        if (!err) {
            EXPECT_EQ(code, r.code) << r.word;
        }
    }
    // An unnamed plain ink reads "unknown" with status 0, whereas patterned code 15, one past
    // gray5, fails with 2.
    struct out {
        SInt16 code;
        int patterned;
        const char* word;
    } outs[] = {{36, 0, "transparent"}, {8, 0, "unknown"}, {-1, 0, "mask"}, {14, 1, "gray5"}, {0, 1, "shad1"}, {9, 1, "shad10"}};
    for (const out& o : outs) {
        fred v{};
        ASSERT_EQ(modetofred(o.code, o.patterned, &v), 0);
        EXPECT_EQ(textof(&v), o.word);
    }
    fred v{};
    EXPECT_EQ(modetofred(15, 1, &v), 2);
}

TEST(ValueWords, PartClassesAndStyles) {
    Str255 s;
    EXPECT_EQ(spotkindstring(1, s), 0);
    EXPECT_EQ(str(s), "button");
    EXPECT_EQ(spotkindstring(3, s), 43);
    // The hundreds separate graphics, buttons and fields, and the first style of each is a
    // rectangle.
    for (SInt16 code : {100, 200, 300}) {
        EXPECT_EQ(spotstylestring(code, s), 0);
        EXPECT_EQ(str(s), "rectangle");
    }
    EXPECT_EQ(spotstylestring(303, s), 0);
    EXPECT_EQ(str(s), "scrollingList");
    for (SInt16 code : {208, 224, 227, 99, 304}) EXPECT_EQ(spotstylestring(code, s), 43) << code;
}

TEST(ValueWords, ListStyles) {
    Str255 s;
    liststylenames(0xC0, s);
    EXPECT_EQ(str(s), "selOne,selExtend");
    liststylenames(0, s);
    EXPECT_EQ(str(s), "selReset");
    // Some words are second names: "onlyOne, extendDrag" gives 0x80 + 0x40 = 0xC0, the value that
    // reads back as "selOne,selExtend". An unknown word returns 83 but leaves the bits gathered
    // before it.
    struct row {
        const char* text;
        SInt16 err;
        UInt16 bits;
    } rows[] = {{"onlyOne, extendDrag", 0, 0xC0}, {"selOne bogus", 83, 0x80}, {"selReset", 0, 0}, {"", 0, 0}, {"draw,selflip", 0, 0x104}};
    for (const row& r : rows) {
        Handle h{};
        EXPECT_EQ(PtrToHand(r.text, &h, Size(std::strlen(r.text))), noErr);
        // Every bit is set beforehand, so the rows expecting 0 prove that the result was written.
        UInt16 bits = 0xFFFF;
        EXPECT_EQ(getliststyles(h, &bits), r.err) << r.text;
        EXPECT_EQ(bits, r.bits) << r.text;
        DisposeHandle(h);
    }
}

TEST(ValueWords, Tools) {
    ScriptHarness harness;
    // The count tells the caller how many words belong to the tool. "field bogus" takes one and
    // leaves the second, while "btn oval" fails as a whole. "paint" alone names a tool but "draw"
    // alone does not.
    struct row {
        const char* words;
        SInt16 err, tool;
        SInt32 count;
    } rows[] = {
        {"browse", 0, 100, 1},           {"line", 0, 304, 1},           {"draw line", 0, 202, 2},
        {"field list", 0, 502, 2},       {"field bogus", 0, 602, 1},    {"draw", 2, 0, 0},
        {"paint regular polygon", 0, 310, 3}, {"reg poly", 0, 310, 2},  {"paint text", 0, 314, 2},
        {"text", 0, 605, 1},             {"text rect", 0, 0, 2},        {"button popupMenu", 0, 406, 2},
        {"btn oval", 2, 0, 0},           {"paint", 0, 606, 1},          {"grc", 0, 604, 1},
        {"control chasingArrows", 0, 419, 2}, {"bogus", 2, 0, 0},       {"draw curve", 0, 208, 2},
        {"button listHeader", 0, 425, 2}, {"btn windowHeader", 0, 426, 2}, {"control browser", 0, 427, 2},
    };
    for (const row& r : rows) {
        ScriptHarness::Tokens t(r.words);
        SInt32 count = 0;
        SInt16 tool = -1;
        const SInt16 err = textotool(t.atoms(), t.text(), &count, &tool);
        EXPECT_EQ(err, r.err) << r.words;
        // The tool and count in refused rows are placeholders and are not compared.
        if (err) continue;
        EXPECT_EQ(tool, r.tool) << r.words;
        EXPECT_EQ(count, r.count) << r.words;
    }
}

} // namespace
