/*
 * Checks Base64 and URL coding in both directions, through the classic pointer and handle calls as
 * well as the newer ones that take spans and strings. Most tests run a table of plain and coded
 * pairs; one compares our output with the base64 tool, and others use marker bytes to catch writes
 * past the room given. The two URL decoders follow different rules for "+" and for a broken "%"
 * escape, so their tables are not interchangeable.
 */
#include "foundation/base64.h"

#include "platform/memory.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The span only borrows the characters, so the string behind the view must outlive it.
std::span<const UInt8> bytes(std::string_view s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

std::string text(const std::vector<UInt8>& v) { return std::string(v.begin(), v.end()); }

// The test vectors of RFC 4648, both ways, through the classic entry points.
TEST(Base64, StandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : cases) {
        std::size_t n = std::strlen(plain);
        // Filled with a byte that is not NUL, so the terminator EXPECT_STREQ relies on can only
        // come from the encoder. The returned count leaves it out: "foo" gives 4.
        std::vector<char> out(base64encodedsize(n), '\x7f');
        EXPECT_EQ(HTUU_encode(reinterpret_cast<const unsigned char*>(plain), unsigned(n), out.data()),
                  int(std::strlen(coded)));
        EXPECT_STREQ(out.data(), coded);

        // The two spare bytes keep the vector from being empty when the coded text is.
        std::vector<unsigned char> back(std::strlen(coded) + 2);
        int got = HTUU_decode(coded, back.data(), int(back.size()));
        EXPECT_EQ(std::string(back.begin(), back.begin() + got), plain) << coded;
    }
}

TEST(Base64, AgreesWithBase64ToolOnRandomInputs) {
    testsupport::TempDir dir;
    std::mt19937 random(4648);
    // 1, 2 and 3 bytes end in two, one and no padding characters. 58 bytes give 80 characters,
    // past the 76 at which the tool breaks lines unless told -w0. The fixed seed makes the
    // messages the same in every run.
    for (std::size_t length : {1u, 2u, 3u, 58u, 1000u, 4097u}) {
        std::vector<UInt8> message(length);
        for (UInt8& b : message) b = UInt8(random());
        testsupport::writefile(dir / "input", message);
        std::string tool = testsupport::runcommand("base64 -w0 '" + (dir / "input").string() + "'");
        ASSERT_FALSE(tool.empty()) << "base64 did not run";
        EXPECT_EQ(base64encode(message), tool) << "length " << length;
        EXPECT_EQ(base64decode(tool), message) << "length " << length;
    }
}

TEST(Base64, DecodingStopsAtTheFirstByteOutsideTheAlphabet) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v\nYmFy", "foo"},        // only the first line
        {"\t  Zm9vYmFy", "foobar"},   // leading tab and blanks skipped
        {"Zm9v YmFy", "foo"},         // a blank ends the text
        {"Zm8=garbage", "fo"},        // padding ends it
        {"Zm8", "fo"},                // missing padding
        {"", ""},
        {"===", ""},
    };
    for (auto [coded, plain] : cases) EXPECT_EQ(text(base64decode(coded)), plain) << coded;
}

