/*
 * Tests three groups of code: typed values (freds) stored as preferences and read back, result
 * codes with the texts they leave, and converters for tool names, colour modes, strings and
 * rectangles. One fixture keeps the preference key and the value last read. The other swaps the
 * global result handle for its own and restores it afterwards. Converter tests need no fixture,
 * and the colour test sets up and gives back its own token table.
 */
#include "script/prefvalues.h"

#include "foundation/atom.h"
#include "foundation/texthand.h"
#include "platform/cfprefs.h"
#include "platform/memory.h"
#include "script/keywords.h"
#include "state/mainglobals.h"
#include "tests/foundation/testtext.h"
#include "tests/support/configfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testtext::make;
using testtext::PStr;
using testtext::text;

// Valid only for text values: whatever is not fredstring is read through f->text, so check the
// format before passing a number.
std::string fredtext(fred* f) {
    if (f->format == fredstring) return testtext::str(f->str);
    return text(f->text);
}

// Every test gets its own configuration folder.
class FredPreferences : public ::testing::Test {
protected:
    void SetUp() override { key = CFStringCreateWithCString(nullptr, "value", kCFStringEncodingUTF8); }
    void TearDown() override {
        disposfred(&out);
        CFRelease(key);
    }

    // Stores the fred, forgets the cache, and reads the value back into out.
    void roundtrip(fred* in, UInt16 asdata) {
        EXPECT_NE(CFPreferencesSetAppFredValue(key, in, app, asdata), 0);
        prefs::resetfortesting();
        EXPECT_EQ(CFPreferencesGetAppFredValue(key, app, &out), 0);
    }

    testsupport::ConfigFolder config;
    CFStringRef key = nullptr;
    CFStringRef app = kCFPreferencesCurrentApplication;
    fred out{};
};

TEST_F(FredPreferences, TypedValuesComeBackInTheirFormats) {
    fred in{};
    stringtonewfred(PStr("short text"), &in);
    roundtrip(&in, 0);
    EXPECT_EQ(out.kind, fredowned);
    EXPECT_EQ(out.format, fredhand);  // strings always come back in a handle
    EXPECT_EQ(fredtext(&out), "short text");
    disposfred(&in);

    longtonewfred(-7, &in);
    roundtrip(&in, 0);
    EXPECT_EQ(out.format, fredlong);
    EXPECT_EQ(out.integer, -7);

    doubletonewfred(2.5, &in);
    roundtrip(&in, 0);
    EXPECT_EQ(out.format, freddouble);
    EXPECT_EQ(out.dbl, 2.5);

    fooltonewfred(1, &in);
    roundtrip(&in, 0);
    EXPECT_EQ(out.format, fredbool);
    EXPECT_EQ(out.integer, 1);

    EXPECT_EQ(handtonewfred(HandleGuard(make(std::string(300, 'x'))).get(), &in), 0);
    roundtrip(&in, 0);
    EXPECT_EQ(fredtext(&out), std::string(300, 'x'));
    disposfred(&in);
}

TEST_F(FredPreferences, AsDataNumbersAreStoredAsTheirText) {
    fred in{};
    longtonewfred(7, &in);
    roundtrip(&in, 1);
    EXPECT_EQ(in.format, fredhand);  // the caller's value became text
    EXPECT_EQ(out.format, fredhand);
    EXPECT_EQ(fredtext(&out), "7");
    // A plain string also comes back as fredhand, so only a look into the store shows that the
    // number was kept as data.
    auto stored = prefs::get(kVelmoraPreferencesDomain, "value");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->kind, prefs::Value::data);
    disposfred(&in);

    booltonewfred(0, &in);
    roundtrip(&in, 1);
    EXPECT_EQ(fredtext(&out), "false");
    disposfred(&in);
}

