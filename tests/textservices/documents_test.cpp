// glueone's document conversions: RTF to and from HTML, Word XML and web
// archives, RTFD packages, PDF text, and what outside tools make of our
// output (xmllint, plistutil, pdftotext, unzip).
#include "platform/cfbundle.h"
#include "platform/cfstring.h"
#include "tests/support/testsupport.h"
#include "tests/textservices/pdffixture.h"
#include "tests/textservices/plugins.h"
#include "textservices/glue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
std::string packagefolder; // where the plug-in is told to put its packages
} // namespace

// The program's private temporary folder, which glueone asks for by name.
extern "C" __attribute__((visibility("default"))) const char* vltemporaryfolder() {
    return packagefolder.c_str();
}

namespace {

using dataconversion = CFDataRef (*)(const uint8_t*, uint32_t);
using stringconversion = CFStringRef (*)(const uint8_t*, uint32_t);

// A 1 by 1 PNG.
const unsigned char pngbytes[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

std::string pnghex() {
    std::string out;
    char two[3];
    for (unsigned char b : pngbytes) std::snprintf(two, sizeof two, "%02x", b), out += two;
    return out;
}

// The document every round trip carries: styles, a centred paragraph, a
// link, a non-Latin-1 character, a tab and a picture.
std::string sample() {
    return "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0 Helvetica;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
           "\\pard\\qc{\\f1\\fs36\\b Title}\\par\n"
           "\\pard\\ql plain {\\i slanted} {\\ul under} {\\cf1 red}\\tab caf\\'8e \\u8364?\\par\n"
           "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1&c=2\"}}{\\fldrslt link text}}"
           "{\\pict\\pngblip\\picwgoal200\\pichgoal200 " +
           pnghex() + "}}";
}

std::string bytes(CFTypeRef object) {
    if (!object) return "<null>";
    if (CFGetTypeID(object) == CFDataGetTypeID()) {
        auto d = static_cast<CFDataRef>(object);
        return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), std::size_t(CFDataGetLength(d)));
    }
    if (CFGetTypeID(object) == CFStringGetTypeID()) {
        auto s = static_cast<CFStringRef>(object);
        std::vector<char> buffer(std::size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8)) + 1);
        CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8);
        return buffer.data();
    }
    return "<other>";
}

// Takes an owned result and gives its bytes.
std::string take(CFTypeRef object) {
    std::string out = bytes(object);
    if (object) CFRelease(object);
    return out;
}

std::vector<unsigned char> vec(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

class Documents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("VELMORA_PLUGIN_DIR");
        plugins.load({"glueone.bundle", "gluetwo.bundle"});
    }
    static void TearDownTestSuite() { plugins.release(); }
    void SetUp() override {
        work = std::make_unique<testsupport::TempDir>();
        temporary = std::make_unique<testsupport::TempDir>();
        packagefolder = temporary->path().string();
    }
    void TearDown() override { packagefolder.clear(); }

    template <class F> F fn(const char* name) { return plugins.fn<F>(name); }
    template <class F> std::string call(const char* name, const std::string& in) {
        return take(fn<F>(name)(reinterpret_cast<const uint8_t*>(in.data()), uint32_t(in.size())));
    }
    std::string rtfto(const char* name, const std::string& rtf) { return call<dataconversion>(name, rtf); }
    std::string plain(const std::string& rtf) { return call<stringconversion>("CreateRawTextFromRTFData", rtf); }
    std::filesystem::path save(const std::string& name, const std::string& data) {
        testsupport::writefile(work->path() / name, vec(data));
        return work->path() / name;
    }

    static inline plugintest::loadedplugins plugins;
    std::unique_ptr<testsupport::TempDir> work, temporary;
};

const char* const sampletext = "Title\nplain slanted under red\tcaf\xC3\xA9 \xE2\x82\xAC\nlink text";

