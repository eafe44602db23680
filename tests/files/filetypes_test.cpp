#include "files/filetypes.h"

#include "files/filelayer.h"
#include "filetest.h"
#include "platform/textutils.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace filetest;

TEST(FileTypes, ExtensionTableByDragKeys) {
    struct {
        const char* ext;
        OSType plain, shift, control;
    } cases[] = {
        {".Html", FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("HTML"), FOUR_CHAR_CODE("TEXT")},
        {".webarchive", FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("TEXT")},
        {".txt", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("TEXT")},
        {".jpg", 0, 0, 0},
        {".PDF", FOUR_CHAR_CODE("PDF "), FOUR_CHAR_CODE("PDF "), FOUR_CHAR_CODE("PDF ")},
        {".docx", FOUR_CHAR_CODE("DOCX"), FOUR_CHAR_CODE("DOCX"), FOUR_CHAR_CODE("DOCX")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileTypeFromExtensionWithKeys(pstring(c.ext), false, false), c.plain) << c.ext;
        EXPECT_EQ(FileTypeFromExtensionWithKeys(pstring(c.ext), true, false), c.shift) << c.ext;
        EXPECT_EQ(FileTypeFromExtensionWithKeys(pstring(c.ext), false, true), c.control) << c.ext;
    }
    EXPECT_EQ(FileExtensionToType(pstring("Read Me.rtf")), FOUR_CHAR_CODE("RTF "));
    EXPECT_EQ(FileExtensionToType(pstring("README")), 0u);
}

TEST(FileTypes, SniffingIconvSamples) {
    testsupport::TempDir dir;
    const std::string sample = "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, na\xC3\xAF" "ve";
    testsupport::writefile(dir / "utf8", std::vector<unsigned char>(sample.begin(), sample.end()));
    auto run = [&](const std::string& command) {
        const std::string out = testsupport::runcommand(command);
        return std::vector<unsigned char>(out.begin(), out.end());
    };
    const std::string in = (dir / "utf8").string();
    if (testsupport::runcommand("command -v iconv").empty()) GTEST_SKIP() << "no iconv";
    struct {
        std::string command;
        UInt32 expected;
        std::size_t dropped;
    } cases[] = {
        {"cat " + in, kTextEncodingUTF8, 0},
        {"printf '\\357\\273\\277'; cat " + in, kTextEncodingUTF8, 3},
        {"iconv -f UTF-8 -t UTF-16 " + in, 0, 2},  // with a byte-order mark, either order
        {"iconv -f UTF-8 -t UTF-16LE " + in, kTextEncodingUTF16LE, 0},
        {"iconv -f UTF-8 -t UTF-16BE " + in, kTextEncodingUTF16BE, 0},
        {"iconv -f UTF-8 -t MACINTOSH " + in, 0, 0},
    };
    for (const auto& c : cases) {
        const auto bytes = run(c.command);
        Handle h;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
        const UInt32 found = sniffEncoding(h);
        if (c.expected) EXPECT_EQ(found, c.expected) << c.command;
        else if (c.dropped) EXPECT_TRUE(found == kTextEncodingUTF16BE || found == kTextEncodingUTF16LE) << c.command;
        else EXPECT_EQ(found, 0u) << c.command;
        EXPECT_EQ(std::size_t(GetHandleSize(h)), bytes.size() - c.dropped) << c.command;
        DisposeHandle(h);
    }
    // The Mac Roman reading equals iconv's.
    const auto roman = run("iconv -f UTF-8 -t MACINTOSH " + in);
    std::string ours;
    ASSERT_TRUE(Utf8ToMacRoman(sample, ours));
    EXPECT_EQ(std::string(roman.begin(), roman.end()), ours);
    Handle bom = texthandle("\xFE\xFF");
    EXPECT_EQ(sniffEncoding(bom), kTextEncodingUTF16BE);
    EXPECT_EQ(GetHandleSize(bom), 0);
    DisposeHandle(bom);
    Handle rtf = texthandle("{\\rtf1 x}");
    EXPECT_EQ(sniffEncoding(rtf), 0u);
    DisposeHandle(rtf);
}

