// Content given in blocks: the running total, RTF decoded as the blocks
// come (a control word may be cut between two), other content left alone,
// and what done releases.
#include "externals/extdata.h"

#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text of the decoder's output: after the style count and its 20-byte
// elements, before the 14-byte tail.
std::string textof(Handle output) {
    Size n = 0;
    const UInt8* p = derefreadsize(output, &n);
    SInt16 count;
    std::memcpy(&count, p, 2);
    const Size start = 2 + 20 * Size(count);
    return std::string(reinterpret_cast<const char*>(p + start), std::size_t(n - start - 14));
}

class URLDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        fonts::settestmode(true);
        mainglobals.textfont = 22;
        mainglobals.textsize = 10;
        mainglobals.textheight = 12;
        if (!mainglobals.result) mainglobals.result = NewHandle(0);
    }
};

TEST_F(URLDecode, TheTotalOfTheBlocks) {
    urlrecord record{};
    struct {
        UInt32 length;
        UInt32 total;
    } steps[] = {{10, 10}, {5, 15}, {0, 0}, {7, 7}};
    for (const auto& s : steps) {
        url_set_buf(&record, "x", s.length);
        EXPECT_EQ(record.length, s.length);
        EXPECT_EQ(record.total, s.total);
    }
}

TEST_F(URLDecode, RTFInBlocks) {
    // Cut inside a control word, a parameter and a hexadecimal escape.
    const std::string rtf = "{\\rtf1\\mac Hello {\\b wor}ld\\par caf\\'e9 \\fs24 big}";
    for (std::size_t cut : {std::size_t(3), std::size_t(8), std::size_t(20), std::size_t(38), rtf.size()}) {
        SCOPED_TRACE(cut);
        urlrecord record{};
        record.type = 10;
        std::vector<std::string> blocks{rtf.substr(0, cut), rtf.substr(cut)};
        bool started = false;
        for (std::string& b : blocks) {
            if (b.empty()) continue;
            url_set_buf(&record, b.c_str(), UInt32(b.size()));
            if (!started) {
                ASSERT_EQ(url_decompress_init(&record), 0);
            }
            started = true;
            ASSERT_EQ(url_decompress(&record), 0);
        }
        EXPECT_EQ(record.total, rtf.size());
        ASSERT_TRUE(record.output);
        EXPECT_EQ(textof(record.output), "Hello world\rcaf\xE9 big");
        Handle kept = record.output;
        record.output = Handle();  // the caller's now
        EXPECT_EQ(url_decompress_done(&record), 0);
        EXPECT_EQ(record.decoder, nullptr);
        DisposeHandle(kept);
    }
}

// A run for every letter, bold and plain by turns, far more runs than the
// output's 16-bit count holds, fed in blocks of 64 KB as a download comes:
// the runs are right up to the last one the count holds, the text ends
// there, and the result says it was cut.
TEST_F(URLDecode, RTFWithMoreRunsThanTheCountHolds) {
    SetHandleSize(mainglobals.result, 0);
    constexpr int letters = 40000, kept = 32767;
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < letters; ++i) rtf += std::string(i % 2 ? "\\b0 " : "\\b ") + char('a' + i % 26);
    rtf += "}";
    urlrecord record{};
    record.type = 10;
    std::vector<char> block(65536 + 1);
    for (std::size_t at = 0; at < rtf.size(); at += 65536) {
        const std::size_t n = std::min<std::size_t>(65536, rtf.size() - at);
        std::memcpy(block.data(), rtf.data() + at, n);
        block[n] = 0; // the decoder reads up to a terminator
        url_set_buf(&record, block.data(), UInt32(n));
        if (at == 0) {
            ASSERT_EQ(url_decompress_init(&record), 0);
        }
        ASSERT_EQ(url_decompress(&record), 0);
    }
    Size size = 0;
    const UInt8* p = derefreadsize(record.output, &size);
    SInt16 count = 0; // 16 bits, signed as older readers take it
    std::memcpy(&count, p, 2);
    ASSERT_EQ(count, kept);
    ASSERT_EQ(size, 2 + 20 * kept + kept + 14); // the elements, one letter each, the tail
    int wrong = 0;
    for (int i = 0; i < kept; ++i) {
        SInt32 start = 0;
        std::memcpy(&start, p + 2 + 20 * i, 4);
        const UInt8 face = p[2 + 20 * i + 10];
        const char letter = char(p[2 + 20 * kept + i]);
        const bool right = start == i && face == (i % 2 ? 0 : 1) && letter == char('a' + i % 26);
        if (!right && ++wrong <= 5) {
            ADD_FAILURE() << "run " << i << ": start " << start << ", face " << int(face) << ", letter " << letter;
        }
    }
    EXPECT_EQ(wrong, 0);
    Str255 result;
    handtostring(mainglobals.result, result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result + 1), result[0]),
              "The text was too long and has been cut.");
    Handle kepthandle = record.output;
    record.output = Handle();
    EXPECT_EQ(url_decompress_done(&record), 0);
    DisposeHandle(kepthandle);
}

TEST_F(URLDecode, OtherContentIsLeftAlone) {
    for (SInt16 type : {9, 13, 25}) {
        SCOPED_TRACE(type);
        urlrecord record{};
        record.type = type;
        url_set_buf(&record, "{\\rtf1 x}", 9);
        EXPECT_EQ(url_decompress_init(&record), 0);
        EXPECT_EQ(url_decompress(&record), 0);
        EXPECT_FALSE(record.output);
        EXPECT_EQ(url_decompress_done(&record), 0);
    }
    // Decoded image content of a JPEG goes with done.
    urlrecord jpeg{};
    jpeg.type = 3;
    jpeg.image = NewHandle(16);
    jpeg.imagebuffer = NewHandle(16);
    EXPECT_EQ(url_decompress_done(&jpeg), 0);
    EXPECT_FALSE(jpeg.image);
    EXPECT_FALSE(jpeg.imagebuffer);
    // Decoding before the decoder started fails as unreadable RTF.
    urlrecord early{};
    early.type = 10;
    url_set_buf(&early, "{", 1);
    EXPECT_EQ(url_decompress(&early), errrichtext);
}

} // namespace
