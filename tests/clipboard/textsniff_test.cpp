// Guessing the Unicode form of dropped or imported bytes.
#include "clipboard/textsniff.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

Handle handof(const std::string& s) {
    Handle h{};
    EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
    return h;
}

bool utf8(const std::string& s) {
    Handle h = handof(s);
    const bool answer = smells_like_utf8(h);
    DisposeHandle(h);
    return answer;
}

// A strict decoder written the other way round: decode each sequence to its
// code point, then refuse overlong forms, surrogates and values past U+10FFFF.
bool strictutf8(const std::string& s) {
    if (s.empty()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = p[i];
        int more;
        unsigned long u;
        if (c < 0x80) more = 0, u = c;
        else if ((c & 0xE0) == 0xC0) more = 1, u = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) more = 2, u = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) more = 3, u = c & 0x07;
        else return false;
        if (more && i + more >= n) return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            u = u << 6 | (p[i + k] & 0x3F);
        }
        static const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
        if (u < least[more] || (u >= 0xD800 && u < 0xE000) || u > 0x10FFFF) return false;
        i += 1 + more;
    }
    return true;
}

TEST(TextSniff, Utf8Table) {
    struct row {
        std::string bytes;
        bool utf8;
    } rows[] = {
        {"", false},
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xC3", false},                   // cut off
        {"\xC0\xAF", false},               // overlong
        {"\xC2\x80", true},
        {"\xE0\x9F\xBF", false},           // overlong three-byte form
        {"\xE0\xA0\x80", true},
        {"\xED\xA0\x80", false},           // a surrogate
        {"\xED\x9F\xBF", true},
        {"\xEF\xBF\xBD", true},
        {"\xF0\x8F\xBF\xBF", false},       // overlong four-byte form
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},        // U+10FFFF
        {"\xF4\x90\x80\x80", false},       // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},                   // a lone continuation byte
        {"a\xE2\x82", false},
        {std::string("\0a", 2), true},
    };
    for (const row& r : rows) EXPECT_EQ(utf8(r.bytes), r.utf8) << testing::PrintToString(r.bytes);
}

TEST(TextSniff, Utf8AgreesWithAStrictDecoderOnRandomBytes) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 20000; ++round) {
        std::string s(std::size_t(random() % 9), '\0');
        // Bias towards lead and continuation bytes so that valid sequences occur.
        for (char& c : s) {
            const unsigned pick = random() % 4;
            c = char(pick == 0 ? random() % 0x80 : pick == 1 ? 0x80 + random() % 0x40 : 0xC0 + random() % 0x40);
        }
        ASSERT_EQ(utf8(s), strictutf8(s)) << testing::PrintToString(s);
    }
}

TEST(TextSniff, Utf16Table) {
    struct row {
        std::string bytes;
        bool utf16;
        SInt16 order;
    } rows[] = {
        {"", false, 0},
        {"a", false, 0},
        {std::string("\0h\0i", 4), true, 4},
        {std::string("h\0i\0", 4), true, 5},
        {std::string("h\0i\0!", 5), false, 0},          // odd length
        {"hello!", false, 0},                            // no zeros
        {std::string("\0\0\0\0", 4), false, 0},          // equal tallies
        {std::string("h\0e\0\0\0", 6), false, 0},        // a NUL unit: zeros on both sides at once
        {std::string("\xD8\0\xDC\0", 4), false, 0},      // zeros after high surrogate bytes do not count
        {std::string("a\0b\0\x0D\0\x0A\0", 8), true, 5}, // CRLF in little-endian text
        {std::string("\0a\0b\0\x0D\0\x0A", 8), true, 4},
        // One zero on the other side is forgiven after a control code or a
        // high byte above 16, and refused after a small one.
        {std::string("\0a\0b\0\x0D\x20\0\0c", 10), true, 4},
        {std::string("\0a\0b\x41\0\0c", 8), true, 4},
        {std::string("\0a\0b\x01\0\0c", 8), false, 0},
    };
    for (const row& r : rows) {
        Handle h = handof(r.bytes);
        SInt16 order = 0;
        EXPECT_EQ(bool(smells_like_utf16(h, &order)), r.utf16) << testing::PrintToString(r.bytes);
        if (r.utf16) {
            EXPECT_EQ(order, r.order) << testing::PrintToString(r.bytes);
        }
        DisposeHandle(h);
    }
}

} // namespace