TEST(FileTypes, UnicodeFormsConvertWhole) {
    // Three-byte UTF-8 characters from two-byte UTF-16 ones: 1.5 bytes per input byte.
    const std::string utf8 = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89";  // three CJK characters
    Handle h = texthandle(utf8);
    ASSERT_EQ(convertextencoding(h, 2, 4), noErr);
    EXPECT_EQ(textof(h), std::string("\x4E\x00\x4E\x8C\x4E\x09", 6));
    ASSERT_EQ(convertextencoding(h, 4, 2), noErr);
    EXPECT_EQ(textof(h), utf8);
    ASSERT_EQ(convertextencoding(h, 2, 7), noErr);
    EXPECT_EQ(GetHandleSize(h), 12);
    ASSERT_EQ(convertextencoding(h, 7, 5), noErr);
    EXPECT_EQ(textof(h), std::string("\x00\x4E\x8C\x4E\x09\x4E", 6));
    DisposeHandle(h);
    // Plain letters between characters of every length, in each form and back:
    // the result is as long as its characters, whatever the input's length.
    const struct {
        const char* name;
        std::string utf8, utf16be;
    } mixed[] = {
        {"plain", "abc\r", std::string("\0a\0b\0c\0\r", 8)},
        {"two bytes", "a\xC3\xA9z", std::string("\0a\0\xE9\0z", 6)},
        {"four bytes", "x\xF0\x9F\x98\x80y", std::string("\0x\xD8\x3D\xDE\x00\0y", 8)},
        {"every length", "A\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80", std::string("\0A\0\xE9\x4E\x00\xD8\x3D\xDE\x00", 10)},
        {"empty", "", ""},
    };
    for (const auto& c : mixed) {
        SCOPED_TRACE(c.name);
        Handle m = texthandle(c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 4), noErr);
        EXPECT_EQ(textof(m), c.utf16be);
        ASSERT_EQ(convertextencoding(m, 4, 2), noErr);
        EXPECT_EQ(textof(m), c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 6), noErr);
        ASSERT_EQ(convertextencoding(m, 6, 2), noErr);
        EXPECT_EQ(textof(m), c.utf8);
        DisposeHandle(m);
    }
    // UTF-8 to little-endian UTF-16 and to the host's order.
    for (const auto& c : mixed) {
        SCOPED_TRACE(c.name);
        std::string le = c.utf16be;
        for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        Handle m = texthandle(c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 5), noErr);
        EXPECT_EQ(textof(m), le);
        DisposeHandle(m);
        m = texthandle(c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 0), noErr);
        const UInt16 one = 1;
        EXPECT_EQ(textof(m), *reinterpret_cast<const UInt8*>(&one) ? le : c.utf16be);
        DisposeHandle(m);
    }
    // Malformed input leaves the handle as it was, whatever the form asked.
    for (const char* malformed : {"ok\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xE4\xB8z",
                                  "\xF0\x8F\xBF\xBF", "\xE0\x9F\xBF", "\xF5\x80\x80\x80"}) {
        for (UInt32 to : {0u, 4u, 5u, 6u}) {
            Handle bad = texthandle(malformed);
            EXPECT_NE(convertextencoding(bad, 2, to), noErr) << malformed << " to " << to;
            EXPECT_EQ(textof(bad), malformed);
            DisposeHandle(bad);
        }
    }
    EXPECT_EQ(convertextencoding(Handle(), 2, 4), noErr);
}

TEST(FileTypes, FactsOfAFile) {
    testsupport::TempDir dir;
    testsupport::writefile(dir / "page.html", {'<'});
    FSRef ref;
    ASSERT_EQ(posixpath2fsref((dir / "page.html").c_str(), &ref), 0);
    OSType type = 0, creator = 0;
    Str255 ext, kind, content;
    ASSERT_EQ(FSTypeAndExtension(&ref, &type, &creator, ext, kind, content, false), noErr);
    EXPECT_EQ(type, FOUR_CHAR_CODE("HTML"));
    EXPECT_EQ(creator, 0x3F3F3F3Fu);
    EXPECT_EQ(str(ext), ".html");
    if (std::filesystem::exists("/usr/share/mime/globs2")) {
        EXPECT_EQ(str(content), "text/html");
        EXPECT_FALSE(str(kind).empty());
    }
}

