// Unicode of styled text: each run's bytes in its font's encoding (Symbol
// and Zapf Dingbats by their own tables), byte-order marks and swapping, run
// offsets carried along, and the way back with 'WEcf' and 'WEst'.
#include "wefixture.h"

#include <cstring>
#include <map>

namespace {

// The array of five is four characters and the closing zero, so a tag of any other length does not
// compile.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }
constexpr SInt16 symbol = 23, dingbats = 13, times = 20;

// Fixture whose helpers read the handles filled by the conversions: as bytes, as 16-bit units, or
// as the start offsets of a run array.
class Unicode : public wetest::Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
    }
    // Starts from a copy of the first style in the table, but weDoFont lets the font alone take
    // effect. The range is given directly, so the selection is not used.
    void setfont(SInt32 start, SInt32 end, SInt16 font) {
        WEStyle s = westyles(werec(we))[0].style;
        s.tsFont = font;
        ASSERT_EQ(_WESetStyleRange(start, end, weDoFont, &s, we), noErr);
    }
    std::vector<UInt8> bytes(Handle h) {
        Size n = 0;
        const UInt8* p = derefreadsize(h, &n);
        return std::vector<UInt8>(p, p + n);
    }
    // Copies units in the machine's own byte order, which fits output made without swapping. An
    // empty handle skips the copy.
    std::vector<UInt16> units(Handle h) {
        std::vector<UInt16> out(std::size_t(GetHandleSize(h) / 2));
        if (!out.empty()) std::memcpy(out.data(), derefread(h), out.size() * 2);
        return out;
    }
    // Each entry of a run array is 8 bytes with its start in the first 4, so the entry at byte i
    // has its start at element i / 4: the second entry, at byte 8, is element 2.
    std::vector<SInt32> starts(Handle runs) {
        std::vector<SInt32> out;
        for (Size i = 0; i + 8 <= GetHandleSize(runs); i += 8) out.push_back(derefas<SInt32>(runs)[i / 4]);
        return out;
    }
};

TEST_F(Unicode, FontsGiveEncodings) {
    // Times and Courier share encoding 0, so a font cannot be told from it; the way back is
    // checked for the two encodings that belong to one font.
    const std::pair<SInt16, UInt32> rows[] = {{symbol, 33}, {dingbats, 34}, {times, 0}, {wetest::courier, 0}};
    for (auto [font, encoding] : rows) {
        // Begins at a value that no row expects, so an encoding of 0 has to be written by the
        // call.
        UInt32 e = 99;
        EXPECT_EQ(_WEFontFamilyToTextEncoding(font, &e), noErr);
        EXPECT_EQ(e, encoding) << font;
        SInt16 back = 0;
        if (encoding) {
            EXPECT_EQ(_WETextEncodingToFontFamily(encoding, &back), noErr);
            EXPECT_EQ(back, font);
        }
    }
    // A new style of a font takes the font's encoding.
    settext("ab");
    // The call names the font alone; the encoding in the resulting style must have been derived
    // from it.
    setfont(1, 2, symbol);
    WERunAttributes run;
    _WEGetExtRunInfo(1, &run, we);
    EXPECT_EQ(run.runAttrs.tsEncoding, 33u);
}

TEST_F(Unicode, RangesAsUTF16AndUTF8) {
    // The return and the byte 1 are the special cases: in UTF-16 they become U+2029 and U+FFFC,
    // while UTF-8 keeps them as 13 and 1.
    settext("ab\rc\x01");
    Handle h = NewHandle(0);
    struct row {
        SInt16 format;
        UInt32 options;
        std::vector<UInt8> want;
    };
    // Without options UTF-16 comes out little-endian and unmarked: U+2029 is 0x29, 0x20. Option
    // 0x200 puts a byte-order mark in front, and 0x600 gives mark and units with their bytes
    // swapped. The UTF-8 mark is the three bytes EF BB BF.
    const row rows[] = {
        {0, 0, {'a', 0, 'b', 0, 0x29, 0x20, 'c', 0, 0xFC, 0xFF}},
        {0, 0x200, {0xFF, 0xFE, 'a', 0, 'b', 0, 0x29, 0x20, 'c', 0, 0xFC, 0xFF}},
        {0, 0x600, {0xFE, 0xFF, 0, 'a', 0, 'b', 0x20, 0x29, 0, 'c', 0xFF, 0xFC}},
        {2, 0, {'a', 'b', 13, 'c', 1}},
        {2, 0x200, {0xEF, 0xBB, 0xBF, 'a', 'b', 13, 'c', 1}},
    };
    for (const row& r : rows) {
        ASSERT_EQ(WEGetTextRangeAsUnicode(0, 5, h, Handle(), Handle(), 0, r.format, r.options, we), noErr);
        EXPECT_EQ(bytes(h), r.want) << r.format << " " << r.options;
    }
    // An empty range succeeds and must empty the handle, which still holds the eight bytes of the
    // last row. A reversed range is an error, and so is a nil output handle, although nil run
    // arrays are accepted.
    EXPECT_EQ(WEGetTextRangeAsUnicode(3, 3, h, Handle(), Handle(), 0, 0, 0, we), noErr);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(WEGetTextRangeAsUnicode(4, 3, h, Handle(), Handle(), 0, 0, 0, we), paramErr);
    EXPECT_EQ(WEGetTextRangeAsUnicode(0, 3, Handle(), Handle(), Handle(), 0, 0, 0, we), nilHandleErr);
    DisposeHandle(h);
}

