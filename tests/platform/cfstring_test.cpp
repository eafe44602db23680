/*
 * Checks how CFString turns bytes in several encodings into UTF-16 units and back, and what it
 * does with bytes or characters that have no counterpart. The helpers make and bytesof are the two
 * halves of most round trips: one builds a string from bytes, the other writes it out again and
 * marks the result if conversion stopped early. The later tests cover buffer sizes, mutable
 * strings, retain counts and CFData.
 */
#include "platform/cfstring.h"
#include "platform/textutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts twice: the first pass has no buffer and only measures, the second fills a string of
// that size. With a loss byte of 0, conversion ends at the first character the encoding lacks. The
// count of converted units then falls short of the length, and "<stopped>" is appended.
std::string bytesof(CFStringRef s, CFStringEncoding encoding, UInt8 loss = 0) {
    CFIndex used = 0;
    CFIndex length = CFStringGetLength(s);
    CFStringGetBytes(s, CFRangeMake(0, length), encoding, loss, false, nullptr, 0, &used);
    std::string out(static_cast<size_t>(used), '\0');
    CFIndex converted = CFStringGetBytes(s, CFRangeMake(0, length), encoding, loss, false,
                                         reinterpret_cast<UInt8*>(out.data()), used, &used);
    out.resize(static_cast<size_t>(used));
    if (converted != length) out += "<stopped>";
    return out;
}

// Passes the size explicitly, so zero bytes inside the input are kept. The result is null for
// bytes the encoding does not allow; otherwise the caller releases it.
CFStringRef make(const std::string& bytes, CFStringEncoding encoding) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                   static_cast<CFIndex>(bytes.size()), encoding, false);
}

TEST(CFString, MacRomanRoundTripsEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    CFStringRef s = make(all, kCFStringEncodingMacRoman);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 256);
    EXPECT_EQ(bytesof(s, kCFStringEncodingMacRoman), all);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0x8E), 0x00E9);  // e acute
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0xDB), 0x20AC);  // euro
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0xF0), 0xE01E);  // logo, as iconv has it
    CFRelease(s);
    for (int c = 0; c < 256; ++c) {
        UInt8 byte = 0;
        EXPECT_TRUE(UnicodeToMacRoman(MacRomanToUnicode(static_cast<UInt8>(c)), &byte));
        EXPECT_EQ(byte, c);
    }
    UInt8 byte;
    // Greek alpha has no place in MacRoman, so the lookup must report failure.
    EXPECT_FALSE(UnicodeToMacRoman(0x03B1, &byte));
}

TEST(CFString, Utf8AndUtf16) {
    // e acute, the euro sign and a character outside the basic plane
    std::string utf8 = "e\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    CFStringRef s = make(utf8, kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFStringGetLength(s), 5);  // the last one takes two units
    EXPECT_EQ(bytesof(s, kCFStringEncodingUTF8), utf8);
    // The last character, U+1F600, becomes a surrogate pair: less 0x10000 it is 0xF600, whose
    // upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
    EXPECT_EQ(bytesof(s, kCFStringEncodingUTF16BE),
              std::string("\0e\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10));
    EXPECT_EQ(bytesof(s, kCFStringEncodingMacRoman), "e\x8E\xDB<stopped>");
    // The loss byte stands in for each UTF-16 unit, so the pair yields two question marks. In
    // ASCII the accented letter and the euro sign add one each, making four.
    EXPECT_EQ(bytesof(s, kCFStringEncodingMacRoman, '?'), "e\x8E\xDB??");
    EXPECT_EQ(bytesof(s, kCFStringEncodingASCII, '?'), "e????");

    CFDataRef external = CFStringCreateExternalRepresentation(nullptr, s, kCFStringEncodingUTF16, 0);
    ASSERT_NE(external, nullptr);
    // The last argument marks the bytes as an external representation. A byte order mark in front
    // must not turn into a character, or the strings would differ.
    CFStringRef back = CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(external),
                                               CFDataGetLength(external), kCFStringEncodingUTF16, true);
    EXPECT_TRUE(CFEqual(s, back));
    EXPECT_EQ(CFStringCompare(s, back, 0), kCFCompareEqualTo);
    CFRelease(back);
    CFRelease(external);
    CFRelease(s);

    // FE FF announces big-endian order, so 00 41 reads as A. The mark is consumed here even though
    // make passes false for that argument.
    CFStringRef be = make(std::string("\xFE\xFF\0A", 4), kCFStringEncodingUTF16);
    ASSERT_NE(be, nullptr);
    EXPECT_EQ(CFStringGetLength(be), 1);
    EXPECT_EQ(CFStringGetCharacterAtIndex(be, 0), 'A');
    CFRelease(be);
}

TEST(CFString, InvalidBytesGiveNoString) {
    // In order: a lead byte with nothing after it, an overlong zero, an encoded surrogate, a value
    // above U+10FFFF, a lone continuation byte, and a byte UTF-8 never uses.
    const char* bad[] = {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"};
    for (const char* b : bad) EXPECT_EQ(make(b, kCFStringEncodingUTF8), nullptr) << b;
    EXPECT_EQ(make("\x80", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(make("abc", kCFStringEncodingUTF16), nullptr);  // odd byte count
    EXPECT_EQ(make("abc", 0x12345), nullptr);
}

TEST(CFString, CStringsAndSizes) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
    char buffer[5];
    EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "caf\x8E");
    // Four MacRoman bytes and the terminator need 5, so a buffer of 4 is refused.
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingMacRoman));
    EXPECT_FALSE(CFStringGetCString(s, buffer, 5, kCFStringEncodingASCII));
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingMacRoman), 4);
    // Three bytes per UTF-16 unit are enough, as a four-byte character already counts as two
    // units.
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8), 12);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF16), 8);
    CFRelease(s);
}

TEST(CFString, MutableStringsAndRetainCounts) {
    CFMutableStringRef m = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(m, "ab", kCFStringEncodingASCII);
    // Source and destination are the same object, so the append must not be upset by its source
    // growing: "ab" becomes "abab".
    CFStringAppend(m, m);
    const UniChar chars[] = {'!', '?'};
    CFStringAppendCharacters(m, chars, 2);
    EXPECT_EQ(bytesof(m, kCFStringEncodingASCII), "abab!?");
    UniChar out[2] = {};
    CFStringGetCharacters(m, CFRangeMake(4, 2), out);
    EXPECT_EQ(out[0], '!');

    // The limit of 3 cuts the six characters of "abab!?" short.
    CFMutableStringRef limited = CFStringCreateMutableCopy(nullptr, 3, m);
    EXPECT_EQ(CFStringGetLength(limited), 3);

    EXPECT_EQ(CFGetRetainCount(m), 1);
    CFRetain(m);
    EXPECT_EQ(CFGetRetainCount(m), 2);
    CFRelease(m);
    CFRelease(m);
    CFRelease(limited);
    // Releasing null must do nothing.
    CFRelease(nullptr);

    const UInt8 raw[] = {1, 2, 3};
    CFDataRef d = CFDataCreate(nullptr, raw, 3);
    EXPECT_EQ(CFDataGetLength(d), 3);
    EXPECT_EQ(CFDataGetBytePtr(d)[2], 3);
    CFMutableDataRef md = CFDataCreateMutable(nullptr, 0);
    CFDataAppendBytes(md, raw, 3);
    // Equality goes by content, across the fixed and mutable kinds.
    EXPECT_TRUE(CFEqual(d, md));
    CFRelease(d);
    CFRelease(md);
}

} // namespace