// The text of a dropped file: Unicode forms (with or without a byte-order
// mark) become Mac Roman, and line ends of other systems become returns.
TEST(FileTypes, DroppedFilesAsText) {
    testsupport::TempDir dir;
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"one\r\ntwo\nthree\r", "one\rtwo\rthree\r"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "caf\x8E"},
        {std::string("h\0i\0\xE9\0\r\0\n\0", 10), "hi\x8E\r"},  // UTF-16LE without a mark
        {std::string("\xFE\xFF\0h\0i", 6), "hi"},
        {"plain \x8E", "plain \x8E"},  // Mac Roman stays as it is
        {"", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = (dir / ("f" + std::to_string(++n) + ".txt")).string();
        testsupport::writefile(path, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        HFSFlavor file;
        ASSERT_TRUE(veldrag::hfsflavor(path, &file));
        DragRef drag;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        Handle text = NewHandle(0);
        ASSERT_EQ(translatehfsproc(drag, 1, FOUR_CHAR_CODE("TEXT"), text), noErr) << n;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text))), c.text)
            << n;
        EXPECT_EQ(translatehfsproc(drag, 1, FOUR_CHAR_CODE("PICT"), text), badDragFlavorErr);
        DisposeHandle(text);
        DisposeDrag(drag);
    }
    // An item that names no file.
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "x", 1, 0), noErr);
    Handle text = NewHandle(0);
    EXPECT_EQ(translatehfsproc(drag, 1, FOUR_CHAR_CODE("TEXT"), text), badDragFlavorErr);
    DisposeHandle(text);
    DisposeDrag(drag);
}

// Documents dropped for their text come as the plain text the text services
// make of them; a document they cannot read gives no text, not its bytes.
TEST(FileTypes, DroppedDocumentsAsPlainText) {
    testsupport::TempDir dir;
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} plain\\par next}";
    testsupport::writefile(dir / "note.rtf", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    std::filesystem::create_directory(dir / "pack.rtfd");
    testsupport::writefile(dir / "pack.rtfd" / "TXT.rtf", std::vector<unsigned char>(rtf.begin(), rtf.end()));
    {
        std::ofstream(dir / "page.html") << "<html><body><p><b>Caf\xC3\xA9</b> au lait</p><p>two</p></body></html>";
        std::filesystem::create_directories(dir / "zip" / "word");
        std::ofstream(dir / "zip" / "word" / "document.xml")
            << "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
               "2006/main\"><w:body><w:p><w:r><w:t>From Word</w:t></w:r></w:p></w:body></w:document>";
    }
    ASSERT_EQ(testsupport::runcommand("cd '" + (dir / "zip").string() + "' && zip -qr ../letter.docx word && echo ok"),
              "ok\n");
    std::ofstream(dir / "broken.docx") << "not a zip at all";
    struct {
        const char* name;
        OSErr err;
        std::string text;
    } cases[] = {
        {"page.html", noErr, "Caf\x8E au lait\rtwo"},
        {"note.rtf", noErr, "Bold plain\rnext"},
        {"pack.rtfd", noErr, "Bold plain\rnext"},
        {"letter.docx", noErr, "From Word"},
        {"broken.docx", badDragFlavorErr, ""},
    };
    for (const auto& c : cases) {
        HFSFlavor file;
        ASSERT_TRUE(veldrag::hfsflavor((dir / c.name).string(), &file)) << c.name;
        DragRef drag;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        Handle text = NewHandle(0);
        EXPECT_EQ(translatehfsproc(drag, 1, FOUR_CHAR_CODE("TEXT"), text), c.err) << c.name;
        std::string got(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
        // The services may end a paragraph's text with its return.
        while (!got.empty() && got.back() == '\r') got.pop_back();
        EXPECT_EQ(got, c.text) << c.name;
        DisposeHandle(text);
        DisposeDrag(drag);
    }
}
