/*
 * Checks the keyword table in both directions: words to token numbers through a hash table, and
 * numbers back to words or synonyms. hashtokens must have filled mainglobals.tokenhash before a
 * word is looked up, so the fixture builds it once and the tests share it. The remaining tests
 * look at the layout of that table, at the hash function and at a rebuild that runs out of memory.
 */
#include "script/keywords.h"

#include "foundation/tokens.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace {

// Reads a counted string: byte 0 holds the length and the text follows without a terminator.
std::string text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The lookup takes plain bytes and a separate length, not a counted string.
std::int16_t token(const std::string& word) {
    return stringtotoken(reinterpret_cast<const unsigned char*>(word.data()), static_cast<int>(word.size()));
}

class Keywords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(hashtokens(), 0); }
    // The handle is cleared after disposal so that the global does not keep pointing at a released
    // table.
    static void TearDownTestSuite() {
        DisposeHandle(mainglobals.tokenhash);
        mainglobals.tokenhash = Handle{};
    }
};

TEST_F(Keywords, WordsGiveTheirTokensWhateverTheCaseOfAToZ) {
    struct Case {
        const char* word;
        std::int16_t token;
    };
    // Token 4 is the answer for a word that is not found. The literal "\x8D" "ard" is split
    // because a hex escape would otherwise swallow the "a" and the "d" cannot be told apart from
    // it either.
    const Case cases[] = {
        {"card", 11037}, {"CARD", 11037}, {"cArD", 11037}, {"cd", 11037},
        {"window", 11371}, {"wd", 11371}, {"on", 11220}, {"function", 11126},
        {"mouseUp", 2110}, {"MOUSEUP", 2110}, {"is", 1018}, {"aint", 1019},
        {"comma", 5024}, {"colon", 5025}, {"slow", 11313}, {"slowly", 11313},
        {"identifyLanguageAutomatically", 11145}, {"word_98", 11375}, {"editor1", 11088},
        {"useTextEngine", 4309}, {"textEngineUsed", 4309}, {"the", 10020},
        // Words that are no keywords, or that the lookup refuses without probing.
        {"unknown", 4}, {"", 4}, {"_card", 4}, {"3d", 4}, {"cards2", 4},
        {"\x8D" "ard", 4},   // accented first letter
        {"c\x88rd", 4},      // accented letter inside: only A-Z are folded
        {"identifyLanguageAutomaticallyx", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(token(c.word), c.token) << c.word;
}

// 300 is more than a length byte can count, and a negative length must be refused as well.
TEST_F(Keywords, OverlongWordsAreNoKeywords) {
    std::string longword(300, 'a');
    EXPECT_EQ(token(longword), 4);
    EXPECT_EQ(stringtotoken(reinterpret_cast<const unsigned char*>("card"), -3), 4);
}

TEST_F(Keywords, EveryWordConvertsToItsTokenAndBackToTheFirstWordOfThatToken) {
    std::map<std::int16_t, std::string> first;
    int words = 0;
    for (const keyrow& row : keywordrows()) {
        std::string word = text(row.word);
        // emplace keeps the entry already there, so later synonyms do not replace a token's first
        // word. An empty word is recorded before the skip below, so its token must convert back to
        // an empty string.
        first.emplace(row.token, word);
        if (word.empty()) continue;
        ++words;
        std::string upper = word;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(token(word), row.token) << word;
        EXPECT_EQ(token(upper), row.token) << upper;
    }
    // Adding or removing a keyword row changes this count and the one in the bucket test.
    EXPECT_EQ(words, 1360);
    for (const auto& [number, word] : first) EXPECT_EQ(text(tokentostring(number)), word) << number;
}

// A number with neither a word nor an internal name, such as 1005, answers "unknown", but -1
// answers an empty string.
TEST_F(Keywords, TokensAnswerTheirFirstWordOrInternalName) {
    struct Case {
        std::int16_t token;
        const char* word;
    };
    const Case cases[] = {
        {11037, "card"}, {11371, "wd"}, {11332, "current"}, {4004, "allowautomaticflavors"},
        {4309, "usetextengine"}, {5007, "cr"}, {4301, "customproperties"}, {11270, "project"},
        {0, "_endOfLine"}, {1, "_endofhand"}, {2, "_strdata"}, {3, "_numdata"}, {4, "unknown"},
        {5, "_leftparn"}, {6, "_rightparn"}, {7, "_variable"}, {1001, "_minus"},
        {1010, "_catspace"}, {1012, "_greathan"}, {1026, "_thereisnot"},
        {1005, "unknown"}, {4109, "unknown"}, {9999, "unknown"}, {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(text(tokentostring(c.token)), c.word) << c.token;
}

// getsynonyms overwrites the given word with the others, each after a comma, and returns 1 if
// there are some, else 0. The given word is matched without regard to case, and repeats stay:
// "slowly" yields "slow" twice. An empty word leaves nothing out.
TEST_F(Keywords, SynonymsAnswerTheOtherWordsInTableOrder) {
    struct Case {
        std::int16_t token;
        const char* given;
        const char* synonyms;
        int found;
    };
    const Case cases[] = {
        {11037, "cd", ",card", 1},
        {11037, "CARD", ",cd", 1},
        {11313, "slowly", ",slow,slow", 1},
        {11371, "window", ",wd,wind", 1},
        {11332, "this", ",current", 1},
        {4309, "textEngineUsed", ",usetextengine", 1},
        {2001, "accept", "", 0},
        {11037, "", ",card,cd", 1},
    };
    for (const Case& c : cases) {
        // Filled anew for each case, since the call replaces its content.
        Str255 word;
        word[0] = static_cast<unsigned char>(std::strlen(c.given));
        std::memcpy(word + 1, c.given, word[0]);
        EXPECT_EQ(getsynonyms(c.token, word), c.found) << c.given;
        EXPECT_EQ(text(word), c.synonyms) << c.given;
    }
}

TEST_F(Keywords, EveryWordSitsInItsHomeBucketAndTheSlotsPastTheLastBucketStayEmpty) {
    // An ASSERT, because the loop below would read past the handle if the table were smaller.
    ASSERT_EQ(GetHandleSize(mainglobals.tokenhash), static_cast<Size>(keywordslots * sizeof(const keyrow*)));
    const keyrow* const* slots = derefas<const keyrow* const>(mainglobals.tokenhash);
    int placed = 0;
    for (int slot = 0; slot < keywordslots; ++slot) {
        if (!slots[slot]) continue;
        ASSERT_LT(slot, keywordslotsused);
        const unsigned char* word = slots[slot]->word;
        // The hash picks a bucket, and multiplying by the slots per bucket gives its first slot;
        // the word may sit anywhere in that bucket.
        int home = static_cast<int>(ElfHash(word + 1, word[0]) % keywordbuckets) * keywordbucketslots;
        EXPECT_GE(slot, home) << text(word);
        EXPECT_LT(slot, home + keywordbucketslots) << text(word);
        ++placed;
    }
    EXPECT_EQ(placed, 1360); // every row but the placeholder of the letter y
}

// Each step shifts the hash left by four bits and adds a byte: "card" goes 0x63, 0x691, 0x6982,
// 0x69884. Bits that reach the top four are folded back and cleared, so results stay below
// 0x10000000.
TEST_F(Keywords, ElfHashOfKnownTexts) {
    struct Case {
        const char* bytes;
        std::uint32_t hash;
    };
    // Worked out by hand from the definition; the last two set the top bits.
    const Case cases[] = {
        {"", 0},
        {"a", 0x61},
        {"card", 0x69884},
        {"identifylanguageautomatically", 0xc4d3339},
        {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", 0xedcca78},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElfHash(reinterpret_cast<const unsigned char*>(c.bytes), static_cast<long>(std::strlen(c.bytes))),
                  c.hash)
            << c.bytes;
}

TEST_F(Keywords, WithoutMemoryForTheHashTheOldOneStays) {
    Handle before = mainglobals.tokenhash;
    // The table needs a pointer for each of 1360 words, far more than 1000 bytes, so the
    // allocation fails.
    SetMemoryLimitForTesting(MemoryInUse() + 1000);
    EXPECT_EQ(hashtokens(), 37);
    // Set back before the checks, so that the limit does not reach later tests.
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(mainglobals.tokenhash, before);
    EXPECT_EQ(token("card"), tkcard);
}

} // namespace
