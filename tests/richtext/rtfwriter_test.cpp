// The RTF writer: output streams, the exact bytes of small documents from a
// real text record, and documents written and read again.
#include "platform/files.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "richtext/rtfoutput.h"
#include "richtext/rtfwriter.h"
#include "tests/textengine/wefixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The length comes from the handle, not from a terminator, so zero bytes are kept and spare room
// left by a stream would show up as a difference.
std::string contents(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

TEST(RTFOutput, Formatting) {
    Handle h = NewHandle(3); // a handle stream starts empty
    {
        // The inner block ends the stream before the handle is read, because the stream trims the
        // handle to its bytes only when it finishes.
        RTFHandleOutputStream out(h);
        out.PutInt(0);
        out.PutChar(' ');
        out.PutInt(-15);
        out.PutChar(' ');
        // The lowest 32-bit value has no positive counterpart in 32 bits, so code that negates
        // first and then prints digits would go wrong here.
        out.PutInt(-2147483647L - 1);
        out.PutChar(' ');
        // Only the low byte is written, as two lower-case digits: 0x1AB gives "ab".
        out.PutHexChar(0x1AB);
        out.PutKeyword("par");
        Handle bytes = NewHandle(2);
        deref(bytes)[0] = 0x00;
        deref(bytes)[1] = 0xFF;
        // The bytes come out in handle order as upper-case pairs, 00 and then FF, straight after
        // the keyword, since PutKeyword adds no space.
        out.PutHandleAsHexScalar(bytes);
        Handle empty = NewHandle(0);
        out.PutHandleAsHex(empty);
        DisposeHandle(bytes);
        DisposeHandle(empty);
        // The first byte is the length, so just the two letters are expected in the output.
        const UInt8 pascal[] = {2, 'o', 'k'};
        out.PutPString(pascal);
    }
    EXPECT_EQ(contents(h), "0 -15 -2147483648 ab\\par00FFok");
    DisposeHandle(h);
}

TEST(RTFOutput, FileStreamBuffersAndEndsTheFork) {
    char dir[] = "/tmp/rtfoutXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/out.rtf";
    std::ofstream(path, std::ios::binary) << std::string(100, 'z'); // longer than what is written
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    // With a buffer of 16, ten bytes wait for Close. Sixteen fill the buffer and go out at once,
    // yet Close still counts one more write. Forty are two full buffers and eight bytes left for
    // Close.
    const struct {
        int bytes;
        unsigned long writesbeforeclose, writes;
    } cases[] = {{10, 0, 1}, {16, 1, 2}, {40, 2, 3}};
    // The cases share one file, so only the first meets the hundred old bytes; the later ones
    // write over the shorter result of the case before.
    for (const auto& c : cases) {
        SInt16 fork = 0;
        ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
        {
            RTFFileOutputStream out(fork, 16);
            out.Put(std::string(std::size_t(c.bytes), 'a').data(),
                    static_cast<unsigned long>(c.bytes));
            EXPECT_EQ(out.writes, c.writesbeforeclose) << c.bytes;
            // Closed by hand inside the block so that the final count can be read while the stream
            // still exists.
            out.Close();
            EXPECT_EQ(out.writes, c.writes) << c.bytes;
        }
        (void)FSCloseFork(fork);
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), std::string(std::size_t(c.bytes), 'a'));
    }
    std::remove(path.c_str());
    rmdir(dir);
}

// A handle stream writes into the handle ahead of its bytes and trims it to
// them at its end: what it holds is every byte put, in order, however the
// puts fall against the room it has made.
TEST(RTFOutput, HandleStreamHoldsEveryBytePut) {
    // The sizes fall just below, at and just above 4096 and 8192, with empty puts and a sequence
    // of no puts among them.
    const std::vector<std::vector<std::size_t>> sequences = {
        {},       {0},          {1, 1, 1},          {4095, 1, 1},    {4096},
        {4097, 3}, {10000, 0, 5}, {3, 4096, 8192, 1}, {8191, 8193, 2},
    };
    for (const auto& sizes : sequences) {
        // Seven bytes to begin with, which must be gone even when nothing is put.
        Handle h = NewHandle(7);
        std::string expected;
        {
            RTFHandleOutputStream out(h);
            char next = 'a';
            for (const std::size_t n : sizes) {
                const std::string bytes(n, next);
                // Each put gets the next letter, so bytes lost, repeated or out of order change
                // the result and not just its length.
                next = next == 'z' ? 'a' : char(next + 1);
                // Single bytes go through PutChar, so {4095, 1, 1} crosses 4096 with the one-byte
                // call and not only with Put.
                if (n == 1)
                    out.PutChar(bytes[0]);
                else
                    out.Put(bytes.data(), static_cast<unsigned long>(n));
                expected += bytes;
            }
        }
        EXPECT_EQ(contents(h), expected) << sizes.size();
        DisposeHandle(h);
    }
    // Finishing early gives the handle its bytes; later puts still add on.
    Handle h = NewHandle(0);
    {
        RTFHandleOutputStream out(h);
        out.PutCString("one");
        out.Finish();
        // Read while the stream is still alive, to show that Finish alone trims the handle.
        EXPECT_EQ(contents(h), "one");
        out.PutCString(" two");
    }
    EXPECT_EQ(contents(h), "one two");
    DisposeHandle(h);
}

