// The find command's matching rules on single field texts.
#include "commands/findtext.h"
#include "foundation/tokens.h"
#include "script/context.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
    SInt16 mode;
    const char* search;
    const char* text;
    bool found;
    SInt32 begin, end;
};

TEST(FindText, ModesOverOneField) {
    const Case cases[] = {
        {0, "wor", "a world", true, 2, 7},     // runs on to the end of the word
        {0, "orld", "a world", false, 0, 0},   // must begin a word
        {tkchars, "orld", "a world", true, 3, 7},
        {tkword, "wor", "a world", false, 0, 0},      // must end a word too
        {tkword, "world", "a world!", true, 2, 7},
        {tkwhole, "big cat", "a big cat", true, 2, 9},
        {tkwhole, "big cat", "a big cats", false, 0, 0},
        {tkwhole, "big cat", "abig cat", false, 0, 0},
        {0, "cat big", "big cat", true, 4, 7},  // every word, the range of the first
        {0, "cat dog", "big cat", false, 0, 0},
        {tkstringword, "at b", "cat bag", true, 1, 5},
        {tkchars, "at b", "cat bag", true, 1, 3},      // "at" and "b" apart
        {tkchars, "at x", "cat bag", false, 0, 0},
        {0, "WORLD", "a world", true, 2, 7},    // A-Z fold
        {tkchars, "\x8E", "caf\x83", false, 0, 0},     // accents only match themselves
        {tkchars, "\x8E", "caf\x8E", true, 3, 4},
        {0, "a", "\xA7" "a", true, 1, 2},       // 0xA7 is no word character: "a" begins a word
        {0, "a", "\xBB" "a", false, 0, 0},      // 0xBB (an ordinal) is one
        {0, "   ", "a   b", false, 0, 0},       // spaces only: no word
        {tkchars, "   ", "a   b", false, 0, 0},
        {tkword, "   ", "a   b", false, 0, 0},
        {tkstringword, "   ", "a   b", true, 1, 4},
        {0, "abc", "ab", false, 0, 0},          // longer than the text
        {0, "", "abc", false, 0, 0},
    };
    for (const Case& c : cases) {
        SInt32 b = -1, e = -1;
        const bool found = fieldmatches(reinterpret_cast<const UInt8*>(c.text), SInt32(std::strlen(c.text)),
                                        reinterpret_cast<const UInt8*>(c.search), SInt32(std::strlen(c.search)),
                                        c.mode, &b, &e);
        EXPECT_EQ(found, c.found) << c.search << " in " << c.text;
        if (found && c.found) {
            EXPECT_EQ(b, c.begin) << c.search << " in " << c.text;
            EXPECT_EQ(e, c.end) << c.search << " in " << c.text;
        }
    }
}

// A card is passed over when its stored record lacks a text every match
// needs: that test must never pass over a field that matches, whatever
// bytes surround the field's text in the record.
TEST(FindText, NoMatchingFieldIsPassedOverByTheRecordTest) {
    const Case cases[] = {
        {0, "wor", "a world", true, 0, 0},          {tkchars, "orld", "a world", true, 0, 0},
        {tkword, "world", "a world!", true, 0, 0},  {tkwhole, "big cat", "a big cat", true, 0, 0},
        {0, "cat big", "big cat", true, 0, 0},      {tkstringword, "at b", "cat bag", true, 0, 0},
        {tkchars, "at b", "cat bag", true, 0, 0},   {0, "WORLD", "a world", true, 0, 0},
        {0, "world", "A WORLD", true, 0, 0},        {tkchars, "\x8E", "caf\x8E", true, 0, 0},
        {tkstringword, "   ", "a   b", true, 0, 0}, {tkchars, "aab", "aaab", true, 0, 0},
        {tkchars, "b", "ab", true, 0, 0},           {tkchars, "A1", "xa1", true, 0, 0},
    };
    const std::string before("\x01\x01\x01\x01record\0\0", 12), after("\0\x0C\0tail", 8);
    for (const Case& c : cases) {
        const auto* search = reinterpret_cast<const UInt8*>(c.search);
        const SInt32 searchlength = SInt32(std::strlen(c.search));
        SInt32 b = 0, e = 0;
        ASSERT_TRUE(fieldmatches(reinterpret_cast<const UInt8*>(c.text), SInt32(std::strlen(c.text)), search,
                                 searchlength, c.mode, &b, &e))
            << c.search << " in " << c.text;
        const std::vector<std::string> needed = neededtexts(search, searchlength, c.mode);
        for (const std::string& record : {std::string(c.text), before + c.text + after}) {
            EXPECT_TRUE(mayholdall(reinterpret_cast<const UInt8*>(record.data()), record.size(), needed))
                << c.search << " in " << c.text;
        }
    }
}

