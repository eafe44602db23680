// Line breaking of text records, with advance tables written out: every
// character 1 pixel wide unless a case says otherwise, so widths are counts.
#include "platform/textedit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A return has width 0, so it adds nothing to a line, yet it still counts as a byte in the
// offsets: "ab|cd" starts its second line at 3.
textlayout::Advances unitadvances() {
    textlayout::Advances adv{};
    adv.fill(1);
    adv[textlayout::kReturn] = 0;
    return adv;
}

// The span points into s, so the string must stay alive and unchanged while the span is used.
std::span<const UInt8> bytes(const std::string& s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

// Swaps one byte for one in its own copy, so offsets counted in the written text hold for the
// result.
std::string withreturns(std::string s) {
    for (char& c : s)
        if (c == '|') c = '\r';
    return s;
}

TEST(TextEditLines, BreaksTable) {
    struct Case {
        const char* what;
        const char* text;  // '|' is a return
        SInt32 width;
        bool wrap;
        // Where each line starts, then the text length: two lines give three entries, and empty
        // text gives a lone 0.
        std::vector<SInt32> starts;
    };
    // At width 6 "aaa bbb ccc" breaks at 4, because "aaa bbb" would be 7 wide, and at 8 for the
    // same reason.
    const Case cases[] = {
        {"empty text", "", 10, true, {0}},
        {"one short line", "abc", 10, true, {0, 3}},
        {"returns only keeps long lines", "aaaa bbbb cccc", 5, false, {0, 14}},
        {"returns end lines", "ab|cd|ef", 10, false, {0, 3, 6, 8}},
        {"a final return gives no line of its own", "ab|", 10, false, {0, 3}},
        {"two returns: an empty line between", "ab||c", 10, true, {0, 3, 4, 5}},
        {"wrap before the word that passes the width", "aaa bbb ccc", 6, true, {0, 4, 8, 11}},
        {"blanks after a word stay on its line", "aaa     bbb", 4, true, {0, 8, 11}},
        {"a word wider than the line breaks at a character", "abcdefghij", 4, true, {0, 4, 8, 10}},
        {"a long word after a short one goes to the next line first", "ab cdefgh", 4, true, {0, 3, 7, 9}},
        {"width 0 still puts one character on each line", "abc", 0, true, {0, 1, 2, 3}},
        {"a return inside a wrapping line", "aa bb|cc dd ee", 5, true, {0, 6, 12, 14}},
        {"the word that just fits stays", "aaa bb", 6, true, {0, 6}},
    };
    textlayout::Advances adv = unitadvances();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = withreturns(c.text);
        EXPECT_EQ(veltextedit::linestarts(adv, bytes(text), c.width, c.wrap), c.starts);
    }
}

TEST(TextEditLines, WidthsComeFromTheAdvances) {
    textlayout::Advances adv = unitadvances();
    adv['W'] = 5;
    std::string text = "WW ii WW";
    // "WW ii" is 13 wide, so widths 10 and 12 break before "ii" and again before the last word. At
    // 16 the 13 fits but the last "WW" does not; at 26 the whole 24 fits.
    EXPECT_EQ(veltextedit::linestarts(adv, bytes(text), 10, true), (std::vector<SInt32>{0, 3, 6, 8}));
    EXPECT_EQ(veltextedit::linestarts(adv, bytes(text), 12, true), (std::vector<SInt32>{0, 3, 6, 8}));
    EXPECT_EQ(veltextedit::linestarts(adv, bytes(text), 16, true), (std::vector<SInt32>{0, 6, 8}));
    EXPECT_EQ(veltextedit::linestarts(adv, bytes(text), 26, true), (std::vector<SInt32>{0, 8}));
}

TEST(TextEditLines, LineOfTheInsertionPoint) {
    struct Case {
        const char* text;
        SInt32 offset;
        SInt32 line;
    };
    const Case cases[] = {
        {"", 0, 0},       {"abc", 0, 0},   {"abc", 3, 0},    {"ab|cd", 2, 0}, {"ab|cd", 3, 1},
        {"ab|cd", 5, 1},  {"ab|", 3, 1},   {"ab||", 4, 2},   {"ab||", 3, 1},
    };
    textlayout::Advances adv = unitadvances();
    for (const Case& c : cases) {
        std::string text = withreturns(c.text);
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset));
        std::vector<SInt32> starts = veltextedit::linestarts(adv, bytes(text), 10, false);
        EXPECT_EQ(veltextedit::lineof(starts, bytes(text), c.offset), c.line);
    }
}

// Laying out again after an edit gives the lines a whole layout gives, for
// inserts and deletes anywhere in wrapping and returns-only text.
TEST(TextEditLines, RelayoutAgreesWithAWholeLayout) {
    textlayout::Advances adv = unitadvances();
    // The fixed seed repeats the same edits in each run, so a failing step can be reached again.
    std::mt19937 random(7);
    const std::string alphabet = "ab  c\rdefgh ";
    for (bool wrap : {true, false}) {
        std::string text;
        for (int i = 0; i < 300; ++i) text += alphabet[random() % alphabet.size()];
        std::vector<SInt32> starts = veltextedit::linestarts(adv, bytes(text), 9, wrap);
        for (int step = 0; step < 400; ++step) {
            SInt32 n = SInt32(text.size());
            // The position may equal n, which makes the edit an append. Both counts may be 0, an
            // edit that changes nothing.
            SInt32 at = n ? SInt32(random() % (n + 1)) : 0;
            SInt32 removed = std::min<SInt32>(n - at, SInt32(random() % 4));
            std::string inserted;
            for (int k = SInt32(random() % 4); k > 0; --k) inserted += alphabet[random() % alphabet.size()];
            text.replace(std::size_t(at), std::size_t(removed), inserted);
            // The text passed is already edited while starts still describes it before the edit;
            // the position and the two counts link them.
            veltextedit::relayout(adv, bytes(text), 9, wrap, starts, at, removed, SInt32(inserted.size()));
            // starts is carried into the next step, so the test stops at the first disagreement.
            ASSERT_EQ(starts, veltextedit::linestarts(adv, bytes(text), 9, wrap)) << "step " << step;
        }
    }
}

} // namespace
