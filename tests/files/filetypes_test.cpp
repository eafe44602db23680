/*
 * Checks how a file's name and bytes decide its type, text encoding and dragged text. The first
 * tests call the conversion functions directly, on handles they make and dispose of themselves.
 * The drag tests run a whole drag on a headless desktop: the fixture opens a window, its drop
 * method stores what to ask for in a shared request, and the window's receive handler writes the
 * answer back there while the drag is tracked. The request must therefore be filled before
 * tracking starts and read only after it ends.
 */
#include "files/filetypes.h"

#include "files/filelayer.h"
#include "filetest.h"
#include "platform/drag.h"
#include "platform/textutils.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace filetest;

// Each row gives the type expected with no key, with shift and with control, in that order. The
// mixed case of ".Html" and ".PDF" shows that the lookup ignores case, and ".jpg" shows that an
// ending outside the table gives 0 whatever the key. For ".Html" all three answers differ, so
// swapped key arguments would show there.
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
    // This lookup takes a whole file name and uses what follows the dot; a name without one gives
    // 0.
    EXPECT_EQ(FileExtensionToType(pstring("Read Me.rtf")), FOUR_CHAR_CODE("RTF "));
    EXPECT_EQ(FileExtensionToType(pstring("README")), 0u);
}

TEST(FileTypes, SniffingIconvSamples) {
    testsupport::TempDir dir;
    // The literal is split after \xA9 because the "e" that follows is a hex digit and would
    // otherwise be read as part of the escape.
    const std::string sample = "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, na\xC3\xAF" "ve";
    testsupport::writefile(dir / "utf8", std::vector<unsigned char>(sample.begin(), sample.end()));
    auto run = [&](const std::string& command) {
        const std::string out = testsupport::runcommand(command);
        return std::vector<unsigned char>(out.begin(), out.end());
    };
    const std::string in = (dir / "utf8").string();
    // The skip leaves the whole test, so the checks further down that don't use iconv are not run
    // either.
    if (testsupport::runcommand("command -v iconv").empty()) GTEST_SKIP() << "no iconv";
    // A nonzero expected encoding must match exactly. With 0 and some bytes dropped, either order
    // of UTF-16 will do, since iconv picks the order; with 0 and nothing dropped, no encoding may
    // be found. The octal bytes in the second row are EF BB BF, the UTF-8 byte-order mark.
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
        // Sniffing also edits the handle: a byte-order mark is cut from it, so the size is taken
        // after the call. The marked UTF-8 sample must come back 3 bytes shorter, an unmarked one
        // at full length.
        EXPECT_EQ(std::size_t(GetHandleSize(h)), bytes.size() - c.dropped) << c.command;
        DisposeHandle(h);
    }
    // The Mac Roman reading equals iconv's.
    const auto roman = run("iconv -f UTF-8 -t MACINTOSH " + in);
    std::string ours;
    ASSERT_TRUE(Utf8ToMacRoman(sample, ours));
    EXPECT_EQ(std::string(roman.begin(), roman.end()), ours);
    // A handle holding nothing but the mark still names its encoding and ends up empty, not
    // refused.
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
    // The numbers select the form converted from and to: 2 takes and gives UTF-8, 4 big-endian
    // UTF-16, 5 little-endian UTF-16, and 7 gives four bytes a character. The handle is converted
    // in place, so each call starts from the last one's result: 9 bytes become 6, then 9, 12 and 6
    // again.
    Handle h = texthandle(utf8);
    ASSERT_EQ(convertextencoding(h, 2, 4), noErr);
    // The length is passed because the text holds a zero byte, where a plain C string would end.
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
        // F0 9F 98 80 is U+1F600, beyond 16 bits, so UTF-16 needs the surrogate pair D83D DE00 for
        // it. In the row of every length, 1+2+3+4 bytes of UTF-8 become 2+2+2+4 of UTF-16: 10
        // bytes either way, though the characters' boundaries fall elsewhere.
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
        // Swapping each pair of bytes turns the big-endian text into little-endian. Testing i + 1
        // against the size also covers the empty row, where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        Handle m = texthandle(c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 5), noErr);
        EXPECT_EQ(textof(m), le);
        DisposeHandle(m);
        m = texthandle(c.utf8);
        ASSERT_EQ(convertextencoding(m, 2, 0), noErr);
        // The byte of this 1 at the lowest address is 1 on a little-endian host and 0 on a
        // big-endian one, which picks the text expected from form 0.
        const UInt16 one = 1;
        EXPECT_EQ(textof(m), *reinterpret_cast<const UInt8*>(&one) ? le : c.utf16be);
        DisposeHandle(m);
    }
    // Malformed input leaves the handle as it was, whatever the form asked.
    for (const char* malformed : {"ok\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80", "\xE4\xB8z",
                                  "\xF0\x8F\xBF\xBF", "\xE0\x9F\xBF", "\xF5\x80\x80\x80"}) {
        // The inputs cover sequences cut short at the end or by a plain letter, a stray
        // continuation byte, overlong forms, an encoded surrogate (ED A0 80) and values past
        // U+10FFFF (F4 90 80 80).
        for (UInt32 to : {0u, 4u, 5u, 6u}) {
            Handle bad = texthandle(malformed);
            EXPECT_NE(convertextencoding(bad, 2, to), noErr) << malformed << " to " << to;
            EXPECT_EQ(textof(bad), malformed);
            DisposeHandle(bad);
        }
    }
    // A null handle counts as nothing to convert, not as an error.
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
    // The content type and kind are checked only where the shared MIME database is installed.
    if (std::filesystem::exists("/usr/share/mime/globs2")) {
        EXPECT_EQ(str(content), "text/html");
        EXPECT_FALSE(str(kind).empty());
    }
}