TEST_F(Unicode, RunsInTwoEncodingsAndTheirOffsets) {
    // The literal is split because "b" is a hexadecimal digit and would be read as part of the
    // escape.
    settext("a a\xA5" "b");
    // Characters 2 and 3 become Symbol, where "a" is alpha (U+03B1) and 0xA5 is infinity (U+221E);
    // the same "a" at offset 0 stays a Roman letter.
    setfont(2, 4, symbol);
    Handle h = NewHandle(0), cf = NewHandle(0), pf = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, 5, tag("utxt"), 0, h, we), noErr);
    EXPECT_EQ(units(h), (std::vector<UInt16>{'a', ' ', 0x03B1, 0x221E, 'b'}));
    ASSERT_EQ(WEStreamRange(0, 5, tag("UTF8"), 0, h, we), noErr);
    EXPECT_EQ(bytes(h), (std::vector<UInt8>{'a', ' ', 0xCE, 0xB1, 0xE2, 0x88, 0x9E, 'b'}));

    // With both run arrays their starts become byte offsets of the output.
    ASSERT_EQ(WEStreamRange(0, 5, tag("WEcf"), 0, cf, we), noErr);
    ASSERT_EQ(WEStreamRange(0, 5, tag("WEpf"), 0, pf, we), noErr);
    EXPECT_EQ(starts(cf), (std::vector<SInt32>{0, 2, 4}));
    // Both arrays are rewritten in place. The mark takes 3 bytes, so start 0 becomes 3; two ASCII
    // letters bring the Symbol run to 5; alpha takes 2 bytes and infinity 3, so the last run
    // starts at 10.
    ASSERT_EQ(WEGetTextRangeAsUnicode(0, 5, h, cf, pf, 0, 2, 0x200, we), noErr);
    EXPECT_EQ(starts(cf), (std::vector<SInt32>{3, 5, 10}));
    EXPECT_EQ(starts(pf), (std::vector<SInt32>{3}));
    DisposeHandle(h);
    DisposeHandle(cf);
    DisposeHandle(pf);
}

TEST_F(Unicode, PutBackInEachStylesEncoding) {
    settext("x\xA5y\rz\x01");
    setfont(1, 2, symbol);
    setfont(3, 5, dingbats);
    std::map<FourCharCode, Handle> f;
    for (FourCharCode t : {tag("utxt"), tag("WEcf"), tag("WEst"), tag("WEpf"), tag("WEru")}) {
        f[t] = NewHandle(0);
        ASSERT_EQ(WEStreamRange(0, 6, t, 0, f[t], we), noErr);
    }
    // 'WEcf' and 'WEpf' beside Unicode count its bytes.
    Handle u = NewHandle(0);
    // This call changes the starts in the 'WEcf' and 'WEpf' handles from text offsets to byte
    // offsets in u, which is what they must be when they are handed to WEPut with that data.
    ASSERT_EQ(WEGetTextRangeAsUnicode(0, 6, u, f[tag("WEcf")], f[tag("WEpf")], 0, 0, 0x200, we), noErr);
    const FourCharCode types[] = {tag("WEcf"), tag("WEst"), tag("WEpf"), tag("WEru")};
    const Handle handles[] = {f[tag("WEcf")], f[tag("WEst")], f[tag("WEpf")], f[tag("WEru")]};
    const std::string before = text();
    // The font of each character is noted before the text is emptied, as nothing else keeps it for
    // the comparison.
    std::vector<SInt16> fonts;
    for (SInt32 i = 0; i < 6; ++i) {
        WERunInfo run;
        WEGetRunInfo(i, &run, we);
        fonts.push_back(run.runStyle.tsFont);
    }
    settext("");
    const std::vector<UInt8> data = bytes(u);
    // Types and handles are matched by position, so both arrays must keep the same order and the
    // count of 4.
    ASSERT_EQ(WEPut(0, 0, data.data(), SInt32(data.size()), 0x100, 0x200, 4, types, handles, we), noErr);
    // Equal bytes show that each run went back through its own encoding: infinity is 0xA5 in
    // Symbol but 0xB0 in Mac Roman.
    EXPECT_EQ(text(), before);
    for (SInt32 i = 0; i < 6; ++i) {
        WERunInfo run;
        WEGetRunInfo(i, &run, we);
        EXPECT_EQ(run.runStyle.tsFont, fonts[std::size_t(i)]) << i;
    }
    check();
    DisposeHandle(u);
    for (auto& [t, h] : f) DisposeHandle(h);
}