// When the handle cannot grow ahead, it grows by what the bytes need; when
// it cannot grow at all, the put fails with no memory and the handle keeps
// the bytes put before.
TEST(RTFOutput, HandleStreamWithoutMemory) {
    Handle h = NewHandle(0);
    {
        RTFHandleOutputStream out(h);
        out.Put(std::string(5000, 'a').data(), 5000);
        // Leaves 3000 bytes beyond what is in use now: enough for the 2000 that follow, far too
        // few for the 100000 after them.
        SetMemoryLimitForTesting(MemoryInUse() + 3000);
        out.Put(std::string(2000, 'b').data(), 2000);  // more than the room left, less than double
        try {
            out.Put(std::string(100000, 'c').data(), 100000);
            // ADD_FAILURE records the failure and carries on, so the limit is still lifted below.
            ADD_FAILURE() << "the put went through";
        } catch (const RTFException& e) {
            EXPECT_EQ(e.code, memFullErr);
        }
        // Lifted before the block ends, so the stream's end and the strings built afterwards do
        // not run under the limit.
        SetMemoryLimitForTesting(0);
    }
    // None of the failed put may appear, not even a first part that would have fitted.
    EXPECT_EQ(contents(h), std::string(5000, 'a') + std::string(2000, 'b'));
    DisposeHandle(h);
}

TEST(RTFWriterText, Escaping) {
    Handle h = NewHandle(0);
    {
        RTFHandleOutputStream out(h);
        // Braces and the backslash get a backslash, the tab and the return become keywords, and
        // 0xE9 becomes \'e9. The line feed passes through as it is. The space after \tab ends the
        // keyword, so that the d behind it is read as text.
        const std::string text = "a{b}\\c\td\re\xE9\x0A";
        RTFWriter::WriteText(out, reinterpret_cast<const UInt8*>(text.data()), text.size());
    }
    EXPECT_EQ(contents(h), "a\\{b\\}\\\\c\\tab d\\par\ne\\'e9\x0A");
    DisposeHandle(h);
}

TEST(RTFWriterText, FontClassesAndLanguages) {
    EXPECT_EQ(RTFWriter::ClassifyFont("Times New Roman"), 1);
    // Differs from the name above only in case and gets 0, so the match is by exact case.
    EXPECT_EQ(RTFWriter::ClassifyFont("times new roman"), 0);
    EXPECT_EQ(RTFWriter::ClassifyFont("Monaco"), 3);
    EXPECT_EQ(RTFWriter::ClassifyFont("Zapf Dingbats"), 6);
    // An id is the language number with the sub-language shifted up ten bits: en_US is 9 + 1024 =
    // 1033 and en_UK is 9 + 2048 = 2057. The suffix GB is not matched and gives the first
    // sub-language, 1033 again. An unknown or too short code gives 0.
    const struct {
        const char* locale;
        UInt16 id;
    } cases[] = {{"en_US", 1033}, {"en_UK", 2057}, {"de_CH", 2055}, {"ja", 1041}, {"en_GB", 1033},
                 {"qq", 0},       {"e", 0},        {"", 0},         {"_US", 0},   {"ibo", 1136}};
    for (const auto& c : cases)
        EXPECT_EQ(MapMacLocaleStringToWindowsLangID(c.locale), c.id) << c.locale;
    // Every language row and suffix maps back to its text (a bare code with a
    // list of suffixes gives the first).
    for (int primary = 1; primary <= kLanguageTableSize; ++primary) {
        const RTFLanguage& row = kLanguageTable[primary - 1];
        if (!row.code[0]) continue;
        // Suffixes count from 1, with suffix 1 at index 0. A row that has suffixes is tried from 1
        // upwards; a row without any is tried once, with 0.
        for (int sub = row.suffixcount ? 1 : 0; sub <= row.suffixcount; ++sub) {
            // A blank suffix is a gap in the row and has no text to map back.
            if (sub && !row.suffixes[sub - 1][0]) continue;
            char text[32];
            MapWindowsLangIDToMacLocaleString(UInt16(primary | (sub << 10)), text);
            const UInt16 id = MapMacLocaleStringToWindowsLangID(text);
            // Text of fewer than two characters is no language code and maps to 0, as the "e" case
            // above shows, so it cannot come back.
            if (std::strlen(text) < 2) continue;
            char again[32];
            MapWindowsLangIDToMacLocaleString(id, again);
            // The texts are compared and not the ids, since a bare code may return with another
            // sub-language: "ja" is language 17 but maps to 17 + 1024 = 1041.
            EXPECT_STREQ(again, text) << primary << " " << sub;
        }
    }
}