namespace {

struct Answer {
    // Starts as neither noErr nor badDragFlavorErr, so a handler that never ran cannot pass for
    // either expected result.
    OSErr err = 1;
    std::string text;
};
struct Request {
    UInt32 item = 0;
    FourCharCode flavor = 0;
    Answer answer;
};
// Shared by the drop method and the receive handler; it holds one question and its answer at a
// time.
Request request;

// The window's receive handler: the requested item's flavor, translated.
OSErr receivefile(WindowRef, void*, DragRef drag) {
    // The translation fills this empty handle, and the text is copied out before the handle goes.
    // A failed translation is reported only through the answer, as the handler itself returns
    // noErr regardless.
    Handle h = NewHandle(0);
    request.answer.err = translatehfsproc(drag, request.item, request.flavor, h);
    request.answer.text.assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return noErr;
}

// Files dragged over a window of the headless desktop with keys held: the
// window's receive handler asks each item for 'TEXT', as a receiver of the
// drag would.
class FileDragText : public ::testing::Test {
protected:
    // The desktop has to be open before the window is made; teardown goes the opposite way.
    void SetUp() override {
        host = testsupport::opendesktop();
        veldrag::reset();
        const Rect content{40, 20, 240, 320};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
        ShowWindow(window);
    }
    void TearDown() override {
        DisposeWindow(window);
        veldrag::reset();
        testsupport::closedesktop(host);
    }
    // Drags the files (POSIX paths) with the keys and asks item `asked` (1 on)
    // for the flavor when the drag is dropped.
    Answer drop(const std::vector<std::filesystem::path>& files, UInt16 keys, UInt32 asked,
                FourCharCode flavor = FOUR_CHAR_CODE("TEXT")) {
        DragRef drag;
        EXPECT_EQ(NewDrag(&drag), noErr);
        // Item references count from 1, so the number asked for matches a file's place in the
        // list.
        UInt32 n = 0;
        for (const auto& f : files) {
            HFSFlavor file;
            EXPECT_TRUE(veldrag::hfsflavor(f.string(), &file)) << f;
            EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(++n), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        }
        // Replacing the whole request also clears the previous drop's answer.
        request = Request{asked, flavor, {}};
        EXPECT_EQ(InstallReceiveHandler(&receivefile, window, nullptr), noErr);
        const Point from{100, 100}, to{120, 140};
        // The pointer's steps are queued first, since tracking takes over until the drop. The keys
        // go both to the host and into the event that starts the drag.
        host->drag(from, to, 4, keys);
        EventRecord event{mouseDown, 0, 0, from, keys};
        EXPECT_EQ(TrackDrag(drag, &event, RgnHandle()), noErr);
        while (host->stepsleft()) velevents::pump(0);
        // By now the loop above has run the steps still queued, so none reach the next drop. Each
        // drop installs the handler anew and so must remove it.
        RemoveReceiveHandler(&receivefile, window);
        DisposeDrag(drag);
        return request.answer;
    }

