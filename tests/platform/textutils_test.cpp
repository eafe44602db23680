/*
 * Checks Mac Roman text conversion, case and accent mapping, string comparison, dates counted in
 * seconds from 1904, and the choice of a locale name from the environment. Most tests run a table
 * of cases through one or two functions and name the failing case in the message. The conversion
 * of all 256 byte values is compared with the output of the host's iconv command, so that test
 * needs iconv to be installed. The clock and the environment variables are shared by the whole
 * process, so the tests that change them put them back before they end.
 */
#include "platform/textutils.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Byte c stands at index c, so a position in the converted text leads back to its byte. The zero
// byte is included, which is why the length must come from the string and not from a terminator.
std::string allbytes() {
    std::string s;
    for (int c = 0; c < 256; ++c) s.push_back(char(c));
    return s;
}

// The first byte holds the length and the characters follow without a terminator, so the result is
// built from the count.
std::string pascal(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Builds a length-prefixed string from a literal. The text must be at most 255 bytes, as the
// length byte and the array hold no more. A temporary P lasts until the end of the full
// expression, long enough for the call that is given its s.
struct P {
    Str255 s;
    explicit P(std::string_view text) {
        s[0] = UInt8(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
};

TEST(MacRoman, EveryByteConvertsAsTheHostConverterDoes) {
    testsupport::TempDir dir;
    std::string bytes = allbytes();
    testsupport::writefile(dir / "bytes", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    // UTF-16BE with the byte order named has no leading mark, and each of these characters takes
    // two bytes, so byte c is found at 2 * c.
    std::string utf16be =
        testsupport::runcommand("iconv -f MACINTOSH -t UTF-16BE " + (dir / "bytes").string());
    // Fatal, because the loop below indexes up to 511 and a failed command would leave less text.
    ASSERT_EQ(utf16be.size(), 512u);
    for (int c = 0; c < 256; ++c) {
        // The casts to UInt8 prevent sign extension: for 0x8E the pair 00 E9 must give 0x00E9, not
        // 0xFFE9.
        char16_t want = char16_t((UInt8(utf16be[2 * c]) << 8) | UInt8(utf16be[2 * c + 1]));
        EXPECT_EQ(MacRomanToUnicode(UInt8(c)), want) << "byte " << c;
    }
    std::string utf8 =
        testsupport::runcommand("iconv -f MACINTOSH -t UTF-8 " + (dir / "bytes").string());
    std::string ours = MacRomanToUtf8(bytes);
    EXPECT_EQ(ours, utf8);
    // And every byte comes back unchanged, through UTF-8 and UTF-16.
    std::string back;
    ASSERT_TRUE(Utf8ToMacRoman(ours, back));
    EXPECT_EQ(back, bytes);
    // back still holds the first result, so the comparison also shows that the output is replaced
    // and not appended to.
    ASSERT_TRUE(Utf16ToMacRoman(MacRomanToUtf16(bytes), back));
    EXPECT_EQ(back, bytes);
}

TEST(MacRoman, TextOutsideMacRomanIsReportedOrSubstituted) {
    struct Case {
        const char* name;
        // One literal is split after \xA5 because the "b" that follows is a hex digit and would be
        // read as part of the escape.
        std::string utf8;
        const char* substituted;
    } cases[] = {
        {"CJK",
         "a\xE6\x97\xA5"
         "b",
         "a?b"},
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"lone continuation byte", "a\x80", "a?"},
        {"overlong slash", "\xC0\xAF", "?"},
        {"truncated sequence", "\xE2\x82", "?"},
        {"encoded surrogate", "\xED\xA0\x80", "?"},
        {"combining mark without composition", "x\xCC\x81", "x?"},
    };
    // Without a substitute the conversion fails; with one it succeeds. A bad sequence becomes one
    // '?' however many bytes it has: the three bytes of the encoded surrogate give a single one.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_FALSE(Utf8ToMacRoman(c.utf8, out)) << c.name;
        ASSERT_TRUE(Utf8ToMacRoman(c.utf8, out, '?')) << c.name;
        EXPECT_EQ(out, c.substituted) << c.name;
    }
    std::string out;
    EXPECT_FALSE(Utf16ToMacRoman(u"\xD800x", out)); // lone high surrogate
    EXPECT_FALSE(Utf16ToMacRoman(u"\U0001F600", out));
    // The emoji is two UTF-16 units, a surrogate pair, but counts as one character and gives one
    // '?'.
    ASSERT_TRUE(Utf16ToMacRoman(u"\U0001F600", out, '?'));
    EXPECT_EQ(out, "?");
}

TEST(MacRoman, DecomposedLettersAndOtherFormsAreAccepted) {
    struct Case {
        std::string utf8;
        std::string macroman;
    } cases[] = {
        {"e\xCC\x81t\xC3\xA9", "\x8Et\x8E"}, // e + combining acute, and precomposed
        {"A\xCC\x8A", "\x81"},               // A + ring above
        {"\xE2\x88\x86", "\xC6"},            // increment sign
        {"\xEF\xA3\xBF", "\xF0"},            // private-use form of 0xF0
        {"\xE2\x84\xA6", "\xBD"},            // ohm sign
        {"\xC3\xBF\xC5\xB8", "\xD8\xD9"},    // y and Y with diaeresis
    };
    for (const Case& c : cases) {
        std::string out;
        // No substitute is passed, so success means that each character really had a Mac Roman
        // byte. An e with a combining acute joins into the single byte 0x8E, the same as the
        // precomposed letter.
        ASSERT_TRUE(Utf8ToMacRoman(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.macroman) << c.utf8;
    }
}

TEST(MacRomanCase, UpperLowerAndStripMapAccentedLetters) {
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
        // Stripping keeps the case and leaves the ae and oe ligatures alone, while o-slash becomes
        // a plain o.
        std::string stripped;
    } cases[] = {
        {"abcXYZ 09!", "ABCXYZ 09!", "abcxyz 09!", "abcXYZ 09!"},
        // a-umlaut, e-acute, n-tilde, o-slash, ae, oe, y-diaeresis
        {"\x8A\x8E\x96\xBF\xBE\xCF\xD8", "\x80\x83\x84\xAF\xAE\xCE\xD9",
         "\x8A\x8E\x96\xBF\xBE\xCF\xD8", "aeno\xBE\xCFy"},
        // capitals A-grave, E-circumflex, U-grave, O-slash
        {"\xCB\xE6\xF4\xAF", "\xCB\xE6\xF4\xAF", "\x88\x90\x9D\xBF", "AEUO"},
        // sharp s, dotless i, pi and the division sign have no other case
        {"\xA7\xF5\xB9\xD6", "\xA7\xF5\xB9\xD6", "\xA7\xF5\xB9\xD6", "\xA7\xF5\xB9\xD6"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        UppercaseText(s.data(), SInt16(s.size()));
        EXPECT_EQ(s, c.upper) << c.text;
        // The functions change the text in place, so each one starts again from the original.
        s = c.text;
        LowercaseText(s.data(), SInt16(s.size()));
        EXPECT_EQ(s, c.lower) << c.text;
        s = c.text;
        StripDiacritics(s.data(), SInt16(s.size()));
        EXPECT_EQ(s, c.stripped) << c.text;
    }
    // Upper and lower case are inverse wherever a letter has both cases.
    const UInt8* up = MacRomanUpperTable();
    const UInt8* low = MacRomanLowerTable();
    // A character without another case maps to itself and is skipped. For the rest, a round trip
    // must return to the start, as 0x8A to 0x80 and back, so no two letters may share a
    // counterpart.
    for (int c = 0; c < 256; ++c) {
        if (up[c] != c) {
            EXPECT_EQ(low[up[c]], c) << c;
        }
        if (low[c] != c) {
            EXPECT_EQ(up[low[c]], c) << c;
        }
    }
    std::string s = "\x8A\x8E";
    UppercaseStripDiacritics(s.data(), 2);
    EXPECT_EQ(s, "AE");
}

TEST(TextComparison, CompareStringOrdersByLetterThenAccentThenCase) {
    struct Case {
        const char* a;
        const char* b;
        // Exactly -1, 0 or 1, since the reversed comparison is checked against the negated value.
        int result;
    } cases[] = {
        {"apple", "apple", 0},
        {"apple", "Banana", -1}, // case does not decide before the letters do
        {"\x8E"
         "clair",
         "ecluse", -1},                 // e-acute sorts as e
        {"resume", "r\x8Esum\x8E", -1}, // the plain letter first when all else is equal
        {"Abc", "abc", -1},             // upper case first when only case differs
        {"abc", "abcd", -1},
        {"", "", 0},
        {"b", "A", 1},
    };
    // Accents and case count only when the letters are all equal: "apple" comes before "Banana"
    // although 'B' is the smaller byte.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareString(P(c.a).s, P(c.b).s), c.result) << c.a << " / " << c.b;
        EXPECT_EQ(CompareString(P(c.b).s, P(c.a).s), -c.result) << c.b << " / " << c.a;
    }
}

TEST(TextComparison, IdenticalAndRelStringHonourTheirFlags) {
    EXPECT_EQ(IdenticalText("abc", "abc", 3, 3), 0);
    EXPECT_EQ(IdenticalText("abc", "ABC", 3, 3), 1);
    EXPECT_EQ(IdenticalText("abc", "abcd", 3, 4), 1);
    // With both lengths 0 the texts are equal whatever the pointers lead to.
    EXPECT_EQ(IdenticalText("abc", "abd", 0, 0), 0);

    struct Case {
        const char* a;
        const char* b;
        // A false flag makes that difference count for nothing: "caf\x8E" equals "CAFE" with both
        // false, but sorts after it once accents matter.
        bool casesens;
        bool diacsens;
        int result;
    } cases[] = {
        {"Velmora", "velmora", false, true, 0}, {"Velmora", "velmora", true, true, -1},
        {"caf\x8E", "CAFE", false, false, 0},   {"caf\x8E", "CAFE", false, true, 1},
        {"caf\x8E", "cafe", true, false, 0},    {"abc", "ab", false, false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelString(P(c.a).s, P(c.b).s, c.casesens, c.diacsens), c.result)
            << c.a << " " << c.b;
        // Takes the same flags and must be true exactly where RelString gives 0.
        EXPECT_EQ(EqualString(P(c.a).s, P(c.b).s, c.casesens, c.diacsens), c.result == 0);
    }
}

TEST(Dates, SecondsAndCalendarConvertBothWays) {
    struct Case {
        UInt32 secs;
        // The last field is the day of the week, counted from Sunday as 1, so 6 is the Friday on
        // which 1904 began. 0xFFFFFFFF is the last second that 32 bits can hold.
        DateTimeRec date;
    } cases[] = {
        {0, {1904, 1, 1, 0, 0, 0, 6}},
        {3788175845u, {2024, 1, 15, 15, 4, 5, 2}},
        {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},
        {86400u * 59, {1904, 2, 29, 0, 0, 0, 2}}, // 1904 is a leap year
    };
    for (const Case& c : cases) {
        DateTimeRec d{};
        SecondsToDate(c.secs, &d);
        // Comparing raw bytes works because the record is seven 16-bit fields with no padding
        // between them.
        EXPECT_EQ(std::memcmp(&d, &c.date, sizeof d), 0)
            << c.secs << ": " << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":"
            << d.minute << ":" << d.second << " dow " << d.dayOfWeek;
        UInt32 back = 0;
        DateToSeconds(&c.date, &back);
        EXPECT_EQ(back, c.secs);
    }
    // Fields out of range carry into the next larger one.
    DateTimeRec over{2023, 13, 15, 15, 4, 5, 0};
    UInt32 secs = 0;
    // Month 13 of 2023 becomes January 2024. The weekday of 0 has no effect on the seconds.
    DateToSeconds(&over, &secs);
    EXPECT_EQ(secs, 3788175845u);

    // The long form reaches before 1904.
    LongDateTime before = -121046400;
    LongDateRec ld{};
    LongSecondsToDate(&before, &ld);
    EXPECT_EQ(ld.year, 1900);
    EXPECT_EQ(ld.month, 3);
    EXPECT_EQ(ld.day, 1);
    // The value is 1401 days before the start of 1904, or 200 weeks and a day, so Friday goes back
    // to Thursday, which is 5. A remainder taken from a negative day count must be wrapped to get
    // this.
    EXPECT_EQ(ld.dayOfWeek, 5);
    LongDateTime again = 0;
    LongDateToSeconds(&ld, &again);
    EXPECT_EQ(again, before);
}

TEST(Dates, TextsInEachForm) {
    Str255 out;
    UInt32 secs = 3788175845u; // Monday 15 January 2024, 15:04:05
    DateString(secs, shortDate, out);
    EXPECT_EQ(pascal(out), "1/15/24");
    DateString(secs, longDate, out);
    EXPECT_EQ(pascal(out), "Monday, January 15, 2024");
    DateString(secs, abbrevDate, out);
    EXPECT_EQ(pascal(out), "Mon, Jan 15, 2024");
    TimeString(secs, false, out);
    EXPECT_EQ(pascal(out), "3:04 PM");
    TimeString(secs, true, out);
    EXPECT_EQ(pascal(out), "3:04:05 PM");
    // Second 0 is midnight, and hour 0 is written as 12 in the 12-hour form.
    TimeString(0, false, out);
    EXPECT_EQ(pascal(out), "12:00 AM");
}

TEST(Dates, TheClockCanBePinnedAndFollowsTheHostOtherwise) {
    SetDateTimeForTesting(12345);
    UInt32 now = 0;
    GetDateTime(&now);
    EXPECT_EQ(now, 12345u);
    // Setting 0 releases the clock, so 0 itself cannot be pinned. It also keeps the pinned time
    // from reaching later tests.
    SetDateTimeForTesting(0);
    GetDateTime(&now);
    EXPECT_GT(now, 3788175845u); // later than January 2024
    EXPECT_EQ(MacToUnixSeconds(UnixToMacSeconds(1700000000)), 1700000000);
}

TEST(Locale, TheFirstVariableSetNamesItWithoutEncodingOrModifier) {
    // The variables are put back as they were whatever the cases do.
    struct saved {
        const char* name;
        // Empty when the variable was not set, which differs from being set to an empty text.
        std::optional<std::string> value;
    };
    std::vector<saved> all;
    for (const char* name : {"VELMORA_TEST", "LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(name);
        // The value is copied because the pointer from getenv may no longer hold once setenv has
        // run.
        all.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Case {
        const char* test;
        const char* all;
        const char* time;
        const char* lang;
        const char* expected;
    };
    // LC_ALL is looked at first, then the variable asked for, then LANG. "C" or "POSIX" ends the
    // search with the fallback, even if a later variable names a locale, and ".UTF-8" has nothing
    // left once the encoding is cut off.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "fallback"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, nullptr, "fr_FR@euro", "de_DE", "fr_FR"},
        {nullptr, "sv_SE.ISO-8859-1", "fr_FR", "de_DE", "sv_SE"},
        {nullptr, "", "", "nl_NL", "nl_NL"},  // empty ones are passed over
        {nullptr, "C", "fr_FR", "de_DE", "fallback"},
        {nullptr, nullptr, "POSIX", "de_DE", "fallback"},
        {nullptr, nullptr, nullptr, ".UTF-8", "fallback"},
        {"1", "de_DE", nullptr, nullptr, "fallback"},  // test runs keep to the fallback
        {"0", "de_DE", nullptr, nullptr, "de_DE"},
    };
    auto put = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    for (const Case& c : cases) {
        // Each case sets or clears all four variables, so nothing carries over from the case
        // before.
        put("VELMORA_TEST", c.test);
        put("LC_ALL", c.all);
        put("LC_TIME", c.time);
        put("LANG", c.lang);
        // Not fatal, so a failing case still reaches the loop that restores the variables.
        EXPECT_EQ(LocaleFromEnvironment("LC_TIME", "fallback"), c.expected)
            << (c.all ? c.all : "-") << " " << (c.time ? c.time : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (const saved& v : all) put(v.name, v.value ? v.value->c_str() : nullptr);
}

} // namespace
