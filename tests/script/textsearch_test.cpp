/*
 * Checks the script engine's text searches, chunk counts, key messages, and colour and word
 * arguments. Each test reaches the code in one of two ways: through the harness, which evaluates
 * an expression or splits words into atoms, or by direct calls on byte buffers, value records and
 * handles. The engine keeps its results and settings in shared globals, so tests clear or restore
 * what they touch. Double-byte tests run on a second fixture that installs a settings record
 * first.
 */
#include "script/textsearch.h"

#include "commands/putting.h"
#include "foundation/tokens.h"
#include "script/context.h"
#include "state/statrec.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pointer carries no length and borrows the string's storage, so the string must outlive the
// call and its size be passed beside it.
const UInt8* bytes(const std::string& s) { return reinterpret_cast<const UInt8*>(s.data()); }
SInt32 size(const std::string& s) { return static_cast<SInt32>(s.size()); }

class TextSearch : public ::testing::Test {
protected:
    ScriptHarness h;
};

// Double-byte text switched on in the settings record for one test.
class DoubleByte : public TextSearch {
protected:
    // The record has to be in mainglobals.stat before choosechunkmode() runs, or the mode would be
    // chosen without the double-byte setting.
    void SetUp() override {
        settings_ = NewHandleClear(sizeof(statrec));
        derefas<statrec>(settings_)->word[statIntlText] = 1;
        mainglobals.stat = settings_;
        choosechunkmode();
    }
    // The global is cleared before the handle is disposed, so that it never names freed storage.
    // Choosing the mode again then puts later tests back in single-byte text.
    void TearDown() override {
        mainglobals.stat = Handle();
        DisposeHandle(settings_);
        choosechunkmode();
    }
    Handle settings_{};
};

// A third argument skips that many characters or lines, and the answer counts from there: skipping
// 2 of "abcb" leaves "cb", where "b" is 2. A skip past the end gives 0.
TEST_F(TextSearch, OffsetAndLineOffset) {
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"offset(\"c\", \"abc\")", "3"},
        {"offset(\"C\", \"abc\")", "3"},
        {"offset(\"x\", \"abc\")", "0"},
        {"offset(empty, \"abc\")", "1"},
        {"offset(\"b\", \"abcb\", 2)", "2"},
        {"offset(\"b\", \"abcb\", 9)", "0"},
        {"lineOffset(\"c\", \"a\" & return & \"b\" & return & \"c\")", "3"},
        {"lineOffset(\"c\", \"a\" & return & \"b\" & return & \"c\", 1)", "2"},
        {"lineOffset(\"c\", \"a\" & return & \"b\" & return & \"c\", 5)", "0"},
        {"lineOffset(\"z\", \"a\" & return & \"b\")", "0"},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows up an evaluation that never sets the status.
        SInt32 status = -1;
        EXPECT_EQ(h.eval(c.call, &status), c.expected) << c.call;
        EXPECT_EQ(status, 0) << c.call;
    }
    // Three broken calls with a status each: no opening parenthesis, no comma between the
    // arguments, no closing parenthesis.
    const struct {
        const char* call;
        SInt32 status;
    } errors[] = {{"offset \"a\"", 49}, {"offset(\"a\" \"b\")", 39}, {"offset(\"a\", \"b\" 1)", 88}};
    for (const auto& c : errors) {
        ScriptHarness::Tokens t(c.call);
        fred v{};
        SInt32 used;
        EXPECT_EQ(funoffs(nullptr, t.atoms(), t.text(), h.vars(), &used, &v), c.status) << c.call;
    }
}