    std::unique_ptr<velhost::HeadlessHost> host;
    WindowRef window;

};

// A dragged file asked for as text gives its path (POSIX with option, lines
// of paths for several items); its contents only when it is dragged alone
// with command (text in Mac Roman with returns; with shift, a document's
// plain text) or control (the bytes as they are). Property lists and ".txtn"
// files give their text.
TEST_F(FileDragText, PathsOrContentsByTheKeys) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    auto write = [&](const char* name, const std::string& bytes) {
        testsupport::writefile(dir / name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        return dir / name;
    };
    const fs::path plain = write("plain.txt", "one\r\ntwo\n"), other = write("other.txt", "x");
    const fs::path bom = write("bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9");
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} plain\\par next}";
    const fs::path note = write("note.rtf", rtf);
    fs::create_directory(dir / "pack.rtfd");
    write("pack.rtfd/TXT.rtf", rtf);
    fs::create_directory(dir / "sub");
    // This file and the ".txtn" one contain zero bytes, hence the explicit lengths of 44 and 16.
    const fs::path plist =
        write("data.plist", std::string("bplist00Rhi\x08\0\0\0\0\0\0\1\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0B", 44));
    const fs::path txtn = write("words.txtn", std::string("\0\0\0\0utxt\0\0\0\4\0h\0i", 16));
    const fs::path page = write("page.html", "<html><body><p>Caf\xC3\xA9 au lait</p><p>two</p></body></html>");
    fs::create_directories(dir / "zip" / "word");
    write("zip/word/document.xml",
          "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
          "2006/main\"><w:body><w:p><w:r><w:t>From Word</w:t></w:r></w:p></w:body></w:document>");
    // Zipping from inside the folder makes the entry's name start with "word/". The echo runs only
    // if zip succeeded, so the output alone proves the archive was made.
    ASSERT_EQ(testsupport::runcommand("cd '" + (dir / "zip").string() + "' && zip -qr ../letter.docx word && echo ok"),
              "ok\n");
    const fs::path letter = dir / "letter.docx", broken = write("broken.docx", "not a zip at all");
    // An item after the first puts a return before its path, so the items' texts joined in order
    // form lines.
    const std::string one = "\r";
    struct {
        const char* what;
        std::vector<fs::path> files;
        UInt16 keys;
        UInt32 item;
        // With command, "one\r\ntwo\n" becomes "one\rtwo\r": a CR LF pair and a lone LF each give
        // one return. In the "bom.txt" row the mark is dropped and C3 A9 becomes 8E, the Mac Roman
        // é.
        std::string text;
        OSErr err = noErr;
    } cases[] = {
        {"a file alone", {plain}, 0, 1, hfs(plain)},
        {"with option", {plain}, optionKey, 1, plain.string()},
        {"the second of two", {plain, other}, 0, 2, one + hfs(other)},
        {"the first of two", {plain, other}, cmdKey, 1, hfs(plain)},
        {"a package", {dir / "pack.rtfd"}, 0, 1, hfs(dir / "pack.rtfd")},
        {"a folder", {dir / "sub"}, cmdKey, 1, hfs(dir / "sub") + ":"},
        {"with command", {plain}, cmdKey, 1, "one\rtwo\r"},
        {"with control", {plain}, controlKey, 1, "one\r\ntwo\n"},
        {"unicode with command", {bom}, cmdKey, 1, "caf\x8E"},
        {"rtf with command", {note}, cmdKey, 1, rtf},
        {"rtf with command and shift", {note}, cmdKey | shiftKey, 1, "Bold plain\rnext"},
        {"a package with command and shift", {dir / "pack.rtfd"}, cmdKey | shiftKey, 1, "Bold plain\rnext"},
        {"html with command and shift", {page}, cmdKey | shiftKey, 1, "Caf\x8E au lait\rtwo"},
        {"word xml with command and shift", {letter}, cmdKey | shiftKey, 1, "From Word"},
        {"a document that cannot be read", {broken}, cmdKey | shiftKey, 1, "", badDragFlavorErr},
        {"a property list with command", {plist}, cmdKey, 1, "<string>hi</string>"},
        {"a property list with control", {plist}, controlKey, 1, std::string("bplist00Rhi", 11)},
        {"a txtn with command", {txtn}, cmdKey, 1, "hi"},
    };
    for (const auto& c : cases) {
        Answer a = drop(c.files, c.keys, c.item);
        EXPECT_EQ(a.err, c.err) << c.what;
        // The services may end a paragraph's text with its return.
        if (c.keys & shiftKey)
            while (!a.text.empty() && a.text.back() == '\r') a.text.pop_back();
        // For the property list only a fragment is given, so it is searched for within the text;
        // other rows must match in full.
        if (c.files[0] == plist)
            EXPECT_NE(a.text.find(c.text), std::string::npos) << c.what << ": " << a.text;
        else
            EXPECT_EQ(a.text, c.text) << c.what;
    }
    // The same file and key that give contents as 'TEXT' are refused for another flavor.
    EXPECT_EQ(drop({plain}, cmdKey, 1, FOUR_CHAR_CODE("PICT")).err, badDragFlavorErr);
}

} // namespace
