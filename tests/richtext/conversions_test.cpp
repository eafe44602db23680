// The document conversions through the text services: what each kind of
// result leaves in the handle, RTF from glueone read by the player's own
// reader, packages in the private temporary folder, and 211 once the
// plug-in cannot be had.
#include "foundation/errors.h"
#include "platform/cfstring.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "richtext/conversions.h"
#include "richtext/rtf.h"
#include "tests/richtext/rtftarget_fake.h"
#include "richtext/export.h"
#include "tests/support/testsupport.h"
#include "tests/textservices/plugins.h"
#include "tests/textengine/wefixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

Handle handleof(const std::string& bytes) {
    Handle h{};
    EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    return h;
}

std::string textof(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
}

// One handle for the test, disposed at its end.
struct Held {
    Handle h;
    explicit Held(const std::string& bytes) : h(handleof(bytes)) {}
    ~Held() {
        if (h) DisposeHandle(h);
    }
    std::string text() const { return textof(h); }
};

const char* const html = "<html><body><p style=\"text-align:center\"><b>Caf\xC3\xA9</b> \xE2\x86\x92</p>"
                         "<p>two <a href=\"http://example.org/\">link</a></p></body></html>";

TEST(Conversions, PlainTextResultsAreMacRomanWithReturns) {
    struct {
        OSErr (*convert)(Handle);
        std::string input, expected;
    } cases[] = {
        {converthtmltotext, html, "Caf\x8E ?\rtwo link"}, // the arrow has no Mac Roman form
        {convertrtftotext, "{\\rtf1 a\\line b\\par c}", "a\rb\rc"},
        {convertrtftotext, "{\\rtf1 crlf\\u13?\\u10?x}", "crlf\rx"}, // CR LF becomes one return
        {convertrtftotext, "not rtf", "not rtf"},                    // nothing: the input stays
    };
    for (const auto& c : cases) {
        Held h(c.input);
        EXPECT_EQ(c.convert(h.h), noErr) << c.input;
        EXPECT_EQ(h.text(), c.expected) << c.input;
    }
}

// HTML becomes flattened RTFD; glueone's RTF in it is read by the player's
// reader.
TEST(Conversions, RtfFromHtmlReadsInThePlayer) {
    Held h(html);
    Handle before = h.h;
    ASSERT_EQ(converthtmltortf(&h.h), noErr);
    EXPECT_NE(h.h, before);
    const auto files = plugintest::flatfiles(h.text());
    ASSERT_EQ(files.size(), 1u) << h.text();
    EXPECT_EQ(files[0].first, "TXT.rtf");
    Held rtf(files[0].second);
    rtftest::FakeTarget target;
    ASSERT_EQ(RTFReadHandleCrutch(0, 0, target, rtf.h), 0);
    EXPECT_NE(target.text.find("Caf\x8E"), std::string::npos) << target.text;
    EXPECT_NE(target.text.find("two"), std::string::npos) << target.text;

    Held junk("\xD0\xCF\x11\xE0 not a word document");
    EXPECT_FALSE(convertwordtortf(junk.h));
    EXPECT_EQ(junk.text(), "\xD0\xCF\x11\xE0 not a word document");
}

