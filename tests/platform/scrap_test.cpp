// The scrap: flavors in order, references that change, converters on put and
// get, and text bridged to the host clipboard in UTF-8.
#include "platform/host.h"
#include "platform/scrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ClipboardHost : public velhost::Host {
public:
    void present(std::span<const Rect>) override {}
    bool pump(UInt32) override { return false; }
    std::string clipboardtext() override { return text; }
    void setclipboardtext(std::string_view utf8) override { text = utf8; }
    void settitle(std::string_view) override {}
    void bringtofront() override {}
    std::string text;
};

// Swaps every pair of bytes.
OSStatus swappairs(OSType, OSType, SInt16, void* data, Size size, bool) {
    auto* p = static_cast<UInt8*>(data);
    for (Size i = 0; i + 1 < size; i += 2) std::swap(p[i], p[i + 1]);
    return noErr;
}

class Scrap : public ::testing::Test {
protected:
    void SetUp() override {
        saved = velhost::current();
        velhost::install(&host);
        ASSERT_EQ(ClearCurrentScrap(), noErr);
    }
    void TearDown() override { velhost::install(saved); }
    std::string get(FourCharCode type, OSStatus expected = noErr) {
        ScrapRef s;
        GetCurrentScrap(&s);
        Size size = 0;
        EXPECT_EQ(GetScrapFlavorSize(s, type, &size), expected);
        std::string out(std::size_t(size), '\0');
        EXPECT_EQ(GetScrapFlavorData(s, type, &size, out.data()), expected);
        return out;
    }
    velhost::Host* saved = nullptr;
    ClipboardHost host;
};

TEST_F(Scrap, FlavorsInOrderAndStaleReferences) {
    ScrapRef s;
    ASSERT_EQ(GetCurrentScrap(&s), noErr);
    EXPECT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("PICT"), 0, 3, "pic"), noErr);
    EXPECT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TEXT"), 0, 3, "a\rb"), noErr);
    EXPECT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TEXT"), 0, 1, "x"), duplicateScrapFlavorErr);
    UInt32 count = 8;
    ScrapFlavorInfo info[8];
    ASSERT_EQ(GetScrapFlavorInfoList(s, &count, info), noErr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(info[0].flavorType, FOUR_CHAR_CODE("PICT"));
    EXPECT_EQ(info[1].flavorType, FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(host.text, "a\nb");
    get(FOUR_CHAR_CODE("styl"), noTypeErr);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TEXT"), 0, 1, "x"), badScrapRefErr);
    ScrapRef now;
    GetCurrentScrap(&now);
    EXPECT_NE(now, s);
    GetScrapFlavorCount(now, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(Scrap, HostTextBecomesANewScrap) {
    ScrapRef before, after;
    GetCurrentScrap(&before);
    host.text = "caf\xC3\xA9\nline";
    GetCurrentScrap(&after);
    EXPECT_NE(before, after);
    EXPECT_EQ(get(FOUR_CHAR_CODE("TEXT")), "caf\x8E\rline");
    const std::string u = get(FOUR_CHAR_CODE("utxt"));
    ASSERT_EQ(u.size(), 18u);
    char16_t units[9];
    std::memcpy(units, u.data(), 18);
    EXPECT_EQ(units[3], u'\u00E9');
    EXPECT_EQ(units[4], u'\u2029');
}

TEST_F(Scrap, UnicodeTextGoesToTheHostWhenNoTextIsThere) {
    ScrapRef s;
    GetCurrentScrap(&s);
    const char16_t u[] = {u'h', u'\u00E9', 0xD83D, 0xDE00};
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("utxt"), 0, sizeof u, u), noErr);
    EXPECT_EQ(host.text, "h\xC3\xA9\xF0\x9F\x98\x80");
    GetCurrentScrap(&s);
    UInt32 count = 0;
    GetScrapFlavorCount(s, &count);
    EXPECT_EQ(count, 1u);  // our own text does not come back as a new scrap
}

TEST_F(Scrap, ConvertersRunOnPutAndGet) {
    RegisterScrapFlavorConverter(FOUR_CHAR_CODE("TeSt"), swappairs);
    ScrapRef s;
    GetCurrentScrap(&s);
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TeSt"), 0, 4, "abcd"), noErr);
    EXPECT_EQ(get(FOUR_CHAR_CODE("TeSt")), "abcd");
    // Short reads take what fits.
    Size size = 2;
    char two[2];
    ASSERT_EQ(GetScrapFlavorData(s, FOUR_CHAR_CODE("TeSt"), &size, two), noErr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
}

} // namespace
