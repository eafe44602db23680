// The RTF reader: streams, the keyword table, the parse loop and the
// properties it applies, through a recording target and a real text record.
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "richtext/rtf.h"
#include "richtext/rtfinput.h"
#include "richtext/rtfparser.h"
#include "rtftarget_fake.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using rtftest::FakeTarget;
using rtftest::handleof;

namespace {

// Reads into the empty range at the end of the target's text, so a second call on the same target
// appends. The handle belongs to this helper and is disposed once the entry point is back; a parse
// error arrives as the returned code, not as an exception.
long readrtf(const std::string& rtf, FakeTarget& target) {
    Handle h = handleof(rtf);
    const long code =
        RTFReadHandleCrutch(SInt32(target.text.size()), SInt32(target.text.size()), target, h);
    DisposeHandle(h);
    return code;
}

// --- units and languages ---------------------------------------------------------

TEST(RTFUnits, TwipsAndFixedPoints) {
    // A point is 20 twips and a fixed number holds 16 fraction bits, so 20 gives 65536 and -720
    // gives -36 points. One twip would be 3276.8; the fraction is cut toward zero, which is why 1
    // and -1 give results that mirror each other.
    EXPECT_EQ(TwipsToFixed(20), 1 << 16);
    EXPECT_EQ(TwipsToFixed(-720), -(36 << 16));
    EXPECT_EQ(TwipsToFixed(1), 3276); // 16384 / 5, truncated
    EXPECT_EQ(TwipsToFixed(-1), -3276);
    EXPECT_EQ(FixedToTwips(1 << 16), 20);
    EXPECT_EQ(FixedToTwips(-(36 << 16)), -720);
    EXPECT_EQ(FixedToTwips(0x8000), 10);
    // Out of range values wrap rather than being undefined.
    EXPECT_EQ(TwipsToFixed(0x40000000L), 0);
    (void)FixedToTwips(0x7FFFFFFFL);
}

// The low ten bits of an identifier are the primary language and the bits above them the
// sublanguage: 1033 is 1 << 10 | 9, the first suffix of "en", and 17417 is 17 << 10 | 9. A
// sublanguage past the suffix list, such as 19 with primary 9, falls back to the bare code, and
// primary 0 (1024) gives an empty text.
TEST(RTFLanguages, WindowsNumbersToLocaleTexts) {
    const struct {
        unsigned short id;
        const char* text;
    } cases[] = {{1033, "en_US"},
                 {2057, "en_UK"},
                 {2055, "de_CH"},
                 {4105, "en_CA"},
                 {9, "en"},
                 {1136, "ibo"},
                 {0, ""},
                 {122, ""},
                 {1024, ""},
                 {1026, "bg"},
                 {1044, "no-bok_NO"},
                 {2068, "no-nyn_NO"},
                 {9225, ""} /* en sublanguage 9 is empty */,
                 {1145, "pap"},
                 {3098, "sh.Cy_YU"},
                 {17417, "en_MY"},
                 {(19 << 10) | 9, "en"}};
    for (const auto& c : cases) {
        // The function is given no length, so the caller's buffer has to hold the longest code
        // with its suffix and the closing zero.
        char text[32];
        MapWindowsLangIDToMacLocaleString(c.id, text);
        // Sublanguage 9 of English has an empty suffix, so "en" is expected for 9225 whatever its
        // row says; the other rows are compared as written.
        EXPECT_STREQ(text, c.id == 9225 ? "en" : c.text) << c.id;
    }
}

TEST(RTFLanguages, EveryRowHasItsNumber) {
    // The code of primary n is row n; empty rows answer an empty text.
    for (int primary = 1; primary <= kLanguageTableSize; ++primary) {
        char text[32];
        MapWindowsLangIDToMacLocaleString(UInt16(primary), text);
        EXPECT_STREQ(text, kLanguageTable[primary - 1].code) << primary;
        // Sublanguages count from 1 and suffixes from 0, so sublanguage 1 takes suffixes[0]. The
        // number goes above the ten bits of the primary language.
        for (int sub = 1; sub <= kLanguageTable[primary - 1].suffixcount; ++sub) {
            MapWindowsLangIDToMacLocaleString(UInt16(primary | (sub << 10)), text);
            EXPECT_EQ(std::string(text), std::string(kLanguageTable[primary - 1].code) +
                                             kLanguageTable[primary - 1].suffixes[sub - 1]);
        }
    }
    // The loop compares the table with itself and would still pass if a row were added or lost in
    // the middle. These fixed positions catch such a shift: primary 9 must be row 8, 121 row 120
    // and 112 row 111.
    EXPECT_STREQ(kLanguageTable[8].code, "en");
    EXPECT_STREQ(kLanguageTable[120].code, "pap");
    EXPECT_STREQ(kLanguageTable[111].code, "ibo");
}

// --- the keyword table -------------------------------------------------------------

TEST(RTFKeywords, TableRowsAndLookup) {
    // The table ends at a row whose keyword is null; that row is not part of the 178. Adding or
    // removing a keyword means changing this number too.
    int rows = 0;
    for (const auto* r = RTFParser::KeywordDictionary::cBootstrapTable; r->keyword; ++r) ++rows;
    EXPECT_EQ(rows, 178);
    RTFParser::KeywordDictionary d;
    const struct {
        const char* word;
        SInt32 kind, property, def;
        UInt8 fixed;
    } cases[] = {
        {"par", 0, 13, 0, 0},
        {"\n", 0, 13, 0, 0},
        {"~", 0, 202, 0, 0},
        {"emdash", 0, 208, 0, 0},
        {"pict", 1, 0, 0, 0},
        {"panose", 1, 0, 0, 0},
        {"title", 1, 5, SInt32(FOUR_CHAR_CODE("Titl")), 0},
        {"hlinkbase", 1, 5, SInt32(FOUR_CHAR_CODE("Hlnk")), 0},
        {"fldrslt", 1, 10, 0, 0},
        {"ulnone", 2, 5, 0, 1},
        {"striked", 2, 15, 0, 0},
        {"sub", 2, 27, 2, 1},
        {"qj", 2, 31, SInt32(FOUR_CHAR_CODE("full")), 1},
        {"tleq", 2, 42, SInt32(FOUR_CHAR_CODE("=   ")), 1},
        {"hcgroup", 2, 70, 1, 0},
        {"deftab", 3, 53, 720, 0},
        {"paperh", 3, 55, 15840, 0},
        {"macpict", 4, 69, 6, 1},
        {"next", 5, 2817, 0, 0},
        {"fmodern", 6, 22, 0, 0},
        {"blue", 7, 2, 0, 0},
        {"'", 8, 1, 0, 0},
        {"fcharset", 9, 71, 0, 0},
    };
    for (const auto& c : cases) {
        const auto* k = d.Lookup(c.word);
        // An assertion that stops the test, because the lines after it dereference the row.
        ASSERT_NE(k, nullptr) << c.word;
        EXPECT_EQ(k->kind, c.kind) << c.word;
        EXPECT_EQ(k->property, c.property) << c.word;
        EXPECT_EQ(k->defaultvalue, c.def) << c.word;
        EXPECT_EQ(k->fixed, c.fixed) << c.word;
    }
    EXPECT_EQ(d.Lookup("B"), nullptr);
    EXPECT_EQ(d.Lookup("u"), nullptr);
    EXPECT_EQ(d.Lookup("pa"), nullptr);
}

// --- character tables ----------------------------------------------------------------

UInt8 glibcbyte(const char* from, UInt8 b, bool* ok) {
    // Asks the system's iconv for the Mac Roman byte of one source byte. The output buffer has
    // four bytes, and *ok is true just when the conversion succeeded and left three of them free,
    // that is, wrote exactly one. The returned byte has a meaning only when *ok is true.
    iconv_t cd = iconv_open("MACINTOSH", from);
    char in[1] = {char(b)}, out[4];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    *ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == sizeof out - 1;
    iconv_close(cd);
    return UInt8(out[0]);
}

TEST(RTFCharacters, Windows1252AgainstTheSystemCharmap) {
    // Our own replacements where Mac Roman lacks the character.
    const std::map<int, int> lookalikes = {{0xA6, 0x7C}, {0xAD, 0x2D}, {0xB2, 0x32}, {0xB3, 0x33},
                                           {0xB9, 0x31}, {0xD7, 0x2A}, {0xFD, 0x79}};
    for (int b = 0; b < 256; ++b) {
        bool ok = false;
        const UInt8 system = glibcbyte("CP1252", UInt8(b), &ok);
        const UInt8 ours = RTFParser::cWindows1252ToMacRoman[b];
        // The order matters: a listed lookalike wins over whatever iconv answers, then comes the
        // system's byte, then '?' for a byte without a Mac Roman counterpart. So 0xB2, superscript
        // two, must become 0x32, a plain '2'.
        const int expected = lookalikes.count(b) ? lookalikes.at(b) : ok ? system : '?';
        EXPECT_EQ(ours, expected) << b;
    }
}

TEST(RTFCharacters, NextStepTable) {
    const auto& t = RTFParser::cNextStepLatinToMacRoman;
    // The ASCII half maps to itself; the checks after it sample the upper half, with 0x3F, a
    // question mark, for the last byte.
    for (int b = 0; b < 128; ++b) EXPECT_EQ(t[b], b);
    EXPECT_EQ(t[0xAE], 0xDE); // fi
    EXPECT_EQ(t[0xAF], 0xDF); // fl
    EXPECT_EQ(t[0x80], 0xCA);
    EXPECT_EQ(t[0xE1], 0xAE); // AE
    EXPECT_EQ(t[0xFB], 0xA7); // germandbls
    EXPECT_EQ(t[0xFF], 0x3F);
}

// --- streams ---------------------------------------------------------------------------

TEST(RTFStreams, HandleStreamEndAndPushBack) {
    Handle empty = NewHandle(0);
    {
        // At the end GetChar answers 0 and does not throw, so a caller has to ask AtEOF to tell
        // the end from a zero byte. Nothing was read, so there is nothing to push back. The block
        // ends the stream before its handle is disposed.
        MyHandleStream s(empty);
        EXPECT_TRUE(s.AtEOF());
        EXPECT_EQ(s.GetChar(), 0);
        EXPECT_THROW(s.UnGetChar(), RTFException);
    }
    DisposeHandle(empty);
    // One byte more than the 1024 the stream takes at a time by default, so the last byte, a
    // different letter, can come only from a second fill.
    std::string text(1025, 'a');
    text[1024] = 'z';
    Handle h = handleof(text);
    MyHandleStream s(h);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(s.GetChar(), 'a');
    EXPECT_FALSE(s.AtEOF());
    EXPECT_EQ(s.GetChar(), 'z'); // second fill of one byte
    EXPECT_EQ(s.fills, 2u);
    // Pushing back steps inside the current buffer, so the same byte is read again and the end is
    // reached once more after it. Further reads keep answering 0 and leave the stream at its end.
    s.UnGetChar();
    EXPECT_EQ(s.GetChar(), 'z');
    EXPECT_TRUE(s.AtEOF());
    EXPECT_EQ(s.GetChar(), 0);
    EXPECT_EQ(s.GetChar(), 0);
    EXPECT_TRUE(s.AtEOF());
    DisposeHandle(h);
}

class RTFFileStreams : public ::testing::TestWithParam<int> {};

TEST_P(RTFFileStreams, FillsOfTheFile) {
    const int size = GetParam();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char dir[] = "/tmp/rtfstreamXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/doc.rtf";
    std::string bytes(std::size_t(size), 'x');
    // The last byte differs from the rest, so the test can tell that the read really reached the
    // end of the file.
    if (size) bytes.back() = 'y';
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the fork is opened.
    std::ofstream(path, std::ios::binary) << bytes;
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    {
        // The block ends the stream before the fork it reads from is closed.
        RTFFileInputStream s(fork, 65536);
        int n = 0;
        int last = 0;
        while (!s.AtEOF()) {
            last = s.GetChar();
            ++n;
            // The read that empties the first buffer must not fetch the next one: after 65536
            // bytes of 65537 there has still been a single fill.
            if (n == 65536 && size == 65537) {
                EXPECT_EQ(s.fills, 1u);
            }
        }
        EXPECT_EQ(n, size);
        if (size) {
            EXPECT_EQ(last, 'y');
        }
        // An empty file costs one fill that brings nothing, and a file of exactly one buffer is
        // known to have ended without a second fill. Just the 65537 byte file needs two.
        EXPECT_EQ(s.fills, size > 65536 ? 2u : 1u);
        if (size == 65537) {
            // The second fill replaced the first buffer, so one step back is possible and the next
            // would need a byte that is no longer held.
            s.UnGetChar(); // the one byte of the second fill
            EXPECT_THROW(s.UnGetChar(), RTFException);
        }
    }
    (void)FSCloseFork(fork);
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}
// Nothing, part of a buffer, exactly one buffer, and one byte more than a buffer.
INSTANTIATE_TEST_SUITE_P(Sizes, RTFFileStreams, ::testing::Values(0, 100, 65536, 65537));

TEST(RTFStreams, PushBackAtTheStartOfTheBufferIsAnError) {
    Handle h = handleof("ab");
    MyHandleStream s(h);
    try {
        // Two bytes are waiting but none has been read, so the position is at the start of the
        // buffer and stepping back fails with its own code.
        s.UnGetChar();
        FAIL();
    } catch (const RTFException& e) {
        EXPECT_EQ(e.code, -93708);
    }
    DisposeHandle(h);
}

// --- the parse loop ---------------------------------------------------------------------

TEST(RTFParse, TextAndErrors) {
    // The limit on a control word's length lies between these two: 29 letters are accepted as an
    // unknown word and ignored, 30 end the parse with -93704.
    const std::string thirty(30, 'a'), twentynine(29, 'a');
    // Codes seen here: -93700 for braces that do not balance and for input that ends inside a hex
    // escape, -93701 for digits that are not hex, -93703 for input that ends inside a control
    // word, -93704 for a word too long. Text read before the error stays in the target, so "a}}"
    // leaves "a".
    const struct {
        std::string rtf;
        std::string text;
        long code;
    } cases[] = {
        {"{\\rtf1 Hello}", "Hello", 0},
        {"", "", 0},
        {"{\\rtf1 He\nl\rlo}", "Hello", 0},
        {"{\\rtf1 a\\\nb\\\rc}", "a\rb\rc", 0},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Courier;}}\\f0 caf\\'e9}", "caf\x8E", 0},
        {"{\\rtf1\\next caf\\'e9}", "caf\xAF", 0}, // NeXTSTEP O slash
        {"{\\rtf1\\mac caf\\'8e}", "caf\x8E", 0},
        // run charsets through the encoding layer; "?" for what the target lacks
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 A;}{\\f1\\fcharset204 B;}{\\f2\\fcharset186 "
         "C;}}"
         "\\f0\\'b9\\f1\\'e6\\'98\\f2\\'e0 a}",
         "\x88\xE6?\x88 a", 0},
        {"{\\rtf1\\next{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\'e9}", "?", 0},
        {"{\\rtf1 \\bin3 {}\\}", "{}\\", 0},
        {"{\\rtf1 \\bin0 x}", "x", 0},
        {"{\\rtf1 \\" + twentynine + " x}", "x", 0},
        {"{\\rtf1 \\" + thirty + " x}", "", -93704},
        {"{\\rtf1 \\fs-x}", "x", 0},
        {"{\\rtf1 x\\", "x", -93703},
        {"{\\rtf1 \\fs-", "", -93703},
        {"{\\rtf1 {\\*\\unknownword hidden}shown}", "shown", 0},
        {"{\\rtf1 {\\unknownword hidden}shown}", "hiddenshown", 0},
        {"{\\rtf1 {\\*\\par kept}}", "\rkept", 0},
        {"{\\rtf1 a}}", "a", -93700},
        {"{\\rtf1 a", "a", -93700},
        {"{\\rtf1 \\'zz}", "", -93701},
        {"{\\rtf1 \\'4", "", -93700},
        {"{\\rtf1 \\B x}", "x", 0},
        {"{\\rtf1 \\par\\tab\\emdash\\{\\}\\\\\\~}", "\r\t\xD0{}\\\xCA", 0},
        {"{\\rtf1 \\u233 e}", "e", 0},
        {"{\\rtf1 {\\title T}x}", "x", 0},
        {"{\\rtf1 {\\fldinst x}y}", "y", 0}, // no objects: skipped
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}z}", "yz",
         0},                                             // no objects: the link's text
        {"{\\rtf1 {\\pict\\macpict 0011 22}x}", "x", 0}, // pictures are skipped
        {"{\\rtf1 \\fs99999999999999 x}", "x", 0},       // digits wrap
        {"{\\rtf1 \\'41\\'42}", "AB", 0},
        // extreme parameters stay defined (the sanitizer build checks)
        {"{\\rtf1 \\fs2147483647\\super x\\sl-2147483648\\li2147483647\\up-2147483648 y}", "xy", 0},
        {"{\\rtf1 " + std::string(600, 'q') + "}", std::string(600, 'q'), 0},
    };
    // Some rows rest on fine distinctions. A raw line end is dropped, but one after a backslash is
    // a paragraph end. \* skips its group when the next word is unknown, so {\*\par kept} is read,
    // and without \* the text after an unknown word is kept. \bin3 takes three bytes as they are,
    // braces and backslash included, so the brace after them closes the group.
    for (const auto& c : cases) {
        FakeTarget t;
        EXPECT_EQ(readrtf(c.rtf, t), c.code) << c.rtf;
        EXPECT_EQ(t.text, c.text) << c.rtf;
    }
}