// A package result is the path of a new 0700 folder in the private
// temporary folder, NUL-terminated; the package reads back as HTML.
TEST(Conversions, PackagesAndTheirPaths) {
    Held h(html);
    ASSERT_EQ(converthtmltortfd(h.h), noErr);
    const std::string held = h.text();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.back(), '\0');
    const std::filesystem::path package = held.c_str();
    EXPECT_EQ(package.parent_path(), std::filesystem::path(FSTemporaryFolder()));
    EXPECT_EQ(package.extension(), ".rtfd");
    struct stat st;
    ASSERT_EQ(::stat(package.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(convertrtfdtohtml(h.h), noErr);
    EXPECT_NE(h.text().find("Caf\xC3\xA9"), std::string::npos);

    // The player reads a package's pictures: an image of the HTML becomes one
    // picture object.
    Held withimage("<p>dot <img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                   "nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==\" width=\"4\" height=\"4\"></p>");
    ASSERT_EQ(converthtmltortfd(withimage.h), noErr);
    const std::string imagepackage = withimage.text().c_str();
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(imagepackage) / "TXT.rtf")) << withimage.text();
    FSSpec base{};
    SInt16 volume = 0;
    UInt32 node = 0;
    ASSERT_EQ(FSPosixPathIdentity(imagepackage, &volume, &node), noErr);
    base.vRefNum = volume;
    base.parID = SInt32(node);
    const auto txt = testsupport::readfile(std::filesystem::path(imagepackage) / "TXT.rtf");
    Held rtfd(std::string(txt.begin(), txt.end()));
    rtftest::FakeTarget target;
    target.allowobjects = true;
    ASSERT_EQ(RTFDReadHandleCrutch(0, 0, target, rtfd.h, &base), 0);
    EXPECT_EQ(target.text.substr(0, 4), "dot ");
    ASSERT_EQ(target.objects.size(), 1u);
    EXPECT_EQ(target.objects[0].kind, FOUR_CHAR_CODE("PICT"));
    std::filesystem::remove_all(imagepackage);

    // A web archive named by an HFS path.
    testsupport::TempDir dir;
    Held archive(html);
    ASSERT_EQ(convertrtftowebarchive(archive.h), noErr); // not RTF: left as it was
    EXPECT_EQ(archive.text(), html);
    Held rtf("{\\rtf1 web}");
    ASSERT_EQ(convertrtftowebarchive(rtf.h), noErr);
    const std::string archivebytes = rtf.text();
    testsupport::writefile(dir / "a.webarchive", std::vector<unsigned char>(archivebytes.begin(), archivebytes.end()));
    CFURLRef url = CFURLCreateWithPosixPath((dir / "a.webarchive").string(), false);
    CFStringRef hfs = CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle);
    char hfstext[1024] = {};
    ASSERT_TRUE(CFStringGetCString(hfs, hfstext, sizeof hfstext, kCFStringEncodingMacRoman));
    CFRelease(hfs);
    CFRelease(url);
    Held path(hfstext);
    ASSERT_EQ(convertwebarchivetortfd(path.h), noErr);
    const std::filesystem::path made = path.text().c_str();
    EXPECT_TRUE(std::filesystem::exists(made / "TXT.rtf")) << path.text();

    // A free name: an HFS path ending in the package's name, no terminator.
    Handle name{};
    ASSERT_EQ(TempRTFDPathNameHFS(&name, kCFStringEncodingMacRoman), noErr);
    ASSERT_TRUE(name);
    const std::string text = textof(name);
    DisposeHandle(name);
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 5), ".rtfd");
    ASSERT_EQ(TempRTFDPathNameHFS(&name, kCFStringEncodingUTF8), noErr);
    EXPECT_EQ(std::filesystem::path(textof(name)).parent_path(), std::filesystem::path(FSTemporaryFolder()));
    EXPECT_FALSE(std::filesystem::exists(textof(name)));
    DisposeHandle(name);
    for (const auto& p : {package, made}) std::filesystem::remove_all(p); // the caller's to remove
}

// An RTFD package saved over an old one: the folder is reused, TXT.rtf
// replaced whole (keeping its permissions), other files stay, and no
// temporary file is left.
class SavedPackages : public wetest::Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
        settext("ab");
    }
};

TEST_F(SavedPackages, ReuseTheFolderAndReplaceTheText) {
    testsupport::TempDir dir;
    const std::filesystem::path package = dir / "a.rtfd";
    std::filesystem::create_directory(package);
    testsupport::writefile(package / "TXT.rtf", {'o', 'l', 'd'});
    std::filesystem::permissions(package / "TXT.rtf", std::filesystem::perms(0640));
    testsupport::writefile(package / "picture9.tiff", {'x'});
    ASSERT_EQ(FSWESave(0, -1, package.string(), FOUR_CHAR_CODE("RTFD"), 0, we), 0);
    const auto txt = testsupport::readfile(package / "TXT.rtf");
    const std::string rtf(txt.begin(), txt.end());
    EXPECT_EQ(rtf.substr(0, 5), "{\\rtf");
    EXPECT_NE(rtf.find("ab"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(package / "TXT.rtf").permissions(), std::filesystem::perms(0640));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(package)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TXT.rtf", "picture9.tiff"}));
    // A package that cannot be a folder.
    testsupport::writefile(dir / "file", {'f'});
    EXPECT_EQ(FSWESave(0, -1, (dir / "file").string(), FOUR_CHAR_CODE("RTFD"), 0, we), errnofolder);
}

// Without glueone every conversion answers 211, the first time and later.
TEST(ConversionsDeathTest, MissingPluginGives211ForTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, nothing bound yet
    EXPECT_EXIT(
        {
            testsupport::TempDir empty;
            setenv("VELMORA_PLUGIN_DIR", empty.path().c_str(), 1);
            Handle h = handleof(html);
            const bool all = converthtmltotext(h) == errnotextservices && converthtmltortfd(h) == errnotextservices &&
                             convertrtftohtml(h) == errnotextservices && textof(h) == html;
            std::_Exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
