// Searching a record's text: folding, whole words, ranges and two-byte text.
#include "wefixture.h"

#include "tests/support/testsupport.h"
#include "textengine/wefind.h"

#include <cstdlib>

namespace {

using wetest::Record;

struct findcase {
    const char* name;
    const char* text;
    const char* key;
    UInt32 flags;
    SInt32 start, end;
    OSErr result;
    SInt32 matchstart, matchend;
};

TEST_F(Record, FindCases) {
    // Mac Roman: 0x8E e acute, 0x83 E acute.
    const findcase cases[] = {
        {"a one-byte key finds its first occurrence", "abcabc", "c", 0, 0, 6, noErr, 2, 3},
        {"a longer key", "the cat sat on the mat", "the mat", 0, 0, 100, noErr, 15, 22},
        {"case matters without flag 2", "Hello HELLO", "hello", 0, 0, 11, -9474, -1, -1},
        {"flag 2 folds case", "say HELLO", "hello", 2, 0, 9, noErr, 4, 9},
        {"flag 4 strips diacritics", "caf\x8e caf\x8e", "cafe", 4, 0, 9, noErr, 0, 4},
        {"diacritics matter without flag 4", "caf\x8e", "cafe", 2, 0, 4, -9474, -1, -1},
        {"flags 6: both", "CAF\x83!", "caf\x8e", 6, 0, 5, noErr, 0, 4},
        {"whole words skip a match inside a word", "scatter cat", "cat", 1, 0, 11, noErr, 8, 11},
        {"without whole words the inner match counts", "scatter cat", "cat", 0, 0, 11, noErr, 1, 4},
        {"the range bounds the search", "cat cat cat", "cat", 0, 1, 11, noErr, 4, 7},
        {"a match must end inside the range", "cat cat", "cat", 0, 0, 6, noErr, 0, 3},
        {"a range shorter than the key", "abcdef", "cde", 0, 2, 4, -9474, -1, -1},
        {"an empty range", "abc", "a", 0, 2, 2, -9474, -1, -1},
        {"the range is pinned to the text", "abc", "c", 0, -5, 99, noErr, 2, 3},
        {"start after end", "abcdef", "c", 0, 4, 2, paramErr, -1, -1},
        {"a mismatch late in the key", "aaaab aaab", "aaab", 0, 0, 10, noErr, 1, 5},
    };
    for (const findcase& c : cases) {
        SCOPED_TRACE(c.name);
        settext(c.text);
        SInt32 s = 7, e = 7;
        EXPECT_EQ(WEFind(c.key, SInt32(std::strlen(c.key)), 0, c.flags, c.start, c.end, &s, &e, we), c.result);
        EXPECT_EQ(s, c.matchstart);
        EXPECT_EQ(e, c.matchend);
    }
}

TEST_F(Record, FindRefusesBadArguments) {
    settext("abc");
    SInt32 s, e;
    EXPECT_EQ(WEFind("a", 0, 0, 0, 0, 3, &s, &e, we), paramErr);
    EXPECT_EQ(WEFind(nullptr, 1, 0, 0, 0, 3, &s, &e, we), paramErr);
    EXPECT_EQ(WEFind("a", 1, 40, 0, 0, 3, &s, &e, we), -9473);
    EXPECT_EQ(WEFind("a", 1, 5, 0, 0, 3, &s, &e, we), -9473);  // a script that is not enabled
    EXPECT_EQ(WEFind("b", 1, 0, 0, 0, 3, nullptr, nullptr, we), noErr);
}

TEST(BoyerMoore, AgreesWithAPlainScan) {
    UInt8 fold[256];
    wemakefoldingtable(2, 0, fold);
    const std::string text = "abracadabra ABRACADABRA cadabra abra";
    const char* keys[] = {"abra", "cad", "RA C", "a", "dabra ", "zz", "abracadabra abracadabra cadabra abra"};
    for (const char* k : keys) {
        SCOPED_TRACE(k);
        const std::string key = k;
        SInt32 skip[256];
        _WEInitBoyerMooreSearch(reinterpret_cast<const UInt8*>(key.data()), SInt32(key.size()), fold, skip);
        SInt32 s, e;
        const OSErr err = _WEDoBoyerMooreSearch(reinterpret_cast<const UInt8*>(text.data()), SInt32(text.size()),
                                                reinterpret_cast<const UInt8*>(key.data()), SInt32(key.size()), fold,
                                                skip, &s, &e);
        std::string upper = text, upkey = key;
        for (auto& c : upper) c = char(fold[UInt8(c)]);
        for (auto& c : upkey) c = char(fold[UInt8(c)]);
        const std::size_t at = upper.find(upkey);
        if (at == std::string::npos) {
            EXPECT_EQ(err, -9474);
            EXPECT_EQ(s, -1);
        } else {
            EXPECT_EQ(err, noErr);
            EXPECT_EQ(s, SInt32(at));
            EXPECT_EQ(e, SInt32(at + key.size()));
        }
    }
}

// Two-byte text: in font 3 bytes from 0x81 begin a two-byte character.
ScriptCode fonttoscript(SInt16 font) { return font == 3 ? 1 : 0; }
bool nortl(ScriptCode) { return false; }
bool doublebyte(ScriptCode s) { return s == 1; }
SInt16 bytetype(const UInt8* text, SInt32 offset, ScriptCode script) {
    if (script != 1) return smSingleByte;
    SInt32 i = 0;
    while (i < offset) i += text[i] >= 0x81 ? 2 : 1;
    if (i > offset) return smLastByte;
    return text[offset] >= 0x81 ? smFirstByte : smSingleByte;
}
void inorder(SInt32 n, bool, const UInt8*, SInt32* order) {
    for (SInt32 i = 0; i < n; ++i) order[i] = i;
}
wescriptlayer twobytes{2, &fonttoscript, &nortl, &doublebyte, &bytetype, &inorder, 0, false};

class TwoByteFind : public Record {
protected:
    void SetUp() override {
        wesetscriptlayer(&twobytes);
        Record::SetUp();
    }
    void TearDown() override {
        Record::TearDown();
        wesetscriptlayer(nullptr);
    }
};

TEST_F(TwoByteFind, MatchesNeverCutACharacter) {
    // Characters: [0x88 0x41] [0x41] [0x88 0x41]: the key "A" first matches the
    // second byte of a character, which is skipped.
    settext("\x88\x41\x41\x88\x41");
    WEStyle st = westyles(werec(we))[0].style;
    st.tsFont = 3;
    ASSERT_EQ(_WESetStyleRange(0, 5, weDoFont, &st, we), noErr);
    SInt32 s, e;
    EXPECT_EQ(WEFind("A", 1, 1, 0, 0, 5, &s, &e, we), noErr);
    EXPECT_EQ(s, 2);
    // A key ending on the first byte of a character is skipped too.
    EXPECT_EQ(WEFind("A\x88", 2, 1, 0, 0, 5, &s, &e, we), -9474);
    EXPECT_EQ(WEFind("\x88\x41", 2, 1, 0, 1, 5, &s, &e, we), noErr);
    EXPECT_EQ(s, 3);
}

} // namespace