TEST_F(Documents, RtfReadsAsPlainText) {
    const std::pair<std::string, std::string> cases[] = {
        {sample(), sampletext},
        {"{\\rtf1\\ansi a\\line b\\par c}", "a\nb\nc"},
        {"{\\rtf1\\ansi\\ansicpg1252 \\'e9\\uc2\\u233\\'3f\\'3fx}", "\xC3\xA9\xC3\xA9x"}, // \uc2 skips two bytes
        {"{\\rtf1{\\info{\\title no}}{\\*\\unknown gone}{\\stylesheet{x;}}kept}", "kept"},
        {"{\\rtf1 \\{braces\\} and \\\\}", "{braces} and \\"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"}, // a surrogate pair
        {"{\\rtf1 unbalanced {\\b group", "unbalanced group"},
    };
    for (const auto& [rtf, text] : cases) EXPECT_EQ(plain(rtf), text) << rtf;
    for (const char* bad : {"plain text", "{\\notrtf}", ""}) EXPECT_EQ(plain(bad), "<null>") << bad;
}

// Each format written from RTF and read back keeps the text, the styles, the
// alignment, the link and the picture. HTML reads back as flattened RTFD: its
// TXT.rtf names the picture, which follows it as a file of its own.
TEST_F(Documents, RoundTripsThroughEachFormat) {
    const struct {
        const char* writer;
        const char* reader;
        bool flat;
    } formats[] = {
        {"CreateHTMLFromRTFData", "CreateRTFDataFromHTML", true},
        {"CreateWordXMLFromRTFData", "CreateRTFDataFromWordXMLData", false},
    };
    for (const auto& f : formats) {
        std::string written = rtfto(f.writer, sample());
        ASSERT_NE(written, "<null>") << f.writer;
        std::string back = rtfto(f.reader, written);
        if (f.flat) {
            const auto files = plugintest::flatfiles(back);
            ASSERT_EQ(files.size(), 2u) << back;
            EXPECT_EQ(files[0].first, "TXT.rtf");
            EXPECT_EQ(files[1].first, "picture1.png");
            EXPECT_EQ(vec(files[1].second), std::vector<unsigned char>(std::begin(pngbytes), std::end(pngbytes)));
            back = files[0].second;
        }
        EXPECT_EQ(plain(back), sampletext) << f.reader;
        for (const char* part : {"\\qc", "\\b", "\\i", "\\ul", "\\fs36", "Times", "\\red255\\green0\\blue0",
                                 "HYPERLINK \"https://example.org/a?b=1&c=2\""})
            EXPECT_NE(back.find(part), std::string::npos) << f.reader << " lost " << part << "\n" << back;
        if (f.flat)
            EXPECT_NE(back.find("\\NeXTGraphic picture1.png"), std::string::npos) << back;
        else
            for (const std::string& part : {std::string("\\pngblip"), pnghex().substr(0, 60)})
                EXPECT_NE(back.find(part), std::string::npos) << f.reader << " lost " << part << "\n" << back;
    }

    // A web archive goes to RTFD: through a package.
    std::string archive = rtfto("CreateWebArchiveFromRTFData", sample());
    std::filesystem::path package = call<stringconversion>("CreateRTFDPackageFromWebArcData", archive);
    std::string rtf = bytes(nullptr);
    auto txt = testsupport::readfile(package / "TXT.rtf");
    rtf.assign(txt.begin(), txt.end());
    EXPECT_EQ(plain(rtf), sampletext);
    EXPECT_NE(rtf.find("\\NeXTGraphic picture1.png"), std::string::npos) << rtf;
    EXPECT_EQ(testsupport::readfile(package / "picture1.png"), std::vector<unsigned char>(std::begin(pngbytes), std::end(pngbytes)));
}

TEST_F(Documents, OutsideToolsReadOurOutput) {
    auto html = save("a.html", rtfto("CreateHTMLFromRTFData", sample()));
    EXPECT_EQ(testsupport::runcommand("xmllint --noout " + quoted(html) + " 2>&1 && echo ok"), "ok\n");
    EXPECT_EQ(testsupport::runcommand("xmllint --html --noout " + quoted(html) + " 2>&1 && echo ok"), "ok\n");

    auto docx = save("a.docx", rtfto("CreateWordXMLFromRTFData", sample()));
    std::string listing = testsupport::runcommand("unzip -Z1 " + quoted(docx));
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/media/image1.png"})
        EXPECT_NE(listing.find(part), std::string::npos) << part;
    for (const char* part : {"[[]Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels"})
        EXPECT_EQ(testsupport::runcommand("unzip -p " + quoted(docx) + " '" + part + "' | xmllint --noout - 2>&1 && echo ok"),
                  "ok\n")
            << part;

    // gluetwo's OpenDocument text: the type first and stored, XML parts.
    auto odt = save("a.odt", rtfto("ConvertRTFDataIntoOASIS", sample()));
    EXPECT_EQ(testsupport::runcommand("unzip -Z1 " + quoted(odt) + " | head -1"), "mimetype\n");
    EXPECT_NE(testsupport::runcommand("unzip -v " + quoted(odt) + " | grep ' mimetype'").find("Stored"), std::string::npos);
    EXPECT_EQ(testsupport::runcommand("unzip -p " + quoted(odt) + " mimetype"), "application/vnd.oasis.opendocument.text");
    for (const char* part : {"content.xml", "META-INF/manifest.xml"})
        EXPECT_EQ(testsupport::runcommand("unzip -p " + quoted(odt) + " " + part + " | xmllint --noout - 2>&1 && echo ok"), "ok\n")
            << part;
    EXPECT_EQ(testsupport::runcommand("unzip -p " + quoted(odt) + " content.xml | xmllint --xpath 'string(//*[local-name()=\"text\"])' -"),
              "Titleplain slanted under redcaf\xC3\xA9 \xE2\x82\xAClink text\n"); // the tab is an element
    EXPECT_EQ(plain(rtfto("CreateRTFDataFromWordXMLData", rtfto("ConvertRTFDataIntoOpenOfficeXML", sample()))), sampletext);

    auto archive = save("a.webarchive", rtfto("CreateWebArchiveFromRTFData", sample()));
    std::string xml = testsupport::runcommand("plistutil -i " + quoted(archive) + " -f xml");
    for (const char* key : {"WebMainResource", "WebResourceData", "text/html", "WebSubresources", "image/png", "picture1.png"})
        EXPECT_NE(xml.find(key), std::string::npos) << key << "\n" << xml;
}

// The pages' texts follow each other with nothing between them, as plain
// text, as RTF and in a package; a PDF without text is an empty document.
TEST_F(Documents, PdfTextIsThePagesTextsInOrder) {
    struct row {
        std::vector<std::string> pages;
        const char* text;
    } rows[] = {
        {{"First page", "Second page"}, "First pageSecond page"},
        {{"Only page"}, "Only page"},
        {{"One", "", "Three"}, "OneThree"},
        {{""}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::string pdf = pdfof(r.pages);
        EXPECT_EQ(call<stringconversion>("CreateRawTextFromPDFData", pdf), r.text);
        EXPECT_EQ(plain(rtfto("CreateRTFDataFromPDFData", pdf)), r.text);
        std::filesystem::path package = call<stringconversion>("CreateRTFDPackageFromPDF", save("doc.pdf", pdf).string());
        auto txt = testsupport::readfile(package / "TXT.rtf");
        EXPECT_EQ(plain(std::string(txt.begin(), txt.end())), r.text);
    }
    // What another reader makes of the same pages has the same words.
    const std::string pdf = pdfof({"First page", "Second page"});
    std::string other = testsupport::runcommand("pdftotext -enc UTF-8 " + quoted(save("two.pdf", pdf)) + " -");
    std::erase_if(other, [](char c) { return c == '\f' || c == '\n'; });
    EXPECT_EQ(call<stringconversion>("CreateRawTextFromPDFData", pdf), other);
}

// A package goes to a name drawn from the C library's generator ("%8lu.rtfd":
// decimal, padded on the left with spaces to eight characters), written whole
// under a name of its own and moved there in one step: what was there by
// that name is replaced, and nothing else is left in the folder.
TEST_F(Documents, PackagesGoWholeToTheDrawnName) {
    // The first seed whose first number has fewer than eight digits.
    unsigned shortseed = 1;
    for (;; ++shortseed) {
        ::srandom(shortseed);
        if (::random() < 10000000) break;
    }
    enum class before { nothing, emptyfolder, oldpackage, file };
    struct row {
        unsigned seed;
        before there;
    } rows[] = {
        {7, before::nothing},
        {shortseed, before::nothing},
        {11, before::emptyfolder},
        {13, before::oldpackage},
        {17, before::file},
    };
    for (const row& r : rows) {
        ::srandom(r.seed);
        char name[32];
        std::snprintf(name, sizeof name, "%8lu.rtfd", static_cast<unsigned long>(::random()));
        SCOPED_TRACE(std::string("'") + name + "'");
        const std::filesystem::path drawn = temporary->path() / name;
        switch (r.there) {
        case before::nothing: break;
        case before::emptyfolder: std::filesystem::create_directory(drawn); break;
        case before::oldpackage:
            std::filesystem::create_directory(drawn);
            testsupport::writefile(drawn / "TXT.rtf", vec("{\\rtf1 old}"));
            testsupport::writefile(drawn / "stale.png", vec("old"));
            break;
        case before::file: testsupport::writefile(drawn, vec("a file")); break;
        }
        EXPECT_EQ(name[0] == ' ', r.seed == shortseed);
        if (r.there == before::nothing) { // a free name is the one drawn
            ::srandom(r.seed);
            EXPECT_EQ(take(fn<CFStringRef (*)()>("TempRTFDPathName")()), drawn.string());
        }
        ::srandom(r.seed);
        const std::filesystem::path package = call<stringconversion>("CreateRTFDPackageFromHTML", "<p>Hello</p>");
        EXPECT_EQ(package, drawn);
        auto txt = testsupport::readfile(drawn / "TXT.rtf");
        EXPECT_EQ(plain(std::string(txt.begin(), txt.end())), "Hello");
        EXPECT_FALSE(std::filesystem::exists(drawn / "stale.png"));
        struct stat st;
        ASSERT_EQ(::stat(drawn.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(temporary->path())) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{name});
        std::filesystem::remove_all(drawn);
    }
}

// Packages are new folders of the private temporary folder, mode 0700, named
// "*.rtfd"; HTML and web archives are made from them.
TEST_F(Documents, PackagesAreNewPrivateFolders) {
    std::string html = "<p>one <img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==\" "
                       "width=\"10\" height=\"10\"></p><p>two</p>";
    std::filesystem::path a = call<stringconversion>("CreateRTFDPackageFromHTML", html);
    std::filesystem::path b = call<stringconversion>("CreateRTFDPackageFromHTML", html);
    for (const auto& p : {a, b}) {
        EXPECT_EQ(p.parent_path(), temporary->path());
        EXPECT_EQ(p.extension(), ".rtfd");
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::exists(p / "picture1.png"));
    }
    EXPECT_NE(a, b);

    std::string back = call<dataconversion>("CreateHTMLFromRTFDPackage", a.string());
    EXPECT_NE(back.find("<img src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos) << back;
    EXPECT_NE(back.find("two"), std::string::npos);
    std::string archive = call<dataconversion>("CreateWebArchiveFromRTFDPackage", a.string());
    EXPECT_EQ(archive.substr(0, 6), "bplist");
    std::string docx = call<dataconversion>("CreateWordXMLFromRTFDPackage", a.string());
    EXPECT_EQ(docx.substr(0, 2), "PK");
    // An attachment that is a symbolic link is not followed out of the package.
    std::filesystem::remove(a / "picture1.png");
    std::filesystem::create_symlink(b / "picture1.png", a / "picture1.png");
    EXPECT_EQ(call<dataconversion>("CreateHTMLFromRTFDPackage", a.string()).find("<img"), std::string::npos);
    for (const char* missing : {"/nonexistent/x.rtfd", ""})
        EXPECT_EQ(call<dataconversion>("CreateHTMLFromRTFDPackage", missing), "<null>") << missing;

    // A free name is given, nothing is made.
    std::filesystem::path free = take(fn<CFStringRef (*)()>("TempRTFDPathName")());
    EXPECT_EQ(free.parent_path(), temporary->path());
    EXPECT_EQ(free.extension(), ".rtfd");
    EXPECT_FALSE(std::filesystem::exists(free));
}

// Without the program's temporary folder the plug-in makes a private folder
// of its own; the packages made there belong to the caller and outlive the
// process, and only an emptied folder goes when the process ends.
TEST_F(Documents, PackagesOutliveTheProcessThatMadeThem) {
    struct row {
        const char* call;
        bool package;
    } rows[] = {{"CreateRTFDPackageFromHTML", true}, {"TempRTFDPathName", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.call);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            packagefolder.clear();
            ::setenv("TMPDIR", temporary->path().c_str(), 1);
            std::string made = r.package ? call<stringconversion>(r.call, "<p>kept</p>")
                                         : take(fn<CFStringRef (*)()>(r.call)());
            made += '\n';
            if (::write(fds[1], made.data(), made.size()) != ssize_t(made.size())) std::_Exit(2);
            ::close(fds[1]);
            plugins.release();  // what this process took, as the suite's end would
            std::exit(0);       // the plug-in's end-of-process tidying runs
        }
        ::close(fds[1]);
        std::string made;
        char buffer[512];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) made.append(buffer, std::size_t(n));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_FALSE(made.empty());
        const std::filesystem::path path = made.substr(0, made.size() - 1);
        const std::filesystem::path own = path.parent_path();
        EXPECT_EQ(own.parent_path(), temporary->path());
        EXPECT_EQ(std::filesystem::exists(path / "TXT.rtf"), r.package) << path;
        EXPECT_EQ(std::filesystem::exists(own), r.package) << own;
    }
}

TEST_F(Documents, HtmlImagesResolveAgainstTheBase) {
    auto base = work->path() / "site";
    std::filesystem::create_directories(base / "img");
    testsupport::writefile(base / "img" / "dot.png", std::vector<unsigned char>(std::begin(pngbytes), std::end(pngbytes)));
    testsupport::writefile(work->path() / "secret.png", std::vector<unsigned char>(std::begin(pngbytes), std::end(pngbytes)));
    auto convert = fn<CFStringRef (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t)>("CreateRTFDPackageFromHTMLAndBase");
    const struct {
        const char* html;
        bool picture;
    } cases[] = {
        {"<p>x<img src=\"img/dot.png\"></p>", true},
        {"<p>x<img src=\"../secret.png\"></p>", false}, // never above the base
        {"<p>x<img src=\"img/none.png\"></p>", false},
        {"<p>x<img src=\"http://example.org/dot.png\"></p>", false},
    };
    const std::string b = base.string();
    for (const auto& c : cases) {
        std::filesystem::path p = take(convert(reinterpret_cast<const uint8_t*>(c.html), uint32_t(std::strlen(c.html)),
                                               reinterpret_cast<const uint8_t*>(b.data()), uint32_t(b.size())));
        ASSERT_TRUE(std::filesystem::is_directory(p)) << c.html;
        EXPECT_EQ(std::filesystem::exists(p / "dot.png") || std::filesystem::exists(p / "secret.png"), c.picture)
            << c.html;
    }
}

// An image given by an absolute file URL is read from its file by each HTML
// reader: flattened RTFD carries it as a file after TXT.rtf, a package holds
// it. A file that is no image is no picture.
TEST_F(Documents, HtmlImagesOfAbsoluteFileUrlsAreRead) {
    const std::vector<unsigned char> png(std::begin(pngbytes), std::end(pngbytes));
    testsupport::writefile(work->path() / "dot.png", png);
    testsupport::writefile(work->path() / "notes.png", vec("no image here"));
    auto based = fn<CFStringRef (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t)>("CreateRTFDPackageFromHTMLAndBase");
    const std::string elsewhere = (work->path() / "site").string();
    std::filesystem::create_directories(elsewhere);
    for (const char* file : {"dot.png", "notes.png"}) {
        SCOPED_TRACE(file);
        const bool image = std::string(file) == "dot.png";
        const std::string html = "<p>Pic:</p><img src=\"file://" + (work->path() / file).string() + "\">";
        const auto files = plugintest::flatfiles(call<dataconversion>("CreateRTFDataFromHTML", html));
        ASSERT_EQ(files.size(), image ? 2u : 1u);
        EXPECT_EQ(files[0].first, "TXT.rtf");
        EXPECT_EQ(plain(files[0].second).rfind("Pic:", 0), 0u);
        if (image) {
            EXPECT_EQ(files[1].first, "dot.png");
            EXPECT_EQ(vec(files[1].second), png);
            EXPECT_NE(files[0].second.find("\\NeXTGraphic dot.png"), std::string::npos) << files[0].second;
        }
        const std::filesystem::path package = call<stringconversion>("CreateRTFDPackageFromHTML", html);
        EXPECT_EQ(std::filesystem::exists(package / "dot.png"), image) << package;
        const std::filesystem::path withbase =
            take(based(reinterpret_cast<const uint8_t*>(html.data()), uint32_t(html.size()),
                       reinterpret_cast<const uint8_t*>(elsewhere.data()), uint32_t(elsewhere.size())));
        EXPECT_EQ(std::filesystem::exists(withbase / "dot.png"), image) << withbase;
    }
}

// Word 97-2003 documents are read by running wvRTF, found on PATH, with the
// document's path. The real one on a document the office converter wrote
// (tests/richtext/wordimport_test.cpp says how): it ends each paragraph with
// a bare line feed, and leaves line breaks and table cells as Word's bytes.
TEST_F(Documents, WordDocumentsGoThroughWvRTF) {
    const std::vector<unsigned char> doc =
        testsupport::readfile(testsupport::sourcedir() / "tests" / "richtext" / "fixtures" / "paragraphs.doc");
    const std::string bytes(doc.begin(), doc.end());
    const std::string text = "First paragraph, bold and italic\n\nThird\nbroken line\nTab\tcaf\xC3\xA9\na1\nb1\n\nLast";
    EXPECT_EQ(call<stringconversion>("CreateRawTextFromWordData", bytes), text);
    const std::string rtf = rtfto("CreateRTFDataFromWordData", bytes);
    EXPECT_EQ(plain(rtf), text);
    EXPECT_NE(rtf.find("\\b bold}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\i italic}"), std::string::npos) << rtf;
    EXPECT_TRUE(std::filesystem::is_empty(temporary->path())); // the document's copy is removed
}

// The converters on PATH are run only where the user cannot change them,
// since a script can write wherever the user can. The tests' stand-ins lie in
// folders of the user's own: they are the system's only for root, whose own
// folders are. Run as anyone else, a stand-in is never run and gives what no
// converter gives; the system's folders are left off the path then, so that
// no converter installed there answers in its place.
bool standinsrun() { return ::geteuid() == 0; }

// A reading that fails gives nothing, and a crashed one is tried again; here
// small scripts on PATH stand in for wvRTF, to fail, crash and write what is
// no RTF.
TEST_F(Documents, WordReadingsThatFailOrCrash) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const bool runs = standinsrun();
    const struct {
        const char* script;
        const char* text; // null: nothing
    } cases[] = {
        {"#!/bin/sh\nprintf '{\\\\rtf1 half'; exit 1\n", nullptr},
        // a crashed run is tried again (the real one crashes at random)
        {"#!/bin/sh\ntest -f \"$1\" && grep -q DOCBYTES \"$1\" || exit 1\n"
         "test -f \"$1.crashed\" || { touch \"$1.crashed\"; kill -SEGV $$; }\n"
         "printf '{\\\\rtf1 again}'\n",
         "again"},
        // and again: the real one crashes on one run in four, so four
        // crashes in a row come once in 256 readings
        {"#!/bin/sh\nn=$(ls \"$1\".crashed* 2>/dev/null | wc -l)\n"
         "test $n -ge 4 || { touch \"$1.crashed$n\"; kill -SEGV $$; }\n"
         "printf '{\\\\rtf1 at last}'\n",
         "at last"},
        {"#!/bin/sh\nkill -SEGV $$\n", nullptr}, // one that always crashes is given up
        {"#!/bin/sh\nprintf 'no rtf at all'\n", nullptr},
    };
    for (const auto& c : cases) {
        testsupport::TempDir bin;
        testsupport::writefile(bin / "wvRTF", vec(c.script));
        std::filesystem::permissions(bin / "wvRTF", std::filesystem::perms::owner_all);
        setenv("PATH", (bin.path().string() + (runs ? ":" + path : std::string())).c_str(), 1);
        std::string rtf = rtfto("CreateRTFDataFromWordData", "DOCBYTES");
        std::string text = call<stringconversion>("CreateRawTextFromWordData", "DOCBYTES");
        setenv("PATH", path.c_str(), 1);
        const char* read = runs ? c.text : nullptr;
        EXPECT_EQ(text, read ? read : "<null>") << c.script;
        if (read) EXPECT_EQ(plain(rtf), read);
        else EXPECT_EQ(rtf, "<null>");
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary->path())); // the document's copy is removed
}

// Word 97-2003 documents are written by the office suite's converter,
// "soffice" on PATH, run with an argument vector in a private folder; here
// small scripts answer as it would, fail, or are missing.
TEST_F(Documents, WordDocumentsAreWrittenByTheOfficeConverter) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const bool runs = standinsrun();
    // What the converter writes: the compound file's mark, then what it was
    // given, so the test sees the input and its kind.
    const std::string writes = "#!/bin/sh\n"
                               "for a; do case $prev in --outdir) out=$a;; --convert-to) to=$a;; esac; prev=$a; done\n"
                               "test \"$to\" = 'doc:MS Word 97' || exit 3\n"
                               "case \"$1\" in -env:UserInstallation=file:///*) ;; *) exit 4;; esac\n"
                               "mkdir -p \"$out\" && name=$(basename \"$a\") &&\n"
                               "{ printf '\\320\\317\\021\\340\\241\\261\\032\\341'; echo \"$name\"; } > \"$out/${name%.*}.doc\"\n";
    const struct {
        const char* script;  // null: no converter installed
        bool made;
    } cases[] = {
        {writes.c_str(), true},
        {"#!/bin/sh\nexit 1\n", false},
        {"#!/bin/sh\nfor a; do case $prev in --outdir) out=$a;; esac; prev=$a; done\n"
         "mkdir -p \"$out\" && echo 'not a compound file' > \"$out/in.doc\"\n",
         false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "no converter");
        testsupport::TempDir bin;
        if (c.script) {
            testsupport::writefile(bin / "soffice", vec(c.script));
            std::filesystem::permissions(bin / "soffice", std::filesystem::perms::owner_all);
        }
        // Without a converter the path holds only the tools of the system
        // folders that are not the office.
        setenv("PATH", (bin.path().string() + (c.script && runs ? ":" + path : std::string())).c_str(), 1);
        const std::string fromrtf = rtfto("CreateWordDataFromRTFData", sample());
        std::filesystem::path package = call<stringconversion>("CreateRTFDPackageFromHTML", "<p>Hello</p>");
        const std::string fromfolder = take(fn<dataconversion>("CreateWordDataFromRTFDPackage")(
            reinterpret_cast<const uint8_t*>(package.c_str()), uint32_t(package.string().size())));
        std::filesystem::remove_all(package);
        setenv("PATH", path.c_str(), 1);
        const std::string mark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        EXPECT_EQ(fromrtf, c.made && runs ? mark + "in.rtf\n" : "<null>");
        EXPECT_EQ(fromfolder, c.made && runs ? mark + "in.docx\n" : "<null>");
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary->path()));  // the private folders are removed
}

