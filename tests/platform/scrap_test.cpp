// The scrap: flavors in order, references that change, converters on put and
// get, and text bridged to the host clipboard in UTF-8.
#include "platform/host.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/scrap.h"
#include "tests/platform/quickdraw/qdtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A host whose clipboard lives in memory. What the scrap hands over lands in text and offered,
// while a test plays another program by setting text or foreign directly. The scrap reads both
// sides through the virtual calls.
class ClipboardHost : public velhost::Host {
public:
    void present(std::span<const Rect>) override {}
    bool pump(UInt32) override { return false; }
    std::string clipboardtext() override { return text; }
    // Plain text replaces the whole clipboard, so forms offered earlier are dropped.
    void setclipboardtext(std::string_view utf8) override { setclipboard(utf8, {}); }
    void setclipboard(std::string_view utf8, std::vector<velhost::ClipboardForm> forms) override {
        text = utf8;
        offered = std::move(forms);
        // A clipboard has one owner at a time: once the scrap writes to it, another program's
        // forms are gone.
        foreign.clear();
    }
    std::vector<std::string> clipboardtypes() override {
        std::vector<std::string> types;
        for (const auto& f : foreign) types.push_back(f.first);
        return types;
    }
    std::string clipboarddata(std::string_view type) override {
        for (const auto& f : foreign)
            if (f.first == type) return f.second;
        // An empty string means that the type is not offered.
        return {};
    }
    void settitle(std::string_view) override {}
    void bringtofront() override {}
    // What another program asking for a form of the player's clipboard gets.
    std::string form(std::string_view type) {
        for (const auto& f : offered)
            if (f.type == type) return f.make();
        return {};
    }
    std::string text;
    std::vector<velhost::ClipboardForm> offered;
    std::vector<std::pair<std::string, std::string>> foreign;  // another program's forms
};

// Swaps every pair of bytes.
OSStatus swappairs(OSType, OSType, SInt16, void* data, Size size, bool) {
    auto* p = static_cast<UInt8*>(data);
    // Stops before an odd last byte, which stays in place. Applying it twice restores the data:
    // "abcd" becomes "badc" and then "abcd" again.
    for (Size i = 0; i + 1 < size; i += 2) std::swap(p[i], p[i + 1]);
    return noErr;
}

