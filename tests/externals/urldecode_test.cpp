// Content given in blocks: the running total, RTF decoded as the blocks
// come (a control word may be cut between two), other content left alone,
// and what done releases.
#include "externals/extdata.h"

#include "foundation/errors.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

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