// Tests of whole documents. The write helper turns a range of the current record into RTF, while
// header and tabs build the parts of the expected text that the tests have in common.
class RTFWrite : public wetest::Record {
  protected:
    // Works on whatever record we points to at the time, so tests that hold two records switch we
    // before they call it. The status is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::string write(SInt32 start, SInt32 end, short endwithpar, const char* footer = nullptr) {
        Handle h = NewHandle(0);
        EngineTextTarget target(we);
        EXPECT_EQ(RTFWriteHandleCrutch(start, end, target, h, footer, endwithpar), 0);
        std::string s = contents(h);
        DisposeHandle(h);
        return s;
    }
    // Leaves the range selected. The mode says which fields of the style are applied, which lets a
    // test go on using one TextStyle with old values still in it.
    void stylerange(SInt32 s, SInt32 e, UInt32 mode, const TextStyle& style) {
        WESetSelection(s, e, we);
        EXPECT_EQ(WESetStyle(mode, &style, we), noErr);
    }
    // Twenty stops, 720 apart, up to \tx14400. They are expected in each paragraph, though no test
    // sets a tab.
    static std::string tabs() {
        std::string t;
        for (int k = 1; k <= 20; ++k) t += "\\tx" + std::to_string(720 * k);
        return t;
    }
    // Courier is the one font expected, and colours holds the entries of the colour table, with
    // black first.
    static std::string header(const std::string& colours = "\\red0\\green0\\blue0;") {
        return "{\\rtf1\\mac\n{\\fonttbl\n{\\f0\\fmodern Courier;}}\n{\\colortbl\n" + colours +
               "}\n{\\info}\n\\deftab720\n";
    }
};

TEST_F(RTFWrite, OneFontDocumentAndTheHiParagraph) {
    settext("Hi\r");
    WESetSelection(0, 3, we);
    // Alignment set by hand is written as \ql alone; the next test leaves it unset and expects
    // \ql\qnatural.
    EXPECT_EQ(WESetAlignment(weFlushLeft, we), noErr);
    const std::string para = "{\\pard\\plain\\f0\\fs20\\cf0\\ql" + tabs() + " Hi\\par\n}";
    EXPECT_EQ(write(0, 3, 0), header() + para + "}");
    EXPECT_EQ(write(0, 3, 1), header() + para + "}"); // ends with a return already
    // The paragraph's group is left open here because the endings differ: \par and two braces when
    // a final return is asked for, two braces alone when not.
    const std::string noreturn = "{\\pard\\plain\\f0\\fs20\\cf0\\ql" + tabs() + " Hi";
    EXPECT_EQ(write(0, 2, 1), header() + noreturn + "\\par}}");
    EXPECT_EQ(write(0, 2, 0), header() + noreturn + "}}");
    // The footer text is expected as given, between the header and the first paragraph.
    EXPECT_EQ(write(0, 2, 0, "\\footer-text "), header() + "\\footer-text " + noreturn + "}}");
}

TEST_F(RTFWrite, BoldWordRedRunAndEmptyRange) {
    settext("a bold c");
    TextStyle s{};
    s.tsFace = bold;
    stylerange(2, 6, weDoFace, s);
    // The face in s is still bold, but weDoColor applies only the colour, so the c must come out
    // red and not bold.
    s.tsColor = RGBColor{0xFFFF, 0, 0};
    stylerange(7, 8, weDoColor, s);
    const std::string out = write(0, 8, 0);
    // Red is the second entry of the table and so \cf1, its 0xFFFF written as 255. Each styled run
    // has a group of its own, while plain text stands directly in the paragraph.
    EXPECT_EQ(out, header("\\red0\\green0\\blue0;\n\\red255\\green0\\blue0;") +
                       "{\\pard\\plain\\f0\\fs20\\cf0\\ql\\qnatural" + tabs() +
                       " a {\\b bold} {\\cf1 c}}}");
    // An empty range is still a whole document with one empty paragraph (in
    // the bold word: its run group is written empty).
    const std::string empty = write(3, 3, 1);
    EXPECT_NE(empty.find("{\\info}\n\\deftab720\n{\\pard\\plain"), std::string::npos);
    // The expected ending is exactly 20 characters long: the last tab stop, the empty bold group,
    // the added \par and two closing braces.
    EXPECT_EQ(empty.substr(empty.size() - 20), "\\tx14400 {\\b }\\par}}");
}