namespace {

// What Python's unicodedata makes of each Mac Roman byte: the character
// decomposed (NFD), its combining marks removed, and encoded back when that
// gives one byte (else the byte itself).
std::vector<UInt8> pythonstripped() {
    const std::string out = testsupport::runcommand(
        "python3 -c \"import unicodedata\n"
        "for b in range(256):\n"
        "  c = bytes([b]).decode('mac_roman')\n"
        "  d = ''.join(x for x in unicodedata.normalize('NFD', c) if not unicodedata.combining(x))\n"
        "  e = d.encode('mac_roman', 'replace')\n"
        "  print(e[0] if len(e) == 1 and d else b)\" 2>/dev/null");
    std::vector<UInt8> table;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t nl = out.find('\n', at);
        if (nl == std::string::npos) break;
        table.push_back(UInt8(std::stoi(out.substr(at, nl - at))));
        at = nl + 1;
    }
    return table;
}

TEST(FoldingTables, DiacriticsAsUnicodeDecomposesThem) {
    if (std::system("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    std::vector<UInt8> expected = pythonstripped();
    ASSERT_EQ(expected.size(), 256u);
    // Where the text utilities part from Unicode's decomposition on purpose:
    // the stroke of O and o is stripped like a mark, and the not-equal sign
    // is a symbol of its own, not an equals sign with an overlay.
    const struct {
        UInt8 byte, folded;
    } differences[] = {{0xAF, 'O'}, {0xBF, 'o'}, {0xAD, 0xAD}};
    for (const auto& d : differences) expected[d.byte] = d.folded;
    UInt8 stripped[256], both[256], upper[256];
    wemakefoldingtable(4, 0, stripped);
    wemakefoldingtable(6, 0, both);
    wemakefoldingtable(2, 0, upper);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(stripped[c], expected[std::size_t(c)]);
        // Both: the stripped letter in upper case.
        EXPECT_EQ(both[c], upper[expected[std::size_t(c)]]);
    }
}

} // namespace