TEST_F(FredPreferences, OtherStoredValuesAndMissingKeys) {
    EXPECT_EQ(CFPreferencesSetAppFredValue(key, nullptr, app, 0), 1);
    EXPECT_EQ(CFPreferencesGetAppFredValue(key, app, nullptr), 1);

    // A missing key is no error: the read answers 0 and marks out released, in place of the 5 put
    // here first.
    longtonewfred(5, &out);
    EXPECT_EQ(CFPreferencesGetAppFredValue(key, app, &out), 0);  // no such key
    EXPECT_EQ(out.kind, fredreleased);

    // A string with a character Mac Roman lacks.
    prefs::set(kVelmoraPreferencesDomain, "value", prefs::Value{prefs::Value::string, 0, 0, "a\xC5\x82z"});
    // C5 82 is one character in UTF-8, so its two bytes become a single question mark.
    EXPECT_EQ(CFPreferencesGetAppFredValue(key, app, &out), 0);
    EXPECT_EQ(fredtext(&out), "a?z");

    // A fred of no storable format removes the key.
    fred odd{};
    odd.kind = fredowned;
    odd.format = 42;
    EXPECT_NE(CFPreferencesSetAppFredValue(key, &odd, app, 0), 0);
    EXPECT_FALSE(prefs::get(kVelmoraPreferencesDomain, "value").has_value());
}

// Result texts go into a result handle of the test's own.
class ResultTexts : public ::testing::Test {
protected:
    void SetUp() override {
        saved = mainglobals.result;
        result.reset(NewHandle(0));
        mainglobals.result = result.get();
    }
    // Runs before the guard member is destroyed, so the global stops pointing at the test's handle
    // while that handle still exists.
    void TearDown() override { mainglobals.result = saved; }
    Handle saved;
    HandleGuard result;
};

TEST_F(ResultTexts, UnsupportedSystemErrorsBecomeSuccess) {
    EXPECT_EQ(maskBadOSVersionErr(-30873), 0);
    EXPECT_EQ(text(result.get()), testtext::str(resultstr(82)));
    // Without this, the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(text(result.get()).empty());
    SetHandleSize(result.get(), 0);
    EXPECT_EQ(maskBadOSVersionErr(124), 0);
    EXPECT_EQ(maskBadOSVersionErr(-43), -43);
    EXPECT_EQ(maskBadOSVersionErr(0), 0);
}

TEST_F(ResultTexts, FileSystemErrorTextCarriesTheNumber) {
    EXPECT_EQ(resultfilesystemerr(-43), 0);
    EXPECT_EQ(text(result.get()),
              formatwithnumber(testtext::str(resultstr(110)), -43));
    EXPECT_NE(text(result.get()).find("-43"), std::string::npos);
    // With no handle to write to, the call answers 1; TearDown puts the saved handle back.
    mainglobals.result = Handle();
    EXPECT_EQ(resultfilesystemerr(-43), 1);
}

TEST(ResultFormats, OnlyTheFirstIntegerConversionIsFilled) {
    // %% shrinks to one percent sign and does not count as a conversion, so "%%d %i" fills the %i.
    // Width 5 pads the three characters of -43 with two spaces, on the right when the minus flag
    // is given.
    const std::pair<const char*, const char*> cases[] = {
        {"error %d.", "error -43."},
        {"%ld and %d", "-43 and %d"},
        {"%%d %i", "%d -43"},
        {"%s %n %x %d", "%s %n %x -43"},  // other conversions stay text
        {"[%5d]", "[  -43]"},
        {"[%-5d]", "[-43  ]"},
        {"100%", "100%"},
        {"%", "%"},
        {"no number", "no number"},
    };
    for (auto [format, expected] : cases) EXPECT_EQ(formatwithnumber(format, -43), expected) << format;
}

TEST(Converters, ToolNames) {
    const std::pair<SInt16, const char*> cases[] = {
        {100, "browse tool"}, {208, "draw curve tool"}, {310, "regular polygon tool"},
        {430, "button segmented tool"}, {503, "field scrollingList tool"}, {606, "paint tool"},
        {409, ""}, {424, ""}, {0, ""}, {-1, ""},
    };
    for (auto [tool, name] : cases) {
        // Starts non-empty so that the rows expecting "" prove the converter clears the string for
        // numbers without a tool.
        PStr s("previous");
        lowtooltotext(tool, s);
        EXPECT_EQ(s.str(), name) << tool;
    }
}