TEST_F(RTFWrite, RoundTripKeepsTextRunsAndParagraphs) {
    settext("first line {x}\\ \xE9\rsecond\tline\r");
    TextStyle s{};
    s.tsFace = italic | underline;
    stylerange(0, 5, weDoFace, s);
    s.tsSize = 14;
    stylerange(6, 10, weDoSize, s);
    // The first paragraph takes offsets 0 to 17, so a caret at 20 gives the alignment and the
    // ruler to the second one only.
    WESetSelection(20, 20, we);
    EXPECT_EQ(WESetAlignment(weCenter, we), noErr);
    WERuler r;
    std::memset(&r, 0, sizeof r);
    // The ruler holds 16.16 fixed numbers: an indent of 18, a first line hanging 9 to the left of
    // it, and 0x8000 for one half.
    r.leftIndent = 18 << 16;
    r.firstLineIndent = -(9 << 16);
    r.lineSpacing = 0x8000;
    EXPECT_EQ(WESetRuler(weDoLeftIndent | weDoFirstLineIndent | weDoLineSpacing, &r, we), noErr);
    const SInt32 length = WEGetTextLength(we);
    const std::string rtf = write(0, length, 1);

    // Read it into a second record.
    WEReference first = we;
    we = nullptr;
    make(200);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    EngineTextTarget target(we);
    ASSERT_EQ(RTFReadHandleCrutch(0, 0, target, h), 0) << rtf;
    DisposeHandle(h);
    EXPECT_EQ(text(), "first line {x}\\ \xE9\rsecond\tline\r");
    // The offsets stand on both sides of the style changes, such as 4 and 5 or 9 and 10, and 22 is
    // in the second paragraph.
    for (SInt32 offset : {0, 4, 5, 6, 9, 10, 16, 22}) {
        WERunInfo a, b;
        WEGetRunInfo(offset, &a, first);
        WEGetRunInfo(offset, &b, we);
        EXPECT_EQ(a.runStyle.tsFace, b.runStyle.tsFace) << offset;
        EXPECT_EQ(a.runStyle.tsSize, b.runStyle.tsSize) << offset;
        EXPECT_EQ(a.runStyle.tsFont, b.runStyle.tsFont) << offset;
    }
    WEParaInfo pa, pb;
    WEGetParaInfo(22, &pa, first);
    WEGetParaInfo(22, &pb, we);
    EXPECT_EQ(pb.paraRuler.alignment, weCenter);
    EXPECT_EQ(pb.paraRuler.leftIndent, pa.paraRuler.leftIndent);
    EXPECT_EQ(pb.paraRuler.firstLineIndent, pa.paraRuler.firstLineIndent);
    EXPECT_EQ(pb.paraRuler.lineSpacing, pa.paraRuler.lineSpacing);
    WEGetParaInfo(0, &pb, we);
    // The first paragraph must not pick up the indent of the second.
    EXPECT_EQ(pb.paraRuler.leftIndent, 0);
    WEDispose(first);
}

} // namespace

namespace {

// Another program's reader gives the field's text back.
TEST_F(RTFWrite, ReadByUnrtf) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unrtf is not installed";
    settext("Hello {world} \\ back\rSecond line\r");
    TextStyle s{};
    s.tsFace = bold;
    // Bold covers exactly "{world}", so the escaped braces stand inside a group made of real ones.
    stylerange(6, 13, weDoFace, s);
    const std::string rtf = write(0, WEGetTextLength(we), 1);
    char dir[] = "/tmp/rtfunrtfXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/doc.rtf", text = std::string(dir) + "/doc.txt";
    std::ofstream(path, std::ios::binary) << rtf;
    ASSERT_EQ(std::system(("unrtf --text " + path + " > " + text + " 2>/dev/null").c_str()), 0);
    std::ifstream in(text);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string out = ss.str();
    const auto body = out.find("-----------------\n");
    ASSERT_NE(body, std::string::npos) << out;
    // Skips the line of 17 dashes and its line feed, 18 bytes, after which the document's text
    // begins. Returns come back as line feeds, and bold leaves no trace in plain text.
    EXPECT_EQ(out.substr(body + 18), "Hello {world} \\ back\nSecond line\n");
    std::remove(path.c_str());
    std::remove(text.c_str());
    rmdir(dir);
}

} // namespace

