/*
 * Checks the name lookup key and the text comparisons that go with it. The key is a hash that
 * folds case and accents, so different names can share one and a match must be confirmed by
 * comparing the text. The comparison functions differ in strictness: some fold A-Z, one wants
 * identical bytes. The substring search is tested on inputs chosen to reach both of its scanning
 * methods, which must give the same positions.
 */
#include "foundation/namekey.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds a Pascal string: a length byte followed by the characters, with no terminator. The text
// may hold at most 255 bytes, as the length has one byte and the array has room for no more.
struct PStr {
    unsigned char s[256];
    explicit PStr(const std::string& text) {
        s[0] = static_cast<unsigned char>(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
};

std::uint32_t key(const std::string& name) {
    // Starts at a value other than the key of an empty name, which is 0, so that a getkey that
    // wrote nothing would be caught.
    std::uint32_t k = 1;
    PStr p(name);
    // The function hands back the address it was given, so calls can be chained on the result.
    EXPECT_EQ(getkey(p.s, &k), &k);
    return k;
}

Handle make(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, static_cast<Size>(s.size())), noErr);
    return h;
}

// The pointer is good only while the string lives. For a literal argument, the temporary string
// lasts until the end of the full expression, which covers the call it is passed to.
const auto* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Positions count from 1, which leaves 0 free to mean that the pattern was not found.
std::int32_t offsetof_(const std::string& text, const std::string& pattern) {
    return domeststringoff(bytes(text), static_cast<std::int32_t>(text.size()), bytes(pattern),
                           static_cast<std::int32_t>(pattern.size()));
}

// Expected keys worked out from the algorithm: start with the length rotated
// left by 7, then for each character XOR its fold value and rotate left by 5.
TEST(NameKey, KeysFollowTheRotateAndFoldRule) {
    struct Case {
        const char* name;
        std::uint32_t expected;
    } cases[] = {
        {"", 0},
        {"a", 4128},                 // 128 ^ 1 = 129, << 5
        {"a ", 263168},              // a space still rotates the key
        {"it", 272000},              // 256 ^ 9 = 265 -> 8480; ^ 20 = 8500 -> 272000
        {"abc", 12617824},           //
        {"ABC", 12617824},           // case folds
        {"x9", 287424},              // the digit 9 mixes in 22, as V does
        {"xv", 287424},              //
        {"mouseUp", 3945974379u},    // long enough for bits to wrap around
        {"openCard", 1546962689u},   //
        {"Total", 687474053u},       //
        {"TOTAL", 687474053u},       //
        {"\x8E", 4256},              // e with acute folds to e: 128 ^ 5 -> 4256
        {"e", 4256},                 //
    };
    for (const Case& c : cases) EXPECT_EQ(key(c.name), c.expected) << c.name;
}

TEST(NameKey, TrailingSpaceChangesTheKey) { EXPECT_NE(key("total"), key("total ")); }

TEST(NameKey, TransformTableFoldsAccentsAndIgnoresPunctuation) {
    // Letters fold to their place in the alphabet, a to 1 and u to 21, with or without an accent.
    // The digit 9 shares 22 with V, so such names collide. Punctuation maps to 0, which leaves the
    // key's bits alone in the XOR, though the character still counts in the length and the
    // rotation.
    EXPECT_EQ(transformtable[0x87], 1);   // a acute
    EXPECT_EQ(transformtable[0x82], 3);   // c cedilla
    EXPECT_EQ(transformtable[0x96], 14);  // n tilde
    EXPECT_EQ(transformtable[0xBF], 15);  // o slash
    EXPECT_EQ(transformtable[0x9F], 21);  // u diaeresis
    EXPECT_EQ(transformtable[UInt8('0')], 27);
    EXPECT_EQ(transformtable[UInt8('9')], 22);
    EXPECT_EQ(transformtable[UInt8(' ')], 0);
    EXPECT_EQ(transformtable[UInt8('_')], 0);
    EXPECT_EQ(transformtable[0xA7], 0);
    EXPECT_EQ(transformtable[0xFF], 0);
}

TEST(NameKey, CaseFoldsButDiacriticsDoNotInTextComparison) {
    struct Case {
        const char* a;
        const char* b;
        int equal;
    } cases[] = {
        {"", "", 1},
        {"Total", "TOTAL", 1},
        {"total", "total ", 0},
        {"caf\x8E", "cafe", 0},      // same key, different names
        {"caf\x8E", "CAF\x83", 0},   // accented capitals are not folded
        {"[x]", "{x}", 0},           // only A-Z fold
    };
    for (const Case& c : cases) {
        PStr a(c.a), b(c.b);
        EXPECT_EQ(myequalstring(a.s, b.s), c.equal) << c.a << " / " << c.b;
    }
    // The collision behind the comparison above: equal keys only narrow the search, and the names
    // must still be compared.
    EXPECT_EQ(key("caf\x8E"), key("cafe"));
    // A zero or negative count compares nothing and answers equal, even for different characters.
    EXPECT_EQ(equalchars(bytes("x"), bytes("y"), 0), 1);
    EXPECT_EQ(equalchars(bytes("x"), bytes("y"), -3), 1);
    EXPECT_EQ(equalchars(bytes("AbC"), bytes("aBc"), 3), 1);
}