class Scrap : public ::testing::Test {
protected:
    void SetUp() override {
        saved = velhost::current();
        // Installed before the scrap is cleared, so that the clearing meets this clipboard and not
        // that of the previous host.
        velhost::install(&host);
        ASSERT_EQ(ClearCurrentScrap(), noErr);
    }
    // The fake host is a member of the fixture and dies with it, so the previous one has to be put
    // back first.
    void TearDown() override { velhost::install(saved); }
    // Fetches the scrap anew, so a change of the host's clipboard since the last call is picked
    // up. With an error as expected, both the size and the data call must give it, and callers
    // ignore the result.
    std::string get(FourCharCode type, OSStatus expected = noErr) {
        ScrapRef s;
        EXPECT_EQ(GetCurrentScrap(&s), noErr);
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
    // Room for 8 entries on the way in, the number filled in on the way out.
    UInt32 count = 8;
    ScrapFlavorInfo info[8];
    ASSERT_EQ(GetScrapFlavorInfoList(s, &count, info), noErr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(info[0].flavorType, FOUR_CHAR_CODE("PICT"));
    EXPECT_EQ(info[1].flavorType, FOUR_CHAR_CODE("TEXT"));
    // The carriage return of Mac text becomes a line feed for the host.
    EXPECT_EQ(host.text, "a\nb");
    get(FOUR_CHAR_CODE("styl"), noTypeErr);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // Clearing started a new scrap, so the old reference is refused and nothing lands in the new
    // one.
    EXPECT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TEXT"), 0, 1, "x"), badScrapRefErr);
    ScrapRef now;
    EXPECT_EQ(GetCurrentScrap(&now), noErr);
    EXPECT_NE(now, s);
    EXPECT_EQ(GetScrapFlavorCount(now, &count), noErr);
    EXPECT_EQ(count, 0u);
}

TEST_F(Scrap, HostTextBecomesANewScrap) {
    ScrapRef before, after;
    EXPECT_EQ(GetCurrentScrap(&before), noErr);
    host.text = "caf\xC3\xA9\nline";
    EXPECT_EQ(GetCurrentScrap(&after), noErr);
    // The text was changed behind the scrap's back; asking for the current scrap is what notices
    // it.
    EXPECT_NE(before, after);
    // The two UTF-8 bytes of the accented letter become the one Mac Roman byte 0x8E, and the line
    // feed a carriage return.
    EXPECT_EQ(get(FOUR_CHAR_CODE("TEXT")), "caf\x8E\rline");
    const std::string u = get(FOUR_CHAR_CODE("utxt"));
    // Nine UTF-16 units of two bytes: four letters, the separator and four more letters. The line
    // feed becomes the paragraph separator U+2029.
    ASSERT_EQ(u.size(), 18u);
    char16_t units[9];
    std::memcpy(units, u.data(), 18);
    EXPECT_EQ(units[3], u'\u00E9');
    EXPECT_EQ(units[4], u'\u2029');
    // What Mac Roman lacks is "?" in the text, and itself in the Unicode text.
    host.text = "\xCE\xB1\xF0\x9F\x98\x80";
    // One "?" for each character, not for each UTF-16 unit: the second character takes two units,
    // so the Unicode text has three, or 6 bytes.
    EXPECT_EQ(get(FOUR_CHAR_CODE("TEXT")), "??");
    EXPECT_EQ(get(FOUR_CHAR_CODE("utxt")), std::string(reinterpret_cast<const char*>(u"\u03B1\U0001F600"), 6));
}

TEST_F(Scrap, UnicodeTextGoesToTheHostWhenNoTextIsThere) {
    ScrapRef s;
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    // The last two units are a surrogate pair, which must reach the host as one four-byte UTF-8
    // sequence.
    const char16_t u[] = {u'h', u'\u00E9', 0xD83D, 0xDE00};
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("utxt"), 0, sizeof u, u), noErr);
    EXPECT_EQ(host.text, "h\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    UInt32 count = 0;
    EXPECT_EQ(GetScrapFlavorCount(s, &count), noErr);
    EXPECT_EQ(count, 1u);  // our own text does not come back as a new scrap
}

TEST_F(Scrap, ConvertersRunOnPutAndGet) {
    RegisterScrapFlavorConverter(FOUR_CHAR_CODE("TeSt"), swappairs);
    ScrapRef s;
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TeSt"), 0, 4, "abcd"), noErr);
    // The swap undoes itself, so the original text comes back if the converter ran on both put and
    // get. One run alone would give "badc".
    EXPECT_EQ(get(FOUR_CHAR_CODE("TeSt")), "abcd");
    // Short reads take what fits.
    Size size = 2;
    char two[2];
    ASSERT_EQ(GetScrapFlavorData(s, FOUR_CHAR_CODE("TeSt"), &size, two), noErr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
}

// A picture of a red rectangle on white, 12 by 8.
std::string redpicture() {
    qdtest::World world(12, 8);
    // Rect lists top, left, bottom, right. The frame is 12 wide and 8 high, and the red covers
    // columns 3 to 8 and rows 2 to 5, so pixel 5, 4 is red and 0, 0 is white.
    Rect frame{0, 0, 8, 12}, red{2, 3, 6, 9};
    PicHandle pic = OpenPicture(&frame);
    EraseRect(&frame);
    RGBColor c{0xFFFF, 0, 0};
    RGBForeColor(&c);
    PaintRect(&red);
    ClosePicture();
    // Copied out before the picture is killed, since that frees the handle.
    std::string bytes(reinterpret_cast<const char*>(derefread(pic)), std::size_t(GetHandleSize(pic)));
    KillPicture(pic);
    return bytes;
}

// The colour of a picture's pixel, drawn at its frame.
UInt32 pixelof(const std::string& picture, int h, int v, Rect* frame) {
    const PicHandle pic(NewHandle(Size(picture.size())));
    std::memcpy(deref(pic), picture.data(), picture.size());
    QDGetPictureBounds(pic, frame);
    // As large as the frame, so the picture is drawn at its own size and h, v address its pixels
    // directly.
    qdtest::World world(frame->right - frame->left, frame->bottom - frame->top);
    DrawPicture(pic, frame);
    DisposeHandle(pic);
    return world.pixel(h, v);
}

TEST_F(Scrap, PicturesGoToOtherProgramsAsPng) {
    ScrapRef s;
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    const std::string picture = redpicture();
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("PICT"), 0, Size(picture.size()), picture.data()), noErr);
    const std::string png = host.form("image/png");
    images::PixelBuffer image;
    ASSERT_EQ(images::readpng({reinterpret_cast<const UInt8*>(png.data()), png.size()}, image), noErr);
    EXPECT_EQ(image.width, 12);
    EXPECT_EQ(image.height, 8);
    // The mask drops the top byte, alpha, and leaves red, green and blue.
    EXPECT_EQ(image.at(5, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.at(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Text put beside it goes along, and the picture stays offered.
    ASSERT_EQ(PutScrapFlavor(s, FOUR_CHAR_CODE("TEXT"), 0, 3, "a\rb"), noErr);
    EXPECT_EQ(host.text, "a\nb");
    // Setting the host's clipboard replaces all its forms, so the picture has to be offered again
    // along with the new text.
    EXPECT_EQ(host.form("image/png"), png);
    // Our own clipboard does not come back as a new scrap.
    ScrapRef now;
    EXPECT_EQ(GetCurrentScrap(&now), noErr);
    EXPECT_EQ(now, s);
}

TEST_F(Scrap, OtherProgramsImagesAndFilesBecomeAScrap) {
    // Pixels are alpha, red, green, blue from the top byte down, in rows of 6, so index 5 is the
    // last pixel of the first row.
    std::vector<UInt32> pixels(6 * 4, 0xFF0000FF);  // blue
    pixels[5] = 0xFF00FF00;                          // one green pixel at 5, 0
    std::vector<UInt8> png, jpeg;
    ASSERT_EQ(images::writepng({pixels.data(), 6, 4}, png), noErr);
    ASSERT_EQ(images::writejpeg({pixels.data(), 6, 4}, jpeg), noErr);
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> forms;
        int width;
    } cases[] = {
        {"png", {{"text/html", "<img>"}, {"image/png", std::string(png.begin(), png.end())}}, 6},
        {"jpeg", {{"image/jpeg", std::string(jpeg.begin(), jpeg.end())}}, 6},
        {"png before jpeg",
         {{"image/jpeg", std::string(jpeg.begin(), jpeg.end())}, {"image/png", std::string(png.begin(), png.end())}},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrapRef before, after;
        EXPECT_EQ(GetCurrentScrap(&before), noErr);
        // Text and forms from the previous case are removed so that the image is all the clipboard
        // holds.
        host.text.clear();
        host.offered.clear();
        host.foreign = c.forms;
        EXPECT_EQ(GetCurrentScrap(&after), noErr);
        EXPECT_NE(after, before);
        const std::string picture = get(FOUR_CHAR_CODE("PICT"));
        // A picture begins with a 2-byte size and an 8-byte frame, so more than 10 bytes means
        // there is something after the header.
        ASSERT_GT(picture.size(), 10u);
        Rect frame{};
        UInt32 blue = pixelof(picture, 2, 2, &frame);
        EXPECT_EQ(frame.right - frame.left, c.width);
        EXPECT_EQ(frame.bottom - frame.top, 4);
        // JPEG is lossy, hence the tolerance of 8. The pixel at 2, 2 is also kept away from the
        // green one, whose colour can bleed into its neighbours.
        EXPECT_NEAR(int(blue & 0xFF), 0xFF, 8);
        EXPECT_NEAR(int(blue >> 16 & 0xFF), 0, 8);
        get(FOUR_CHAR_CODE("TEXT"), noTypeErr);  // an image alone has no text
    }
    // A file list becomes the files' paths.
    host.foreign = {{"text/uri-list", "# copied\r\nfile:///tmp/a%20b.png\r\nfile:///tmp/c\r\n"}};
    // The "#" line is skipped, "%20" becomes a space, and the paths are joined by a carriage
    // return with none at the end.
    EXPECT_EQ(get(FOUR_CHAR_CODE("TEXT")), "/tmp/a b.png\r/tmp/c");
    get(FOUR_CHAR_CODE("PICT"), noTypeErr);
    // Text offered beside a file list is the text.
    host.text = "two files";
    // The file list is still in foreign here, so this shows that the text takes precedence.
    EXPECT_EQ(get(FOUR_CHAR_CODE("TEXT")), "two files");
}

} // namespace