// Plain text is taken from the stream a stretch at a time, as much as its
// buffer holds. A document read through buffers of a few bytes (every
// stretch cut short, every control word and escape split across refills)
// gives the target the same text, attributes and properties, and ends with
// the same code, as one read in a single buffer.
TEST(RTFParse, ReadInPiecesOrAtOnce) {
    // What a parse leaves behind: the text, the attributes with their positions, the document
    // properties and the error code. Two reads are the same when these four are equal.
    struct Read {
        std::string text;
        std::vector<std::pair<SInt32, std::map<FourCharCode, std::vector<UInt8>>>> sets;
        std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
        long code = 0;
    };
    // Drives the parser directly rather than through the entry point, because the capacity of the
    // stream's buffer has to be chosen here and the exception turned into a code.
    const auto read = [](const std::string& rtf, unsigned long capacity) {
        FakeTarget t;
        Read r;
        Handle h = handleof(rtf);
        // The block also limits the parser's life. Whether Parse returns or throws, the parser is
        // destroyed before the results are copied, so text it was still holding has reached the
        // target by then. The handle must outlive the stream and is disposed after the block.
        try {
            RTFParser parser(t); // puts what it still holds when it ends
            MyHandleStream in(h, capacity);
            parser.Parse(in);
        } catch (const RTFException& e) {
            r.code = e.code;
        }
        DisposeHandle(h);
        r.text = t.text;
        for (const auto& s : t.sets) r.sets.emplace_back(s.position, s.values);
        r.properties = t.properties;
        return r;
    };
    // Five fonts, four with different character sets and a last one of the \ftech family that
    // names none, so switching the font changes how bytes of the upper half convert.
    const std::string fonts = "{\\fonttbl{\\f0\\froman\\fcharset0 Times;}{\\f1\\fcharset238 CE;}"
                              "{\\f2\\fcharset204 Cyr;}{\\f3\\fcharset186 Baltic;}{\\f4\\ftech Symbol;}}";
    const std::string documents[] = {
        // escapes and symbols among plain bytes
        "{\\rtf1 a\\{b\\}c\\\\d\\'e9\\'41 e\\~f\\-g\\_h\\tab i\\emdash j}",
        // unknown unicode words and their fallbacks
        "{\\rtf1 x\\u233 e\\u8364?y\\uc2\\u1234 ab z\\u-3913 q}",
        // groups that change and restore the characters
        "{\\rtf1" + fonts + "\\f0 a{\\b b{\\i c}}d{\\f1\\fs40 e}f{}g{\\plain h}i}",
        // destinations skipped whole, nested groups and escapes in them
        "{\\rtf1 a{\\*\\foo skipped {inner} \\'e9 text}b{\\fldinst x}c{\\pict\\macpict 0011}d"
        "{\\info{\\title T \\'41}{\\author Me}}e{\\*\\unknown {\\b x} y}f}",
        // line ends inside text and after control words
        "{\\rtf1 one\r\ntwo\nthree\\par\r\nfour\\b\nfive\\b0 six\r}",
        "{\\rtf1 a\\bin3 {}\\b}",
        // bytes that each character set converts, raw and escaped
        "{\\rtf1\\ansi" + fonts + "\\f0 \xE9\xC0 \\'e9{\\f1 \xB9\xE6 \\'b9}{\\f2 \xC0\xE1}{\\f3 \xE0}{\\f4 \xE9}\x80}",
        "{\\rtf1\\next caf\\'e9 \xC1\xD0 text}",
        "{\\rtf1\\mac caf\\'8e \x8E}",
        // stretches longer than the text the reader holds before it puts
        "{\\rtf1 " + std::string(5000, 'x') + "{\\b " + std::string(4096, 'y') + "}" + std::string(300, 'z') + "}",
        // documents that end in errors keep what was read
        "{\\rtf1 abc{\\b def",
        "{\\rtf1 abc\\" + std::string(40, 'k') + " def}",
        "{\\rtf1 ab\\'4",
        "{\\rtf1 ab}}cd",
    };
    // A buffer of 1 << 20 bytes is larger than any of the documents, so that read serves as the
    // reference. With capacity 1, the backslash, the quote and both digits of \'e9 come from four
    // separate fills.
    for (const std::string& rtf : documents) {
        const Read whole = read(rtf, 1 << 20);
        for (unsigned long capacity : {1ul, 2ul, 3ul, 5ul, 16ul, 1024ul}) {
            const Read pieces = read(rtf, capacity);
            EXPECT_EQ(pieces.text, whole.text) << capacity << ": " << rtf;
            EXPECT_EQ(pieces.sets, whole.sets) << capacity << ": " << rtf;
            EXPECT_EQ(pieces.properties, whole.properties) << capacity << ": " << rtf;
            EXPECT_EQ(pieces.code, whole.code) << capacity << ": " << rtf;
        }
    }
    // A byte of plain text converts as the same byte written as an escape,
    // in each character set and encoding: the upper half, and printable
    // bytes of the lower half in stretches of every length up to 20 between
    // bytes of the upper half.
    std::string upper, lower, mixed;
    // Backslash and braces are left out of the lower half because, written raw, they would be read
    // as syntax and not as text.
    for (int b = 0x80; b <= 0xFF; ++b) upper += char(b);
    for (int b = 0x20; b < 0x7F; ++b)
        if (b != '\\' && b != '{' && b != '}') lower += char(b);
    // Run n is n lower bytes followed by n % 3 + 1 upper ones, so n = 4 gives four and then two.
    // The counters l and u carry on from run to run: the runs take 210 lower bytes from a set of
    // 92, so each of those appears at least twice, at varying places in its run.
    for (std::size_t n = 0, l = 0, u = 0; n <= 20; ++n) {
        for (std::size_t k = 0; k < n; ++k) mixed += lower[l++ % lower.size()];
        for (std::size_t k = 0; k <= n % 3; ++k) mixed += upper[u++ % upper.size()];
    }
    for (const char* encoding : {"\\ansi", "\\next", "\\mac", "\\pc"}) {
        for (int font = 0; font <= 4; ++font) {
            for (const std::string& raw : {upper, mixed}) {
                std::string escaped;
                for (char c : raw) {
                    static const char hex[] = "0123456789abcdef";
                    // Writes 0xE9 as \'e9. The casts matter where char is signed: a negative value
                    // shifted right would index in front of the digits.
                    escaped += std::string("\\'") + hex[UInt8(c) >> 4] + hex[UInt8(c) & 15];
                }
                // The space ends the \f word and is not text; the size check further down relies
                // on that.
                const std::string head = std::string("{\\rtf1") + encoding + fonts + "\\f" + std::to_string(font) + " ";
                const Read a = read(head + raw + "}", 1 << 20), b = read(head + escaped + "}", 1 << 20);
                EXPECT_EQ(a.text, b.text) << encoding << " f" << font;
                // One byte in must give one byte out, also where the target has no such character
                // and a '?' takes its place. Without this check, two reads that both lost text
                // would count as equal.
                EXPECT_EQ(a.text.size(), raw.size()) << encoding << " f" << font;
            }
        }
    }
    // The table reaches what it is meant to: text in each kind of place.
    EXPECT_EQ(read(documents[0], 1 << 20).text, "a{b}c\\d\x8E" "A e\xCA" "fgh\ti\xD0j");
    // The documents are picked by position, so one inserted before an entry used here (0, 3, 9 and
    // 10) shifts these numbers. In this one every skipped group sits between two letters, so text
    // leaking from any of them would break "abcdef".
    EXPECT_EQ(read(documents[3], 1 << 20).text, "abcdef");
    EXPECT_EQ(read(documents[9], 1 << 20).text.size(), 5000u + 4096u + 300u);
    EXPECT_EQ(read(documents[10], 1 << 20).code, -93700);
}