TEST_F(Unicode, HostileStyleIndexesAndPlainUnicode) {
    // A 'WEcf' index the style array lacks reads as Mac Roman.
    const UInt16 alpha[] = {0x03B1, 'a', 0xD83D, 0xDE00, 0x2028};
    Handle cf = NewHandle(16);
    // Two runs of start and style index: byte 0 with index 1000 and byte 2 with index -7, one too
    // high and one below zero, with no style array given at all.
    const SInt32 runs[4] = {0, 1000, 2, -7};
    std::memcpy(deref(cf), runs, sizeof runs);
    Handle out = NewHandle(0);
    ASSERT_EQ(_WEConvertStyledUnicode(alpha, sizeof alpha, 0x100, &cf, Handle(), Handle(), out), noErr);
    // Alpha is not in Mac Roman and gives "?". The surrogate pair is one character, so it gives
    // one "?" and not two, and U+2028 becomes a return. The second run started at byte 2 of the
    // Unicode and now starts at byte 1 of the text.
    EXPECT_EQ(bytes(out), (std::vector<UInt8>{'?', 'a', '?', 13}));
    EXPECT_EQ(starts(cf), (std::vector<SInt32>{0, 1}));
    DisposeHandle(cf);
    DisposeHandle(out);

}

// Unicode of no style goes in as runs of the encodings that hold its
// characters: Mac Roman, else Symbol, else Zapf Dingbats; a character only
// the other of those two holds stays in its run, and what none holds is "?".
// The runs that are not the encoding of the text's font take the font of
// their encoding.
TEST_F(Unicode, PlainUnicodeGoesInAsRunsOfTheEncodingsThatHoldIt) {
    // The club shows why runs matter: alone it goes to Symbol as 0xA7, but after a dingbat it
    // stays in that run as 0xA8. In the first case the space after beta likewise stays in Symbol.
    // A letter and a separate accent join into one byte, 0x8E, and Roman text put into Symbol
    // takes the application font.
    const struct {
        const char* what;
        std::u16string put;
        SInt16 font;             // of the text put into
        const char* bytes;       // what goes in
        std::vector<SInt16> fonts;  // of each byte
    } cases[] = {
        {"Roman, Greek and a dingbat", u"\u00E9 \u03B1\u03B2 \u2744", wetest::courier, "\x8E ab d",
         {wetest::courier, wetest::courier, symbol, symbol, symbol, dingbats}},
        {"a club, alone and after a dingbat", u"\u2663\u2744\u2663", wetest::courier, "\xA7" "d\xA8",
         {symbol, dingbats, dingbats}},
        {"none holds it", u"a\u4E2D\U0001F600", wetest::courier, "a??", {wetest::courier, wetest::courier, wetest::courier}},
        {"a letter with its accent apart", u"e\u0301\u03B1", wetest::courier, "\x8E" "a", {wetest::courier, symbol}},
        {"separators and objects", u"\u03B1\u2029b\uFFFC", wetest::courier, "a\rb\x01",
         {symbol, symbol, wetest::courier, wetest::courier}},
        {"Roman into Symbol", u"x\u03B1", symbol, "xa", {GetAppFont(), symbol}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settext("");
        TextStyle ts{};
        ts.tsFont = c.font;
        // Set while the text is empty, the font becomes that of the insertion point, which decides
        // the encoding the new text is compared with.
        ASSERT_EQ(WESetStyle(weDoFont, &ts, we), noErr);
        // The length counts 16-bit units, not characters, so the emoji in the third case counts as
        // two.
        CFStringRef str = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(c.put.data()),
                                                       CFIndex(c.put.size()));
        ASSERT_EQ(WEPutCFString(0, 0, str, 0, we), noErr);
        CFRelease(str);
        EXPECT_EQ(text(), c.bytes);
        // Collecting a font for each byte checks where the runs begin and end as well as which
        // fonts were chosen.
        std::vector<SInt16> fonts;
        for (SInt32 i = 0; i < WEGetTextLength(we); ++i) {
            WERunAttributes run;
            _WEGetExtRunInfo(i, &run, we);
            fonts.push_back(run.runAttrs.tsFont);
        }
        EXPECT_EQ(fonts, c.fonts);
        check();
    }
}

// The fallback turns a single U+FFFC into the byte 1. Its lengths are in bytes, so 2 is one unit.
// Without room for the output it answers -8750; for two units or another character it answers
// -8754.
TEST(UnicodeFallback, OnlyTheObjectCharacter) {
    struct row {
        UniChar unit;
        std::size_t length, room;
        OSStatus result;
        std::size_t read, written;
    };
    const row rows[] = {
        {0xFFFC, 2, 1, noErr, 2, 1},
        {0xFFFC, 2, 0, -8750, 0, 0},
        {0xFFFC, 4, 1, -8754, 0, 0},
        {0x03B1, 2, 1, -8754, 0, 0},
    };
    for (const row& r : rows) {
        UInt8 out = 0;
        // Both counts start at 9, so the zeros expected on failure must be written by the
        // procedure.
        std::size_t read = 9, written = 9;
        EXPECT_EQ(_WEUnicodeToTextFallbackProc(&r.unit, r.length, &read, &out, r.room, &written), r.result);
        EXPECT_EQ(read, r.read);
        EXPECT_EQ(written, r.written);
        if (r.result == noErr) {
            EXPECT_EQ(out, 1);
        }
    }
}

} // namespace