// Matches are zero-based byte ranges with an exclusive end. Mode 0 widens a match at a word's
// start to the whole word, so "ca" in "the cat sat" gives 4 to 7, while tkchars in "concat" gives
// just 3 to 5.
TEST_F(TextSearch, FindMatcherModes) {
    const struct {
        const char* text;
        const char* pattern;
        SInt16 mode;
        SInt16 found;
        SInt32 begin, end;
    } cases[] = {
        {"the cat sat", "ca", 0, 1, 4, 7},        // start of a word: the whole word
        {"concat", "ca", 0, 0, 0, 0},             // inside a word
        {"concat", "ca", tkchars, 1, 3, 5},       // anywhere
        {"concat", "CA", tkstringword, 1, 3, 5},  // ignoring case
        {"cats cat", "cat", tkword, 1, 5, 8},     // whole words only
        {"cats cat", "cat", tkwhole, 1, 5, 8},
        {"cats", "cat", tkword, 0, 0, 0},
        {"ab", "abc", tkchars, 0, 0, 0},
        {"abc", "b", 11001, 0, 0, 0},              // no such mode
    };
    for (const auto& c : cases) {
        // The range lives in the interpreter's shared state; without this reset a case could pass
        // on the range of the one before.
        interp().chunk.tempbeg = interp().chunk.tempend = 0;
        std::string text = c.text, pattern = c.pattern;
        EXPECT_EQ(stringinstring(bytes(text), size(text), bytes(pattern), size(pattern), c.mode), c.found)
            << c.text << " / " << c.pattern << " / " << c.mode;
        // Rows that find nothing have zeros only as fillers; their range is not compared.
        if (c.found) {
            EXPECT_EQ(interp().chunk.tempbeg, c.begin) << c.text << " / " << c.pattern;
            EXPECT_EQ(interp().chunk.tempend, c.end) << c.text << " / " << c.pattern;
        }
    }
}

TEST_F(TextSearch, KeyMessagesInSingleByteText) {
    char out[64];
    keystrokestr(out, 'a');
    EXPECT_STREQ(out, "keyStroke \"a\"");
    keyinfieldstr(out, 'b');
    EXPECT_STREQ(out, "keyInField \"b\"");
    // A quote mark cannot stand inside a quoted literal, so the message uses the word quote.
    keystrokestr(out, '"');
    EXPECT_STREQ(out, "keyStroke quote");
    keystrokestr(out, 0x82); // no lead bytes in single-byte text
    EXPECT_STREQ(out, "keyStroke \"\x82\"");
}

TEST_F(TextSearch, ACaretAtTheStartIsCharOneToZero) {
    char out[64];
    selectedchunkstr(out);
    EXPECT_STREQ(out, "char 1 to 0 of ");
}

// "\x82\xA0" and "\x82\xA2" are two-byte characters.
TEST_F(DoubleByte, LengthsAndCharactersCountPairsOnce) {
    // Six bytes, four characters. The literal is split after \xA0 because the "b" would otherwise
    // be read as another hex digit.
    std::string text = "a\x82\xA0" "b\x82\xA2";
    fred v{};
    EXPECT_EQ(charstonewfred(text.data(), 6, &v), 0);
    readlength(&v);
    EXPECT_EQ(v.integer, 4);
    EXPECT_EQ(countchar(&v, 0, 0, tkchar), 0);
    disposfred(&v);

    h.set("x", text);
    EXPECT_EQ(h.eval("char 2 of x"), "\x82\xA0");
    EXPECT_EQ(h.eval("char 3 to 4 of x"), "b\x82\xA2");
    EXPECT_EQ(h.eval("char 5 of x"), "");
    fred x{};
    EXPECT_EQ(charstonewfred(text.data(), 6, &x), 0);
    // The range is given in bytes, the answer in characters.
    EXPECT_EQ(countchar(&x, 0, 6, tkchar), 4);
    disposfred(&x);

    Handle hand = NewHandle(0);
    EXPECT_EQ(PtrToXHand(text.data(), hand, 6), noErr);
    EXPECT_EQ(getglyphcount(hand), 4);
    // Byte offsets go in and character offsets come back in the same variables: the 3 bytes before
    // "b" are "a" and one pair, hence 2.
    SInt32 start = 3, end = 6;
    adjustclickchunk(&start, &end, hand);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    DisposeHandle(hand);
}

TEST_F(DoubleByte, SearchesReportCharacterPositions) {
    std::string text = "\x82\xA0\x82\xA2xy";
    std::string pattern = "XY";
    // The match starts at byte offset 4, after two pairs, and is therefore character 3.
    EXPECT_EQ(stringoff(bytes(text), size(text), bytes(pattern), size(pattern)), 3);
    // A trail byte equal to the pattern's first byte is no match.
    std::string tricky = "\x82\x78y";
    std::string x = "xy";
    // 0x78 is "x", so comparing byte by byte would find "xy" at the second byte.
    EXPECT_EQ(stringoff(bytes(tricky), size(tricky), bytes(x), size(x)), 0);
    h.set("t", text);
    EXPECT_EQ(h.eval("offset(\"x\", t)"), "3");
}