TEST(RTFParse, EntryPointHoldsRecalculationAndReplacesTheRange) {
    FakeTarget t;
    t.text = "0123456789";
    Handle h = handleof("{\\rtf1 ab}");
    // Characters 2 to 7 give way to the new text, so "01" and "89" remain around "ab". The layout
    // is recalculated once at the end, and feature 9, clear before the call, is clear again after
    // it.
    EXPECT_EQ(RTFReadHandleCrutch(2, 8, t, h), 0);
    EXPECT_EQ(t.text, "01ab89");
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.features[9], 0);
    t.features[9] = 1; // the caller holds back line layout itself
    // Inserts at the end, since the text is now six characters long. With the feature already set
    // by the caller, the reader neither runs the layout, so the count stays at 1, nor clears the
    // setting.
    EXPECT_EQ(RTFDReadHandleCrutch(6, 6, t, h, nullptr), 0);
    EXPECT_EQ(t.text, "01ab89ab");
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.features[9], 1);
    DisposeHandle(h);
    // Only header groups: nothing replaces the range.
    FakeTarget u;
    u.text = "keep";
    Handle g = handleof("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier;}}{\\colortbl;}}");
    // The whole text is the range to replace, but the old text gives way only when there is text
    // to put. A document of header groups succeeds and leaves it alone.
    EXPECT_EQ(RTFReadHandleCrutch(0, 4, u, g), 0);
    EXPECT_EQ(u.text, "keep");
    DisposeHandle(g);
    // An engine error ends the parse with its code and skips the layout.
    FakeTarget v;
    // Makes the fake refuse text, to show that the engine's own code comes back unchanged.
    v.puterror = -108;
    EXPECT_EQ(readrtf("{\\rtf1 abc}", v), -108);
    EXPECT_EQ(v.calls, 0);
}

TEST(RTFParse, InformationAndPageRecord) {
    FakeTarget t;
    ASSERT_EQ(
        readrtf(
            "{\\rtf1{\\info{\\title Doc \\'41}{\\author Me}}\\paperw12240\\margl1440\\pgnstart3 x}",
            t),
        0);
    // The parameter is an array of exactly five characters, four letters and the closing zero, so
    // a tag of another length does not compile. A property that was never set is added empty by
    // the map, and the comparison then fails without a crash.
    const auto prop = [&](const char(&tag)[5]) {
        const auto& v = t.properties[{FOUR_CHAR_CODE("Info"), FOUR_CHAR_CODE(tag)}];
        return std::string(v.begin(), v.end());
    };
    EXPECT_EQ(prop("Titl"), "Doc A");
    EXPECT_EQ(prop("Auth"), "Me");
    const auto& page = t.properties[{FOUR_CHAR_CODE("Info"), FOUR_CHAR_CODE("Page")}];
    // Must stop the test on a wrong size, because the comparison below reads 32 bytes.
    ASSERT_EQ(page.size(), 32u);
    // width 612, height 792, left 72, top, right, bottom 54 points, gutter 0, first page 3
    const UInt8 expected[32] = {0x02, 0x64, 0, 0, 0x03, 0x18, 0, 0, 0, 0x48, 0, 0, 0, 0x36, 0, 0,
                                0,    0x36, 0, 0, 0,    0x36, 0, 0, 0, 0,    0, 0, 0, 0,    0, 3};
    // The lengths are big-endian fixed points: 12240 twips / 20 = 612 = 0x0264, followed by a zero
    // fraction. The document gives just the width, the left margin and the first page, so the
    // other values are defaults. The page number is stored as a plain integer, which puts its 3 in
    // the last byte.
    EXPECT_EQ(std::memcmp(page.data(), expected, 32), 0);
}

// --- properties ---------------------------------------------------------------------------

// The attributes in force for the last character of the document.
rtftest::AttributeSet lastset(const std::string& body, float scale = 1.0f) {
    FakeTarget t;
    // The scale is a global that the reader consults, so it is put back straight after the read;
    // otherwise it would carry over into the tests that follow.
    const float saved = rtfSizeScaleFactor;
    rtfSizeScaleFactor = scale;
    // The color table starts with a bare semicolon, which makes entry 0 the empty one; red is
    // entry 1 and blue entry 2.
    const long code = readrtf(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" + body + "}", t);
    rtfSizeScaleFactor = saved;
    EXPECT_EQ(code, 0) << body;
    EXPECT_FALSE(t.sets.empty()) << body;
    // Calling back() on an empty vector is undefined, so a failed read returns an empty set. The
    // ASSERT macros cannot be used here, as they need a function that returns nothing.
    return t.sets.empty() ? rtftest::AttributeSet{} : t.sets.back();
}

TEST(RTFProperties, CharacterAndParagraphEffects) {
    const auto F = FOUR_CHAR_CODE;
    const struct {
        const char* body;
        float scale;
        FourCharCode tag;
        SInt32 value;
    } fixedcases[] = {
        {"\\fs25 x", 1.0f, F("ptsz"), 0xC8000},
        {"\\fs24 x", 4.0f / 3.0f, F("ptsz"), 16 << 16},
        {"\\fs25 x", 4.0f / 3.0f, F("ptsz"), 0x108000},
        {"x", 1.0f, F("ptsz"), 12 << 16},
        {"\\sl360 x", 1.0f, F("ledg"), 0x8000},
        {"\\sl-360 x", 1.0f, F("ledg"), 0x8000},
        {"\\sl480 x", 1.0f, F("ledg"), 0x10000},
        {"\\sl360\\sl0 x", 1.0f, F("ledg"), 0x8000},
        {"\\sl360\\slmult1 x", 1.0f, F("ledg"), 0x8000},
        {"\\sl360\\slmult0 x", 1.0f, F("ledg"), 0},
        {"\\li-720 x", 1.0f, F("lein"), 0},
        {"\\li720 x", 1.0f, F("lein"), 36 << 16},
        {"\\fi-720 x", 1.0f, F("fidt"), -(36 << 16)},
        {"\\sb240\\sa120 x", 1.0f, F("spaf"), 6 << 16},
        {"\\fs20\\super x", 1.0f, F("ptsz"), 6 << 16},
        {"\\fs20\\super x", 1.0f, F("xshf"), 4 << 16},
        {"\\fs20\\sub x", 1.0f, F("xshf"), -(2 << 16)},
        {"\\fs20\\super\\nosupersub x", 1.0f, F("ptsz"), 10 << 16},
        {"\\up6 x", 1.0f, F("xshf"), 3 << 16},
        {"\\dn6 x", 1.0f, F("xshf"), -(3 << 16)},
        {"\\qc x", 1.0f, F("pjst"), SInt32(F("cent"))},
        {"\\qc\\pard x", 1.0f, F("pjst"), SInt32(F("left"))},
        {"\\brdrb\\brdrth x", 1.0f, F("BBRD"), SInt32(F("THKL"))},
        {"\\brdrth x", 1.0f, F("BBRD"), SInt32(F("NONE"))},
        {"\\ul\\uldb x", 1.0f, F("unds"), SInt32(F("dubl"))},
    };
    for (const auto& c : fixedcases)
        EXPECT_EQ(lastset(c.body, c.scale).get<SInt32>(c.tag), c.value) << c.body << " " << c.tag;

    // These attributes are held in one byte, hence a table of their own read as UInt8. \hyphpar0
    // sets "!hyp" because that tag has the opposite sense. In {\b x} the closing brace adds no new
    // set, so the last one still belongs to x; in {\b y}x the bold has ended with its group.
    const struct {
        const char* body;
        FourCharCode tag;
        int value;
    } bytecases[] = {
        {"\\b x", F("bold"), 1},           {"\\b\\b0 x", F("bold"), 0},
        {"\\ul\\ulnone5 x", F("undl"), 0}, {"\\striked x", F("dstr"), 0},
        {"\\striked1 x", F("dstr"), 1},    {"\\expnd0 x", F("cond"), 1},
        {"\\expnd0 x", F("pexp"), 0},      {"\\expnd2 x", F("pexp"), 1},
        {"\\hyphpar0 x", F("!hyp"), 1},    {"\\nowidctlpar x", F("wdov"), 1},
        {"\\nowidctlpar x", F("wido"), 0}, {"{\\b x}", F("bold"), 1},
        {"{\\b y}x", F("bold"), 0},        {"\\b\\plain x", F("bold"), 0},
    };
    for (const auto& c : bytecases)
        EXPECT_EQ(lastset(c.body).get<UInt8>(c.tag), c.value) << c.body << " " << c.tag;
}

TEST(RTFProperties, ColoursAndHighlight) {
    const auto F = FOUR_CHAR_CODE;
    const auto colour = [&](const char* body, FourCharCode tag) {
        return lastset(body).get<RGBColor>(tag);
    };
    // A component of 255 becomes the full 65535 of an RGBColor. An index past the table leaves the
    // current color as it was, while 0 and -1 both take the red away.
    EXPECT_EQ(colour("\\cf1 x", F("colr")).red, 65535);
    EXPECT_EQ(colour("\\cf1\\cf5 x", F("colr")).red, 65535); // out of the table: unchanged
    EXPECT_EQ(colour("\\cf1\\cf0 x", F("colr")).red, 0);
    EXPECT_EQ(colour("\\cf-1 x", F("colr")).red, 0);
    EXPECT_EQ(colour("\\highlight2 x", F("pbcl")).blue, 65535);
    // The pattern mode goes with the background color: 0 while a highlight is in force, 1 without
    // one or after \highlight0.
    EXPECT_EQ(lastset("\\highlight2 x").get<SInt16>(F("pptm")), 0);
    EXPECT_EQ(lastset("\\highlight0 x").get<SInt16>(F("pptm")), 1);
    EXPECT_EQ(lastset("x").get<SInt16>(F("pptm")), 1);
    // A component without a parameter changes nothing.
    FakeTarget t;
    ASSERT_EQ(readrtf("{\\rtf1{\\colortbl\\red;\\green255;}\\cf0 a\\cf1 b}", t), 0);
    EXPECT_EQ(t.sets.back().get<RGBColor>(F("colr")).green, 65535);
    // The set before the last belongs to "a", drawn with entry 0, where \red had no number and so
    // left red at 0.
    EXPECT_EQ(t.sets[t.sets.size() - 2].get<RGBColor>(F("colr")).red, 0);
}

TEST(RTFProperties, FontsAndLanguages) {
    const auto F = FOUR_CHAR_CODE;
    FakeTarget t;
    ASSERT_EQ(
        readrtf("{\\rtf1\\deff1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil Caf\\'e9;}{\\f2\\fswiss "
                "NoSuchFaceAnywhere;}{\\f3\\fmodern Courier New;}}"
                "\\f0 a\\f1 b\\f2 c\\f3 d\\f9 e\\lang2055 f\\plain g}",
                t),
        0);
    // Every letter from a to g has different attributes from its neighbor and so its own set, at
    // index 0 to 6. The checks below index by letter and need these seven to exist.
    ASSERT_GE(t.sets.size(), 7u);
    const auto family = [&](std::size_t i) { return t.sets[i].get<SInt16>(F("font")); };
    // Arial is found or replaced by 21; an accented name is not registered.
    EXPECT_NE(family(0), 0);
    EXPECT_EQ(family(1), 0);
    EXPECT_EQ(family(2), 21);
    EXPECT_NE(family(3), 0);
    EXPECT_EQ(family(4), 0); // a number missing from the table
    char lang[32] = {};
    // Copies one byte less than the zeroed buffer holds, so the text is terminated whatever the
    // attribute contains.
    std::memcpy(lang, t.sets[5].values[F("lang")].data(), 31);
    EXPECT_STREQ(lang, "de_CH");
    // plain: the default font (f1, unregistered: family 0) and no language
    EXPECT_EQ(family(6), 0);
    EXPECT_EQ(t.sets[6].values[F("lang")][0], 0);
    EXPECT_EQ(t.text, "abcdefg");
}