TEST(Converters, ColourModes) {
    ASSERT_EQ(hashtokens(), 0);
    // Number words are counts of colours and the result is bits per pixel: 256 gives 8, 16 gives
    // 4, and "8" itself is refused. A depth of -1 marks words that must fail with 2.
    const std::pair<const char*, SInt32> cases[] = {
        {"bw", 1}, {"BW", 1}, {"thousands", 16}, {"millions", 32}, {" 256 ", 8},
        {"4", 2}, {"16", 4}, {"8", -1}, {"256x", -1}, {"", -1}, {" bw", -1},
    };
    for (auto [word, depth] : cases) {
        UInt16 got = 999;
        SInt16 err = stringtomode(PStr(word), &got);
        if (depth < 0) {
            EXPECT_EQ(err, 2) << word;
        } else {
            EXPECT_EQ(err, 0) << word;
            EXPECT_EQ(got, depth) << word;
        }
    }
    DisposeHandle(mainglobals.tokenhash);
    mainglobals.tokenhash = Handle();

    // An unknown depth leaves the string as it was, unlike lowtooltotext, which empties it.
    PStr s("kept");
    modetostring(3, s);
    EXPECT_EQ(s.str(), "kept");
    modetostring(8, s);
    EXPECT_EQ(s.str(), "256");
    modetostring(1, s);
    EXPECT_EQ(s.str(), "bw");
}

TEST(Converters, StringsAndNames) {
    const UInt8 script[] = "put hello into x";
    // The literal is split because c and a are hex digits and would join the \x05 escape.
    UInt8 cached[] = "\x05" "cache";
    atom a{};
    a.offset = 4;
    a.length = 5;
    PStr s;
    atomtostring(&a, script, s);
    EXPECT_EQ(s.str(), "hello");
    // A string attached to the atom wins over its offset and length, which still point at hello.
    a.string = cached;
    atomtostring(&a, script, s);
    EXPECT_EQ(s.str(), "cache");

    HFSUniStr255 name{};
    const UniChar cafe[] = {'c', 'a', 'f', 0xE9};
    name.length = 4;
    std::copy(cafe, cafe + 4, name.unicode);
    EXPECT_TRUE(hfsunistr255tostring(&name, s));
    EXPECT_EQ(s.str(), "caf\x8E");
    name.unicode[1] = 0x0142;  // not in Mac Roman
    // Fails and empties s, where the preference read above substitutes a question mark.
    EXPECT_FALSE(hfsunistr255tostring(&name, s));
    EXPECT_EQ(s.str(), "");

    CFStringRef made = nullptr;
    CFStringRef back = stringtocfstring(PStr("caf\x8E"), &made);
    EXPECT_EQ(back, made);
    char utf8[16];
    ASSERT_TRUE(CFStringGetCString(made, utf8, sizeof utf8, kCFStringEncodingUTF8));
    EXPECT_STREQ(utf8, "caf\xC3\xA9");
    CFRelease(made);
}

TEST(Converters, RectanglesAndQuadrilaterals) {
    const Rect r = {0, -3, 4, 0};
    SInt16 width, height, ch, cv;
    getrectinfo(&r, &width, &height, &ch, &cv);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    // The middle of -3 and 0 is -1.5, which plain integer division would turn into -1.
    EXPECT_EQ(ch, -2);  // rounded toward minus infinity
    EXPECT_EQ(cv, 2);

    // Point lists v before h, as Rect lists top before left: v runs from 2 to 10 and h from 1 to
    // 9.
    const Point quad[4] = {{10, 5}, {2, 7}, {4, 1}, {8, 9}};
    Rect bounds;
    getquadbounds(quad, &bounds);
    EXPECT_EQ(bounds, (Rect{2, 1, 10, 9}));

    FixedPoint source[4], destination[4];
    const Rect frame = {10, 20, 30, 40};
    initquads(&frame, quad, source, destination);
    // Corners go clockwise from the top left, as 16.16 fixed numbers with x first, so left 20 and
    // top 10 become {20 << 16, 10 << 16}.
    const FixedPoint corners[4] = {{20 << 16, 10 << 16}, {40 << 16, 10 << 16}, {40 << 16, 30 << 16},
                                   {20 << 16, 30 << 16}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(source[i].x, corners[i].x) << i;
        EXPECT_EQ(source[i].y, corners[i].y) << i;
        EXPECT_EQ(destination[i].x, Fixed(quad[i].h) << 16) << i;
        EXPECT_EQ(destination[i].y, Fixed(quad[i].v) << 16) << i;
    }
}

} // namespace