TEST_F(DoubleByte, TwoByteDelimiters) {
    // The lead byte is the high half of the delimiter and the trail byte the low half.
    mainglobals.itemdel = 0x8143; // a two-byte comma
    h.set("x", "a\x81\x43" "b\x81\x43" "c");
    EXPECT_EQ(h.eval("item 2 of x"), "b");
    fred v{};
    std::string s = "a\x81\x43" "b\x81\x43";
    EXPECT_EQ(charstonewfred(s.data(), static_cast<UInt32>(s.size()), &v), 0);
    // The delimiter at the end opens no third item.
    EXPECT_EQ(countchar(&v, 0, size(s), tkitem), 2);
    disposfred(&v);
    // The delimiters are global and would otherwise stay changed for later tests.
    mainglobals.itemdel = ',';

    mainglobals.worddel = 0x8140; // a two-byte space
    // Two delimiters in a row part the words once, so word 2 is "cd" and not empty.
    h.set("w", "ab\x81\x40\x81\x40" "cd");
    EXPECT_EQ(h.eval("word 2 of w"), "cd");
    mainglobals.worddel = ' ';
}

TEST_F(DoubleByte, KeyMessagesHoldTheLeadByte) {
    char out[64];
    // The order of calls matters: a lead byte alone yields an empty message and is held until the
    // next call supplies the rest.
    keystrokestr(out, 0x82);
    EXPECT_STREQ(out, "");
    keystrokestr(out, 0xA0);
    EXPECT_STREQ(out, "keyStroke \"\x82\xA0\"");
    keyinfieldstr(out, 0x82);
    EXPECT_STREQ(out, "");
    keyinfieldstr(out, 0x20); // not a trail byte: the lead byte is dropped
    EXPECT_STREQ(out, "keyInField \" \"");
}

// A component n from 1 to 255 becomes n * 256 - 1, and 0 stays 0: 128 gives 32767 and 10 gives
// 2559. 256 is refused, as are too few or too many components.
TEST_F(TextSearch, GetRGBColor) {
    const struct {
        const char* words;
        SInt16 status;
        RGBColor color;
    } cases[] = {
        {"255, 0, 128", 0, {65279, 0, 32767}},
        {"1, 0, 0", 0, {255, 0, 0}},
        {"c", 0, {2559, 5119, 7679}},
        {"256, 0, 0", 209, {}},
        {"1, 2", 2, {}},
        {"1, 2, 3, 4", 2, {}},
        {"1, 2, 3 and fillPat 4", 0, {255, 511, 767}},
        {"c and 9", 0, {2559, 5119, 7679}},
    };
    h.set("c", "10,20,30");
    for (const auto& c : cases) {
        ScriptHarness::Tokens t(c.words);
        SInt32 used = 0;
        RGBColor color{};
        EXPECT_EQ(getRGBColor(nullptr, t.atoms(), t.text(), h.vars(), &used, &color), c.status) << c.words;
        if (c.status == 0) {
            EXPECT_EQ(color, c.color) << c.words;
            // The colour stops before a following "and".
            const std::string w = c.words;
            const std::size_t a = w.find(" and ");
            if (a != std::string::npos) {
                // The count of used atoms doubles as the index of the next unread one.
                EXPECT_EQ(t.atoms()[used].token, tkand) << c.words;
            }
        }
    }
}

// A literal word and a variable holding that word must give the same token and use one atom; text
// that is no known word gives tkunknown.
TEST_F(TextSearch, GetokenTakesWordsAndEvaluatesOthers) {
    constexpr SInt16 tkbold = 11023;
    h.set("s", "bold");
    for (const char* words : {"bold", "s"}) {
        ScriptHarness::Tokens t(words);
        SInt32 used = 0;
        EXPECT_EQ(getoken(nullptr, t.atoms(), t.text(), h.vars(), &used), tkbold) << words;
        EXPECT_EQ(used, 1);
    }
    ScriptHarness::Tokens t("\"nosuchword\"");
    SInt32 used = 0;
    EXPECT_EQ(getoken(nullptr, t.atoms(), t.text(), h.vars(), &used), tkunknown);
}

} // namespace