TEST(FindText, TheRecordTestPassesOverWhatCannotMatch) {
    struct row {
        SInt16 mode;
        const char* search;
        const char* record;
        bool mayhold;
    } rows[] = {
        {0, "needle", "haystack of hay", false},
        {0, "cat dog", "big cat", false},            // every word is needed
        {0, "dog cat", "big cat", false},
        {tkchars, "aab", "aaba", true},
        {tkchars, "aab", "aaxaab", true},            // found after a false start
        {tkchars, "aab", "aaxab", false},
        {tkchars, "\x8E", "caf\x83", false},          // accents are not folded
        {tkchars, "[", "{", false},                  // nor is anything but A-Z
        {tkstringword, "at b", "atb at", false},     // the whole text in string mode
        {tkwhole, "big cat", "big  cat", false},
        {0, "needle", "neeDLE", true},
        {0, "needles", "needle", false},             // longer than the bytes left
    };
    for (const row& r : rows) {
        const std::vector<std::string> needed =
            neededtexts(reinterpret_cast<const UInt8*>(r.search), SInt32(std::strlen(r.search)), r.mode);
        EXPECT_EQ(mayholdall(reinterpret_cast<const UInt8*>(r.record), std::strlen(r.record), needed), r.mayhold)
            << r.search << " in " << r.record;
    }
    // The words are cut as the match cuts them; a search without words
    // needs nothing.
    const std::string longword(300, 'q');
    const auto cut = neededtexts(reinterpret_cast<const UInt8*>(longword.data()), SInt32(longword.size()), 0);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), 255u);
    EXPECT_TRUE(neededtexts(reinterpret_cast<const UInt8*>("   "), 3, 0).empty());
}

TEST(FindText, LongWordsAreCut) {
    // A word longer than 255 characters is searched as its first 255.
    const std::string text = std::string(255, 'a') + "b";
    const std::string search = std::string(300, 'a');
    SInt32 b = 0, e = 0;
    EXPECT_TRUE(fieldmatches(reinterpret_cast<const UInt8*>(text.data()), SInt32(text.size()),
                             reinterpret_cast<const UInt8*>(search.data()), SInt32(search.size()), tkchars, &b, &e));
    EXPECT_EQ(e - b, 255);
}

// The highlight hook gathers the rectangles of the match into foundRect,
// starting from the empty rectangle find leaves there.
TEST(FindText, TheHighlightHookGathersTheMatchRectangles) {
    interp().find.rect = Rect{32767, 32767, -32768, -32768};
    const Rect first{10, 20, 24, 60}, second{24, 4, 38, 30};
    PfindRTmyhook(&first);
    EXPECT_TRUE(std::memcmp(&interp().find.rect, &first, sizeof first) == 0);
    PfindRTmyhook(&second);
    const Rect both{10, 4, 38, 60};
    EXPECT_TRUE(std::memcmp(&interp().find.rect, &both, sizeof both) == 0);
    PfindRTmyhook(nullptr);
    EXPECT_TRUE(std::memcmp(&interp().find.rect, &both, sizeof both) == 0);
}

} // namespace