namespace {

// The file entry points: a document written over a longer file ends the file
// after it, and reads back through the file reader.
// The writer reads each run's attributes once and names them for every
// paragraph the run crosses: a range that starts or ends inside a run, runs
// that cross paragraph ends and styles met again later come back with the
// style each character had.
TEST_F(RTFWrite, RangesKeepTheStylesOfTheirCharacters) {
    settext("alpha beta\rgamma delta\repsilon zeta\r");
    TextStyle s{};
    s.tsFace = bold;
    stylerange(3, 14, weDoFace, s); // across the first paragraph's end
    stylerange(25, 30, weDoFace, s); // the same style again
    s.tsColor = RGBColor{0xFFFF, 0, 0};
    stylerange(16, 20, weDoColor, s);
    stylerange(31, 33, weDoColor, s);
    s.tsSize = 14;
    // Only the size is applied here, although s still carries bold and red from the calls before.
    stylerange(6, 8, weDoSize, s);
    WEReference original = we;
    const SInt32 length = WEGetTextLength(original);
    const std::string all = text();
    // In turn: the whole text; a start in one bold run and an end in the other; a single character
    // inside a run; nothing at all; a start within the red run; and a few characters around the
    // first return, at offset 10.
    const std::pair<SInt32, SInt32> ranges[] = {{0, length}, {4, 27}, {12, 13}, {7, 7}, {20, length}, {9, 12}};
    for (const auto& [from, to] : ranges) {
        // The loop leaves we on the copy it has just disposed of, so it goes back to the original
        // before each write.
        we = original;
        const std::string rtf = write(from, to, 0);
        we = nullptr;
        make(200);
        Handle h = NewHandle(Size(rtf.size()));
        std::memcpy(deref(h), rtf.data(), rtf.size());
        EngineTextTarget target(we);
        ASSERT_EQ(RTFReadHandleCrutch(0, 0, target, h), 0) << rtf;
        DisposeHandle(h);
        EXPECT_EQ(text(), all.substr(std::size_t(from), std::size_t(to - from))) << from << "-" << to;
        for (SInt32 i = 0; i < to - from; ++i) {
            WERunInfo a, b;
            // Character i of the copy was character from + i of the original.
            WEGetRunInfo(from + i, &a, original);
            WEGetRunInfo(i, &b, we);
            EXPECT_EQ(a.runStyle.tsFace, b.runStyle.tsFace) << from << "-" << to << " at " << i;
            EXPECT_EQ(a.runStyle.tsSize, b.runStyle.tsSize) << from << "-" << to << " at " << i;
            // RTF colours have eight bits for each part, so only the high byte can be relied on to
            // survive. Red alone is compared because it is the only part the test sets.
            EXPECT_EQ(a.runStyle.tsColor.red >> 8, b.runStyle.tsColor.red >> 8) << from << "-" << to << " at " << i;
            EXPECT_EQ(a.runStyle.tsFont, b.runStyle.tsFont) << from << "-" << to << " at " << i;
        }
        WEDispose(we);
    }
    // Gives the fixture its own record back, since the copies are already gone.
    we = original;
}

TEST_F(RTFWrite, FileEntryPoints) {
    settext("one {two}\rthree");
    char dir[] = "/tmp/rtffileXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/doc.rtf";
    std::ofstream(path, std::ios::binary) << std::string(100000, 'z');
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    EngineTextTarget target(we);
    EXPECT_EQ(RTFWriteFileCrutch(0, WEGetTextLength(we), target, FOUR_CHAR_CODE("RTF "), fork,
                                 nullptr, nullptr),
              0);
    (void)FSCloseFork(fork);
    std::ifstream in(path, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file call takes no endwithpar argument, and its result equals that of the handle call
    // with 1. This has to come before make, while we is still the record that was written.
    EXPECT_EQ(rtf, write(0, WEGetTextLength(we), 1));

    make(200);
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    // A new target, because the first one was built on the record that make replaces.
    EngineTextTarget second(we);
    EXPECT_EQ(RTFReadFileCrutch(0, 0, second, fork, nullptr), 0);
    (void)FSCloseFork(fork);
    // The text had no return after "three"; the \par added at the end of the document comes back
    // as one.
    EXPECT_EQ(text(), "one {two}\rthree\r");
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace
