// The streaming decoder of downloaded RTF: text, style runs, the tail, the
// cut at 1,000,000 bytes and hostile indexes.
#include "foundation/texthand.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "richtext/rtfdecode.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds RTF text to the streaming decoder and checks what comes out: plain text, style runs, a
// closing block of seven numbers and, for overlong input, a message. The fixture sets known
// defaults before each test, and its decode helper runs the whole sequence of initialize, one
// decode call per block and done. The helper unpacks the resulting handle into ordinary C++
// values, so the tests compare those and not raw bytes.
struct element {
    SInt32 start;
    SInt16 font;
    UInt8 face;
    SInt16 size;
    RGBColor color;
};

// Holds copies only, so it stays usable after the handle has gone to RTFDone.
struct decoded {
    std::vector<element> styles;
    std::string text;
    std::vector<SInt16> tail;
};

class RTFDecoder : public ::testing::Test {
  protected:
    // These defaults show up in the results: font 22 and size 10 in the first style, and 12, 22,
    // 10 in the tail.
    void SetUp() override {
        fonts::settestmode(true);
        mainglobals.textfont = 22;
        mainglobals.textsize = 10;
        mainglobals.textstyle = 0;
        mainglobals.textalign = 0;
        mainglobals.textheight = 12;
        if (!mainglobals.result) mainglobals.result = NewHandle(0);
        // Emptied so that a message found here later comes from the current test.
        SetHandleSize(mainglobals.result, 0);
    }
    decoded decode(const std::vector<std::string>& blocks) {
        RTFDecodeState st;
        Handle out = nullptr;
        EXPECT_EQ(RTFInitialize(&out, st), 0);
        // One state serves all blocks, which lets a keyword or name begin in one block and end in
        // the next.
        for (const auto& b : blocks) EXPECT_EQ(RTFDecode(&out, b.data(), b.size(), st), 0);
        decoded d;
        Size size = 0;
        const UInt8* p = derefreadsize(out, &size);
        SInt16 count = 0;
        std::memcpy(&count, p, 2);
        for (int i = 0; i < count; ++i) {
            // Each style takes 20 bytes after the 2-byte count. Bytes 4 to 7 and 11 are not read
            // here.
            const UInt8* e = p + 2 + 20 * i;
            element el{};
            std::memcpy(&el.start, e, 4);
            std::memcpy(&el.font, e + 8, 2);
            el.face = e[10];
            std::memcpy(&el.size, e + 12, 2);
            std::memcpy(&el.color, e + 14, 6);
            d.styles.push_back(el);
        }
        // The text has no stored length: it is what lies between the styles and the 14-byte tail.
        // With two styles and two characters the text starts at 42 and the handle has 58 bytes.
        const Size textstart = 2 + 20 * count;
        d.text.assign(reinterpret_cast<const char*>(p + textstart),
                      std::size_t(size - 14 - textstart));
        for (int i = 0; i < 7; ++i) {
            SInt16 v;
            std::memcpy(&v, p + size - 14 + 2 * i, 2);
            d.tail.push_back(v);
        }
        (void)RTFDone(out, st);
        return d;
    }
    decoded decode(const std::string& rtf) { return decode(std::vector<std::string>{rtf}); }
};

TEST_F(RTFDecoder, TextOfTheExamples) {
    // A bare return or newline disappears, while an escaped return stays. An indent of 288 gives
    // one leading space and 289 already gives two.
    const struct {
        std::string rtf;
        std::string text;
    } cases[] = {
        {"{\\rtf1 Hello\\par}", "Hello\r"},
        {"before{\\rtf1 x}", "x"},
        {"{\\rtf1 caf\\'e9}", "caf\xE9"},
        {"{\\rtf1 a{\\*\\unknown {nested} skipped}b}", "ab"},
        {"{\\rtf1 a\rb\nc}", "abc"},
        {"{\\rtf1 a\\\rb}", "a\rb"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
        {"{\\rtf1 \\emdash\\bullet\\ldblquote\\rquote\\tab\\~}", "-\xA5\"'\t~"},
        {"{\\rtf1 \\li288 a\\li289 b}", " a  b"},
        {"{\\rtf1 {\\info{\\title T}}{\\fonttbl{\\f0 Courier;}}x}", "x"},
        {"{\\rtf1 \\unknownword y}", "y"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.rtf).text, c.text) << c.rtf;
}

TEST_F(RTFDecoder, StylesAndTail) {
    const decoded d = decode("{\\rtf1 a\\b b\\b0 c{\\i d}e\\fs36 f}");
    EXPECT_EQ(d.text, "abcdef");
    // Stops the test before the indexes below could run past the end.
    ASSERT_GE(d.styles.size(), 6u);
    EXPECT_EQ(d.styles[0].start, 0);
    EXPECT_EQ(d.styles[0].face, 0);
    EXPECT_EQ(d.styles[0].font, 22);
    EXPECT_EQ(d.styles[0].size, 10);
    EXPECT_EQ(d.styles[1].start, 1);
    EXPECT_EQ(d.styles[1].face, 1); // "b" without a parameter turns bold on
    EXPECT_EQ(d.styles[2].face, 0);
    EXPECT_EQ(d.styles[3].face, 2);
    EXPECT_EQ(d.styles[4].face, 0); // the group's end restored the style
    // \fs counts half points, so 36 becomes 18.
    EXPECT_EQ(d.styles.back().size, 18);
    // The tail still has the default size 10, although the text ends at 18.
    EXPECT_EQ(d.tail, (std::vector<SInt16>{0, 12, 22, 10, 0, 0, 0}));
}

TEST_F(RTFDecoder, ColoursAndFontsAcrossBlocks) {
    // The cuts fall inside \green0 and inside the name Courier.
    const decoded d = decode(std::vector<std::string>{"{\\rtf1{\\colortbl;\\red255\\gre",
                                                      "en0\\blue0;}{\\fonttbl{\\f3 Cour",
                                                      "ier;}}\\cf1\\f3 x\\cf0 y"});
    EXPECT_EQ(d.text, "xy");
    ASSERT_GE(d.styles.size(), 2u);
    // The lone semicolon makes entry 0, so \cf1 is the red one, and 255 widens to 65535.
    EXPECT_EQ(d.styles[0].color.red, 65535);
    EXPECT_EQ(d.styles[1].color.red, 0);
    SInt16 courier = 0;
    // A Pascal string, with its length 7 in front.
    const UInt8 name[] = {7, 'C', 'o', 'u', 'r', 'i', 'e', 'r'};
    GetFNum(name, &courier);
    EXPECT_EQ(d.styles[0].font, courier);
}

TEST_F(RTFDecoder, HostileIndexesChangeNothing) {
    const std::string table = "{\\rtf1{\\colortbl;\\red255;}{\\fonttbl{\\f1 Courier;}}\\cf1 a";
    const char* hostile[] = {"\\cf255 b}", "\\cf-5 b}", "\\cf99999 b}", "\\f32768 b}",
                             "\\f-3 b}",   "\\f b}",    "\\cf b}",      "\\f99999999999 b}"};
    for (const char* h : hostile) {
        // The table text leaves its group open with \cf1 in force, and each hostile ending closes
        // it.
        const decoded d = decode(table + h);
        EXPECT_EQ(d.text, "ab") << h;
        EXPECT_EQ(d.styles.back().color.red, 65535) << h;
    }
    // A colour table of more than 255 entries and a very long keyword, number
    // and font name stop at their capacity.
    std::string many = "{\\rtf1{\\colortbl";
    for (int i = 0; i < 300; ++i) many += "\\red1;";
    many += "}{\\fonttbl{\\f2 " + std::string(400, 'n') + ";}}\\" + std::string(100, 'k') +
            std::string(100, '9') + " z}";
    // Only z may remain: the long keyword, its digits and the space after them all vanish.
    EXPECT_EQ(decode(many).text, "z");
}

TEST_F(RTFDecoder, CutAtAMillionBytes) {
    std::string body(1000010, 'q');
    // The helper expects 0 from every decode call, so the cut counts as success and only the
    // message reports it.
    const decoded d = decode("{\\rtf1 " + body + "}");
    EXPECT_EQ(d.text.size(), 1000000u);
    Str255 result;
    handtostring(mainglobals.result, result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result + 1), result[0]),
              "The text was too long and has been cut.");
}

} // namespace