TEST(RTFProperties, FontNamesOfInstalledFaces) {
    // The fixed faces of the test fonts: a family name, a PostScript name and
    // a full name all give their family; an unknown name the fallback.
    fonts::settestmode(true);
    // A Pascal string: the first byte is the length, 15 here and 16 for the next, and has to agree
    // with the letters that follow.
    Str255 sans = {15, 'L', 'i', 'b', 'e', 'r', 'a', 't', 'i', 'o', 'n', ' ', 'S', 'a', 'n', 's'};
    Str255 serif = {16, 'L', 'i', 'b', 'e', 'r', 'a', 't', 'i', 'o', 'n', ' ', 'S', 'e', 'r', 'i', 'f'};
    SInt16 sansfamily = 0, seriffamily = 0;
    GetFNum(sans, &sansfamily);
    GetFNum(serif, &seriffamily);
    // GetFNum answers 0 for a name it does not know, and without the faces installed the
    // comparisons below would mean nothing.
    ASSERT_NE(sansfamily, 0);
    ASSERT_NE(seriffamily, 0);
    // Names match without regard to case and by whole name: "Liberation Sans Heavy" begins like an
    // installed family but is no face of it. The fallback follows the declared family: 20 for the
    // \froman used here, where the \fswiss font of the previous test got 21.
    const struct {
        const char* name;
        SInt16 family;
    } cases[] = {{"Liberation Sans", sansfamily},         {"LiberationSans-Bold", sansfamily},
                 {"liberationserif-italic", seriffamily}, {"Liberation Serif Bold Italic", seriffamily},
                 {"Liberation Sans Heavy", 20},           {"NoSuch-Face", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget t;
        ASSERT_EQ(readrtf(std::string("{\\rtf1{\\fonttbl{\\f0\\froman ") + c.name + ";}}\\f0 x}", t), 0);
        ASSERT_FALSE(t.sets.empty());
        EXPECT_EQ(t.sets.back().get<SInt16>(FOUR_CHAR_CODE("font")), c.family);
    }
}

} // namespace

namespace {

// RTF written by other programs reads without error and gives their text.
TEST(RTFOtherWriters, EnscriptAndHighlight) {
    // Each command ends in a space so that the source path can be appended; the tool's name is
    // what stands before the first space.
    const char* writers[] = {"enscript --quiet --language=rtf -o - ", "highlight -O rtf "};
    char dir[] = "/tmp/rtfothersXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string source = std::string(dir) + "/sample.c";
    // (enscript does not escape backslashes, so the sample has none)
    std::ofstream(source) << "int main() {\n  return 0; /* x/y {z} */\n}\n";
    for (const char* writer : writers) {
        const std::string tool = std::string(writer).substr(0, std::string(writer).find(' '));
        // A missing tool is passed over and does not fail the test, so a pass on a machine with
        // neither tool has checked nothing here.
        if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
            std::printf("%s is not installed: skipped\n", tool.c_str());
            continue;
        }
        const std::string out = std::string(dir) + "/out.rtf";
        ASSERT_EQ(std::system((writer + source + " > " + out + " 2>/dev/null").c_str()), 0) << tool;
        std::ifstream in(out, std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        const std::string rtf((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        FakeTarget t;
        EXPECT_EQ(readrtf(rtf, t), 0) << tool;
        // Looks for parts of the text rather than the whole, since a writer may put more around
        // the source. Line ends arrive as \r, and the braces in the sample's comment show that
        // escaped braces come back as text.
        EXPECT_NE(t.text.find("int main() {\r"), std::string::npos) << tool << ": " << t.text;
        EXPECT_NE(t.text.find("return 0; /* x/y {z} */\r}"), std::string::npos)
            << tool << ": " << t.text;
        std::remove(out.c_str());
    }
    std::remove(source.c_str());
    rmdir(dir);
}

} // namespace