TEST(Base64, SmallOutputIsNeverOverrunAndTheCountIsWhatWasWritten) {
    // "Zm9vYmFy" decodes to six bytes; give room for fewer.
    for (int room = 1; room <= 6; ++room) {
        // Eight marker bytes follow the room. With room 4 the decoder must stop inside the second
        // group of three, after "foob", and leave every marker as it was.
        std::vector<unsigned char> out(room + 8, 0xEE);
        int got = HTUU_decode("Zm9vYmFy", out.data(), room);
        EXPECT_EQ(got, room);
        EXPECT_EQ(std::string(out.begin(), out.begin() + got), std::string("foobar", room));
        for (std::size_t i = room; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "room " << room;
    }
    unsigned char none[1] = {0xEE};
    EXPECT_EQ(HTUU_decode("Zm9v", none, 0), 0);
    EXPECT_EQ(none[0], 0xEE);
}

TEST(URLEncoding, EncodeTable) {
    const std::pair<std::string, const char*> cases[] = {
        {" ", "+"},          {"/", "%2F"},         {"~", "%7E"},        {"\xFF", "%FF"},
        {"\x80", "%80"},     {"\r", "%0D"},        {"\xE9", "%E9"},     {"*-._", "*-._"},
        {"AZaz09", "AZaz09"}, {std::string("\0", 1), "%00"}, {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"", ""},
    };
    for (const auto& [plain, coded] : cases) EXPECT_EQ(urlencode(bytes(plain)), coded) << plain;
}

TEST(URLEncoding, EncodeFromAHandle) {
    Handle h;
    ASSERT_EQ(PtrToHand("a b/", &h, 4), noErr);
    // Twelve bytes are the worst case for the four in the handle, since a byte can grow to three
    // characters. Here it is 6: "a", "+", "b" and "%2F".
    char buffer[12];
    char* out = buffer;
    EXPECT_EQ(URLEncode(h, &out), 6);
    EXPECT_EQ(std::string(buffer, 6), "a+b%2F");
    SetHandleSize(h, 0);
    EXPECT_EQ(URLEncode(h, &out), 0);
    DisposeHandle(h);
    EXPECT_EQ(URLEncode(Handle{}, &out), 0);
}

TEST(URLEncoding, DecodeTable) {
    // This decoder turns "+" into a blank and drops a "%" that lacks two hex digits, keeping what
    // follows: "%%41" loses its first "%" and then reads %41 as "A".
    const std::pair<const char*, const char*> cases[] = {
        {"a%zz", "azz"},     {"%41%42", "AB"},  {"100%25", "100%"}, {"a+b", "a b"},
        {"%2B", "+"},        {"%2b", "+"},      {"%4", "4"},        {"%", ""},
        {"%%41", "A"},       {"x%e9y", "x\xe9y"}, {"", ""},
    };
    for (auto [coded, plain] : cases) {
        // Decoding overwrites the text, so it works on a copy. The result is never longer than the
        // input, and the returned pointer marks its new end.
        std::string buffer = coded;
        char* end = URLDecode(buffer.data());
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(std::string(buffer.data(), end), plain) << coded;
    }
}

TEST(URLEncoding, RoundTripOfEveryByte) {
    std::vector<UInt8> all(256);
    for (int i = 0; i < 256; ++i) all[i] = UInt8(i);
    std::string coded = urlencode(all);
    std::size_t length = urldecode(coded);
    // Byte 0 is among the values, so the result is taken by its length; reading up to a NUL would
    // end at once.
    EXPECT_EQ(std::string(coded.data(), length), std::string(all.begin(), all.end()));
}

// A URL's part (a path, a script's urlDecode text): "+" is itself, and a "%"
// without two hex digits stands as it is but makes the text malformed.
TEST(URLEncoding, PercentEscapesOfAPart) {
    const struct {
        const char* coded;
        const char* plain;
        bool wellformed;
    } cases[] = {
        {"Program%20Name", "Program Name", true},
        {"a+b", "a+b", true},
        {"%c3%A9", "\xC3\xA9", true},
        {"", "", true},
        {"100%", "100%", false},
        {"%4", "%4", false},
        {"%zz%41", "%zzA", false},
        {"%%41", "%A", false},
    };
    for (const auto& c : cases) {
        // The old content shows that the output is replaced, even by an empty result. Malformed
        // text still gives its decoded form along with false: "%zz%41" becomes "%zzA".
        std::string plain = "left over";
        EXPECT_EQ(percentdecode(c.coded, &plain), c.wellformed) << c.coded;
        EXPECT_EQ(plain, c.plain) << c.coded;
    }
}

} // namespace