TEST(NameKey, HandleComparisons) {
    Handle abc = make("abc"), ABC = make("ABC"), ab = make("ab"), empty = make(""),
           empty2 = make("");
    // Two null handles are equal, but a null handle and an empty one are not.
    EXPECT_EQ(equalhands(Handle(), Handle()), 1);
    EXPECT_EQ(equalhands(Handle(), empty), 0);
    EXPECT_EQ(equalhands(empty, empty2), 1);
    EXPECT_EQ(equalhands(abc, ABC), 1);
    EXPECT_EQ(equalhands(abc, ab), 0);

    // Null and empty handles follow the same rules here, but the bytes must match exactly, so
    // "abc" and "ABC" differ.
    EXPECT_EQ(equalmehands(Handle(), Handle()), 1);
    EXPECT_EQ(equalmehands(empty, Handle()), 0);
    EXPECT_EQ(equalmehands(empty, empty2), 1);
    EXPECT_EQ(equalmehands(abc, ABC), 0);
    // The only difference is in the tenth and last byte, which a comparison working in four-byte
    // steps would meet in its leftover part.
    Handle long1 = make("abcdefghij"), long2 = make("abcdefghiJ");
    EXPECT_EQ(equalmehands(long1, long1), 1);
    EXPECT_EQ(equalmehands(long1, long2), 0);
    for (Handle h : {abc, ABC, ab, empty, empty2, long1, long2}) DisposeHandle(h);
}

TEST(NameKey, SubstringSearchIgnoresCase) {
    struct Case {
        std::string text, pattern;
        std::int32_t expected;
    } cases[] = {
        {"", "", 1},
        {"abc", "", 1},
        {"ab", "abc", 0},
        {"Hello World", "WORLD", 7},
        {"Hello World", "o", 5},
        {"Hello World", "xyz", 0},
        {"abcdefghij", "GHIJ", 7},         // ratio 2: plain scan
        {"aaaaaaaaab", "AAB", 8},          // fast path, repeated prefix
        {"xxabcabcabcxxabcd", "abcd", 14}, // fast path, near misses first
        {"abcabcabcabc", "cab", 3},
        {"the END", "end", 5},
    };
    // Where a pattern occurs more than once, the first place counts: "o" in "Hello World" is at 5,
    // not 8. An empty pattern is found at 1, even in empty text. In "aaaaaaaaab" the nine a's let
    // "AAB" match only at 8.
    for (const Case& c : cases)
        EXPECT_EQ(offsetof_(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;

    // Long patterns (over 256) take the plain scan; both methods agree.
    std::string filler(2000, 'q');
    std::string needle(300, 'z');
    // One odd letter in the middle makes a scan that checks only the ends of the pattern fall
    // short. Its case differs from the searched pattern, so folding is tested as well.
    needle[150] = 'Y';
    std::string text = filler + needle + filler;
    std::string lower = needle;
    lower[150] = 'y';
    EXPECT_EQ(offsetof_(text, lower), 2001);
    // At 200 characters this stays below the limit for long patterns. The deciding letter comes
    // last, after 199 repeated ones, and the match again begins right after the 2000 filler
    // characters.
    std::string pat(200, 'Z');
    pat[199] = 'y';
    EXPECT_EQ(offsetof_(filler + std::string(199, 'z') + "Y" + filler, pat), 2001);
}

TEST(NameKey, HintMasksAlwaysPass) {
    std::uint32_t search[8];
    // Filled with ones first, so the zeros below prove that hash wrote all eight words.
    std::memset(search, 0xFF, sizeof search);
    hash(search, bytes("anything"), 8);
    for (std::uint32_t w : search) EXPECT_EQ(w, 0u);
    std::uint32_t card[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(goodhint(search, card), 1);
    // A hint passes when each bit asked for is also set in the card's word. The last word asks for
    // 8, but the card holds 7 (binary 0111), so it fails; asking for 4 passes. Masks of zero ask
    // for nothing and so pass on any card.
    std::uint32_t need[8] = {0, 1, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(goodhint(need, card), 0);
    need[7] = 4;
    EXPECT_EQ(goodhint(need, card), 1);
}

} // namespace