TEST_F(Documents, UnreadableInputGivesNull) {
    const std::string junk = "no document at all";
    for (const char* name : {"CreateRTFDataFromWordData", "CreateRTFDataFromWordXMLData", "CreateRTFDataFromPDFData",
                             "CreateWordXMLFromRTFData", "CreateHTMLFromRTFData", "CreateWebArchiveFromRTFData",
                             "CreateWordDataFromRTFData"}) {
        EXPECT_EQ(rtfto(name, junk), "<null>") << name;
        EXPECT_EQ(take(fn<dataconversion>(name)(nullptr, 5)), "<null>") << name;
        EXPECT_EQ(take(fn<dataconversion>(name)(reinterpret_cast<const uint8_t*>("x"), 0)), "<null>") << name;
    }
    for (const char* name : {"CreateRTFDPackageFromWordData", "CreateRTFDPackageFromWordXML",
                             "CreateRTFDPackageFromWebArcData", "CreateRawTextFromWordData"})
        EXPECT_EQ(call<stringconversion>(name, junk), "<null>") << name;
    EXPECT_TRUE(std::filesystem::is_empty(temporary->path())); // nothing left behind

    // A web archive file that cannot be read gives null; a malformed one
    // still gives a package.
    EXPECT_EQ(call<stringconversion>("CreateRTFDPackageFromWebArchive", (work->path() / "none").string()), "<null>");
    std::filesystem::path p = call<stringconversion>("CreateRTFDPackageFromWebArchive", save("bad.webarchive", junk).string());
    EXPECT_TRUE(std::filesystem::exists(p / "TXT.rtf")) << p;
}

} // namespace
