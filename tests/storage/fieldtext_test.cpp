// Field text storage: packed texts in both forms, the styled flavors kept in
// alternate data, background texts and per-card extras.
#include "storage/fieldtext.h"

#include "foundation/misc.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "foundation/variables.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "tests/storage/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace fixtures;

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

// Style 300 packing writes a font's name beside its number, and the tests expect font 3 to be
// stored as "Geneva". Changing either number therefore means changing the names and the stored
// font numbers expected below.
constexpr SInt16 geneva = 3, times = 20;

TextStyle style(SInt16 font, SInt16 size, Style face = 0, RGBColor colour = {}) {
    TextStyle s{};
    s.tsFont = font;
    s.tsSize = size;
    s.tsFace = face;
    s.tsColor = colour;
    return s;
}

// A record holding the text, styled run by run: {start, style}.
WEReference record(const std::string& text, std::initializer_list<std::pair<SInt32, TextStyle>> runs) {
    // The text goes in first because styles can only be set on characters that exist. The record
    // is returned undisposed: the caller has to call WEDispose, or the fixture's count at the end
    // of the test is off.
    WEReference we;
    LongRect r{0, 0, 100, 150};
    EXPECT_EQ(WENew(&r, &r, 0x1000, &we), noErr);
    EXPECT_EQ(WEPut(0, 0, text.data(), SInt32(text.size()), 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
    std::vector<std::pair<SInt32, TextStyle>> list(runs);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A run ends where the next one starts, and the last ends with the text, so the list must
        // be in ascending order. For "Hello world" with starts 0 and 6 the selections are 0 to 6
        // and 6 to 11. The last selection stays in force on return, and some tests rely on that.
        const SInt32 end = i + 1 < list.size() ? list[i + 1].first : SInt32(text.size());
        WESetSelection(list[i].first, end, we);
        EXPECT_EQ(WESetStyle(weDoAll, &list[i].second, we), noErr);
    }
    return we;
}

// The characters are copied into a string, so the result stays good after the record is disposed.
std::string recordtext(WEReference we) {
    Handle t = WEGetText(we);
    return std::string(reinterpret_cast<const char*>(deref(t)), std::size_t(GetHandleSize(t)));
}

// The marker keeps unreadable contents apart from a field that is readable but empty, which gives
// "".
std::string stored(Handle contents) {
    packedview v;
    if (!readpacked(contents, &v)) return "<malformed>";
    return std::string(reinterpret_cast<const char*>(v.text), std::size_t(v.length));
}

// An unreadable handle fails the test here but does not stop it, so look at this failure first
// when checks on the tail fail as well.
fieldtail tailof(Handle contents) {
    packedview v;
    EXPECT_TRUE(readpacked(contents, &v));
    return v.tail;
}

// Packed contents begin with a two-byte run count, followed by 20 bytes per run, the text and a
// 14-byte tail. A count of 0 means that the tail alone holds the style.
UInt16 runcount(Handle contents) { return loadrec<UInt16>(deref(contents)); }

// The name is turned into a Pascal string, with its length in byte 0, because findprop takes that
// form. One length byte limits names to 255 characters. A null list counts as not having the
// property.
bool hasprop(Handle uprops, const char* name) {
    Str255 s;
    s[0] = UInt8(std::strlen(name));
    std::memcpy(s + 1, name, s[0]);
    SInt16 index;
    return uprops && findprop(uprops, &index, s);
}

std::string propvalue(Handle uprops, const char* name) {
    Str255 s;
    s[0] = UInt8(std::strlen(name));
    std::memcpy(s + 1, name, s[0]);
    SInt16 index;
    if (!uprops || !findprop(uprops, &index, s)) return "<none>";
    return std::string(reinterpret_cast<const char*>(deref(loadentry<upropentry>(uprops, index).value)),
                       std::size_t(GetHandleSize(loadentry<upropentry>(uprops, index).value)));
}

// Frees what a test part owns.
void release(spot& s) {
    // dumpspot works on a list, so the part is copied into a list of one entry first. The caller's
    // spot still holds the old handles afterwards and must not be used again.
    Handle list = NewHandle(0);
    EXPECT_EQ(PtrAndHand(&s, list, sizeof s), noErr);
    (void)dumpspot(list);
}

// Every test starts from the same zeroed globals and default text settings, and has to leave as
// many text records alive as it found.
class FieldText : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
        mainglobals.fieldidx = -1;
        // These four values are what a field without a style of its own falls back on. The tests
        // for new and missing texts expect exactly -2, -1, font 3 and size 12 in the tail.
        mainglobals.textfont = geneva;
        mainglobals.textsize = 12;
        mainglobals.textalign = -2;
        mainglobals.textheight = -1;
        // The check at the end compares against this count and not against zero, so a record left
        // over from an earlier test does not fail the ones after it.
        records = wecount();
    }
    void TearDown() override { EXPECT_EQ(wecount(), records) << "a text record was not disposed"; }
    SInt32 records = 0;
};

// A component loses its low six bits when packed: 65535 becomes 1023, or 0x3FF, and comes back as
// 1023 * 64 = 65472. Red takes the lowest ten bits of the word.
TEST_F(FieldText, ColourWordsKeepTenBitsPerComponent) {
    EXPECT_EQ(packreserve(RGBColor{65535, 0, 0}), 0x3FFu);
    RGBColor c;
    unpackreserve(0x3FF, &c);
    EXPECT_EQ(copy(c.red), 65472);
    EXPECT_EQ(copy(c.green), 0);
    unpackreserve(packreserve(RGBColor{0, 65535, 65535}), &c);
    EXPECT_EQ(c, (RGBColor{0, 65472, 65472}));
}

// Sixteen bytes are the smallest packed text: 2 for the run count, none for runs or characters,
// and 14 for the tail. The tail repeats the defaults set in SetUp.
TEST_F(FieldText, NewFieldTextIsSixteenBytesInTheDefaultStyle) {
    HandleGuard h(newfieldtext());
    ASSERT_EQ(GetHandleSize(h.get()), 16);
    EXPECT_EQ(runcount(h.get()), 0);
    const fieldtail t = tailof(h.get());
    EXPECT_EQ(copy(t.alignment), -2);
    EXPECT_EQ(copy(t.lineheight), -1);
    EXPECT_EQ(copy(t.font), geneva);
    EXPECT_EQ(copy(t.size), 12);
}

TEST_F(FieldText, StreamFormKeepsTheFirstRunAndFourFlavors) {
    spot s = part(300, 2, 100);
    // An older flavor of one of the four types is replaced, not repeated.
    s.alts = alts({{104, bytes{1, 2, 3}}, {3, bytes{9}}});
    // Two runs are needed here: characters 0 to 6 in Geneva 12 and 6 to 11 in bold Times 18. The
    // run table keeps the first alone, so the second can come back only through the flavors.
    WEReference we = record("Hello world", {{0, style(geneva, 12)}, {6, style(times, 18, bold)}});
    wenewpacktext(&s, we);
    // That is 2 bytes of count, one 20-byte run, 11 characters and the 14-byte tail, 47 in all. A
    // second run in the table would make it 67.
    EXPECT_EQ(GetHandleSize(s.contents), 2 + 20 * 1 + 11 + 14);
    EXPECT_EQ(runcount(s.contents), 1);
    EXPECT_EQ(stored(s.contents), "Hello world");
    // Type 104 was there before packing and must still occur once, while the unrelated type 3 has
    // to survive beside the new flavors.
    for (UInt32 type : {102u, 103u, 104u, 105u}) EXPECT_EQ(countalttype(s.alts, type), 1) << type;
    EXPECT_EQ(countalttype(s.alts, 3), 1);
    EXPECT_EQ(tailof(s.contents).font, geneva);
    EXPECT_EQ(propvalue(s.uprops, "__textFont"), "Geneva");
    WEDispose(we);

    // Building a record again brings back both runs, from the flavors.
    LongRect r{0, 0, 100, 150};
    WEReference back = createwerec(&s, &r, &r);
    ASSERT_TRUE(bool(back));
    EXPECT_EQ(recordtext(back), "Hello world");
    EXPECT_EQ(WECountRuns(back), 2);
    WERunInfo info;
    // Offset 7 lies inside the second run, so the run reported must start at 6 and not at 0.
    WEGetRunInfo(7, &info, back);
    EXPECT_EQ(copy(info.runStyle.tsFont), times);
    EXPECT_EQ(copy(info.runStyle.tsSize), 18);
    EXPECT_EQ(copy(info.runStart), 6);
    WEDispose(back);
    release(s);
}

TEST_F(FieldText, StreamFormKeepsRulersAndColoursOfAFieldWithObjects) {
    spot s = part(300, 2, 100);
    s.flags |= spotobjects;
    WEReference we = record("one\rtwo", {{0, style(geneva, 12)}, {4, style(times, 14)}});
    const RGBColor red{0xFFFF, 0, 0};
    TextStyle coloured{};
    coloured.tsColor = red;
    // The selection covers just "two", the second paragraph, so the colour and the centring that
    // follow must leave the first paragraph alone. weDoColor applies the colour and ignores the
    // zero font and size in the same style.
    WESetSelection(4, 7, we);
    EXPECT_EQ(WESetStyle(weDoColor, &coloured, we), noErr);
    EXPECT_EQ(WESetAlignment(weCenter, we), noErr);
    wenewpacktext(&s, we);
    WEDispose(we);
    LongRect r{0, 0, 100, 150};
    WEReference back = createwerec(&s, &r, &r);
    ASSERT_TRUE(bool(back));
    EXPECT_EQ(recordtext(back), "one\rtwo");
    WERunInfo info;
    WEGetRunInfo(5, &info, back);
    EXPECT_EQ(copy(info.runStyle.tsFont), times);
    // The full 0xFFFF shows that the colour did not pass through the ten-bit colour word, which
    // would have given 65472.
    EXPECT_EQ(copy(info.runStyle.tsColor.red), 0xFFFF);
    FourCharCode pjst = 0;
    ASSERT_EQ(WEGetOneAttribute(5, FOUR_CHAR_CODE("pjst"), &pjst, sizeof pjst, back), noErr);
    EXPECT_EQ(pjst, FOUR_CHAR_CODE("cent"));
    // The first paragraph is checked too, since a single alignment spread over the whole text
    // would pass the check at offset 5.
    ASSERT_EQ(WEGetOneAttribute(0, FOUR_CHAR_CODE("pjst"), &pjst, sizeof pjst, back), noErr);
    EXPECT_NE(pjst, FOUR_CHAR_CODE("cent"));
    WEDispose(back);
    release(s);
}

TEST_F(FieldText, ListFieldGetsOnlyItsContents) {
    spot s = part(302, 2, 100);
    // The same call that gives a part of style 300 its four flavors must leave the alternate data
    // of a style 302 part null. Its contents then carry everything that is kept.
    WEReference we = record("a\rb", {{0, style(geneva, 12)}});
    wenewpacktext(&s, we);
    EXPECT_EQ(stored(s.contents), "a\rb");
    EXPECT_FALSE(bool(s.alts));
    WEDispose(we);
    release(s);
}

TEST_F(FieldText, FlavorsWinOverTheRunTableAndTheFontTable) {
    spot s = part(300, 2, 100);
    WEReference we = record("abc", {{0, style(times, 24)}});
    wenewpacktext(&s, we);
    WEDispose(we);
    // Damage the run table's font and add a font table naming another font:
    // neither is read while 'WEcf' and 'WEst' are there.
    UInt8* p = deref(s.contents);
    // The first run follows the two-byte count directly. It is loaded into a local, changed and
    // stored back as a whole, so the packed record needs no particular alignment.
    auto run = loadrec<ScrpSTElement>(p + 2);
    run.scrpFont = geneva;
    storerec(p + 2, run);
    // Forty bytes of 0xEE hold nothing usable as a font table. Were they or the altered run
    // consulted, the font below would not come back as Times.
    setaltdata(s.alts, handleof(bytes(40, 0xEE)), 100);
    LongRect r{0, 0, 100, 150};
    WEReference back = createwerec(&s, &r, &r);
    WERunInfo info;
    WEGetRunInfo(0, &info, back);
    EXPECT_EQ(copy(info.runStyle.tsFont), times);
    EXPECT_EQ(copy(info.runStyle.tsSize), 24);
    WEDispose(back);
    release(s);
}

TEST_F(FieldText, OlderFormNamesTheFontOfASingleStyle) {
    // The application font (Geneva here) is stored as font 1.
    struct {
        // Font is the number given to the record, stored is what the tail must hold, and named
        // tells whether "__textFont" is written. Geneva goes in as 3 and comes out as 1 without a
        // name, while Times keeps 20 and gets one.
        SInt16 font, stored;
        bool named;
    } cases[] = {{0, 0, false}, {1, 1, false}, {geneva, 1, false}, {times, times, true}};
    for (auto c : cases) {
        // The list starts with a "__fontTable" left from an earlier packing. A text in one style
        // has no use for it, so packing has to remove it as well as write what is new.
        Handle contents = NewHandle(0), uprops = props({{"__fontTable", "x"}});
        WEReference we = record("plain", {{0, style(c.font, 10, italic)}});
        // The record still has the whole of "plain" selected from setting its run, so the
        // alignment covers the text without another selection.
        EXPECT_EQ(WESetAlignment(weCenter, we), noErr);
        ASSERT_EQ(wepacktext(contents, &uprops, we, true), noErr);
        EXPECT_EQ(runcount(contents), 0) << c.font;
        EXPECT_EQ(stored(contents), "plain");
        const fieldtail t = tailof(contents);
        EXPECT_EQ(copy(t.font), c.stored);
        EXPECT_EQ(copy(t.size), 10);
        EXPECT_EQ(copy(t.style), italic);
        EXPECT_EQ(copy(t.alignment), 1);
        EXPECT_EQ(hasprop(uprops, "__textFont"), c.named) << c.font;
        EXPECT_FALSE(hasprop(uprops, "__fontTable"));
        WEDispose(we);
        DisposeHandle(contents);
        dumprop(uprops);
    }
}

TEST_F(FieldText, OlderFormWithSeveralRunsKeepsAFontTable) {
    // This is the reverse of the single-style case: a stale "__textFont" has to go and a
    // "__fontTable" has to take its place, so that the two are not left side by side.
    Handle contents = NewHandle(0), uprops = props({{"__textFont", "Geneva"}});
    WEReference we = record("one two", {{0, style(geneva, 12)}, {4, style(times, 12)}});
    ASSERT_EQ(wepacktext(contents, &uprops, we, true), noErr);
    EXPECT_EQ(runcount(contents), 2);
    EXPECT_FALSE(hasprop(uprops, "__textFont"));
    EXPECT_TRUE(hasprop(uprops, "__fontTable"));
    WEDispose(we);

    // Unpacked into a list field's record, the runs come back in place.
    LongRect r{0, 0, 100, 150};
    WEReference back;
    ASSERT_EQ(WENew(&r, &r, 0x1000, &back), noErr);
    // weunpacktext fills a record that exists already, so an empty one is made for it. It gets the
    // properties too, since the font table is kept there and not in the contents.
    ASSERT_EQ(weunpacktext(contents, &uprops, back), noErr);
    EXPECT_EQ(recordtext(back), "one two");
    WERunInfo info;
    WEGetRunInfo(5, &info, back);
    EXPECT_EQ(copy(info.runStyle.tsFont), times);
    WEDispose(back);
    DisposeHandle(contents);
    dumprop(uprops);
}

TEST_F(FieldText, AFontTableFromAnotherMachineRenumbersTheRunsOnce) {
    // Stored on a machine where Geneva was 20 and Times 3: the table and the
    // runs carry those numbers, and this machine's numbers are the other way
    // round. Every load must give each run its own font, and only the first
    // marks the record changed.
    Handle contents = NewHandle(0), uprops = props({{"__textFont", "Geneva"}});
    WEReference we = record("one two", {{0, style(geneva, 12)}, {4, style(times, 12)}});
    ASSERT_EQ(wepacktext(contents, &uprops, we, true), noErr);
    WEDispose(we);
    // Exchanges 3 and 20 and leaves other numbers alone. Applied to both the table and the runs,
    // it keeps them consistent with each other while both disagree with this machine.
    const auto swapped = [](SInt16 font) { return font == geneva ? times : font == times ? geneva : font; };
    // The leading \x0B is the Pascal length, 11, of "__fontTable". The escape ends there because
    // an underscore is not a hexadecimal digit.
    Str255 name = "\x0B__fontTable";
    SInt16 index;
    ASSERT_TRUE(findprop(uprops, &index, name));
    const Handle table = loadentry<upropentry>(uprops, index).value;
    ASSERT_GE(GetHandleSize(table), 16);
    // The table has a 16-byte header with the entry count at byte 8, and then 16 bytes per entry
    // that begin with the font number. Both fonts must be present before the loop below rewrites
    // two entries.
    ASSERT_EQ(loadrec<UInt32>(deref(table) + 8), 2u);
    for (UInt32 i = 0; i < 2; ++i) {
        UInt8* entry = deref(table) + 16 + 16 * i;
        storerec(entry, swapped(loadrec<SInt16>(entry)));
    }
    for (UInt16 i = 0; i < runcount(contents); ++i) {
        // A run's font follows its four-byte start, its height and its ascent, so it sits 8 bytes
        // in. For the second run that is byte 2 + 20 + 8 = 30 of the contents.
        UInt8* run = deref(contents) + 2 + 20 * i + 8;
        storerec(run, swapped(loadrec<SInt16>(run)));
    }
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        // The flag is cleared on each pass so that the check below reports this load alone and not
        // a mark left by the one before.
        setdirtyflag(0);
        LongRect r{0, 0, 100, 150};
        WEReference back;
        ASSERT_EQ(WENew(&r, &r, 0x1000, &back), noErr);
        ASSERT_EQ(weunpacktext(contents, &uprops, back), noErr);
        WERunInfo info;
        WEGetRunInfo(1, &info, back);
        EXPECT_EQ(copy(info.runStyle.tsFont), geneva);
        WEGetRunInfo(5, &info, back);
        EXPECT_EQ(copy(info.runStyle.tsFont), times);
        // The first load writes this machine's numbers back, so later ones find nothing to change.
        // If it rewrote the runs but left the table as it was, the second load would exchange the
        // fonts again, which is why the loop goes on after the first.
        EXPECT_EQ(getdirtyflag(), load == 1 ? 1 : 0);
        WEDispose(back);
    }
    DisposeHandle(contents);
    dumprop(uprops);
}

TEST_F(FieldText, MalformedContentsGiveAnEmptyField) {
    // A run count far beyond the bytes present.
    for (const bytes& b : {bytes{0xFF, 0x7F, 1, 2, 3}, bytes(15, 0), words({500, 0, 0, 0, 0, 0, 0, 0})}) {
        // The other two inputs fail on size as well: fifteen bytes are one short of the smallest
        // packed text, and 500 runs would need 10002 bytes where 16 are present.
        spot s = part(300, 2, 100);
        s.contents = handleof(b);
        LongRect r{0, 0, 100, 150};
        WEReference we = createwerec(&s, &r, &r);
        ASSERT_TRUE(bool(we));
        EXPECT_EQ(WEGetTextLength(we), 0);
        WEDispose(we);
        // Style 302 goes through the same inputs because its record is filled from the contents
        // without flavors, whereas style 300 can have both.
        spot l = part(302, 2, 100);
        l.contents = handleof(b);
        we = createwerec(&l, &r, &r);
        EXPECT_EQ(WEGetTextLength(we), 0);
        WEDispose(we);
        release(s);
        release(l);
    }
}

TEST_F(FieldText, RunsPastTheTextAreIgnored) {
    // A list field's older form whose only run starts beyond its two characters.
    ScrpSTElement run{};
    run.scrpStartChar = 40;
    run.scrpFont = times;
    run.scrpSize = 9;
    // The record is put together by hand: one run in the count, the run itself, "ok" and the tail.
    // The sizes agree at 2 + 20 + 2 + 14 = 38 bytes, so the start of 40 is the one thing out of
    // range.
    bytes b = words({1});
    const UInt8* r = reinterpret_cast<const UInt8*>(&run);
    b.insert(b.end(), r, r + sizeof run);
    b.push_back('o');
    b.push_back('k');
    // Growing the vector fills the new bytes with zeros, which supplies a tail of the right size.
    b.resize(b.size() + sizeof(fieldtail));
    spot l = part(302, 2, 100);
    l.contents = handleof(b);
    LongRect rect{0, 0, 100, 150};
    WEReference we = createwerec(&l, &rect, &rect);
    EXPECT_EQ(recordtext(we), "ok");
    WEDispose(we);
    release(l);
}

// Each run of the record as {start, end, font, size, face}, and each
// paragraph's alignment by its start.
std::vector<std::array<SInt32, 5>> runsof(WEReference we) {
    std::vector<std::array<SInt32, 5>> out;
    for (SInt32 i = 0; i < WECountRuns(we); ++i) {
        SInt32 start = 0, end = 0;
        // Runs are asked for by index here, unlike the WEGetRunInfo calls above, which take a
        // character offset.
        WEGetRunRange(i, &start, &end, we);
        WERunInfo info;
        WEGetIndRunInfo(i, &info, we);
        out.push_back({start, end, copy(info.runStyle.tsFont), copy(info.runStyle.tsSize), info.runStyle.tsFace});
    }
    return out;
}

std::vector<std::pair<SInt32, SInt8>> alignmentsof(WEReference we) {
    std::vector<std::pair<SInt32, SInt8>> out;
    const std::string text = recordtext(we);
    for (SInt32 at = 0; at < SInt32(text.size());) {
        WEParaInfo info{};
        WEGetParaInfo(at, &info, we);
        out.emplace_back(at, info.paraRuler.alignment);
        // A paragraph includes its closing return, so the next begins one character later: "a\rb"
        // gives starts 0 and 2. A return at the very end adds no empty paragraph, and empty text
        // gives no entries.
        const std::size_t cr = text.find('\r', std::size_t(at));
        at = cr == std::string::npos ? SInt32(text.size()) : SInt32(cr + 1);
    }
    return out;
}

TEST_F(FieldText, APrefixOfAStyledTextHasTheRunsOfTheWholeOverIt) {
    // Runs inside and across paragraphs, and paragraphs of their own alignment.
    const std::string text = "one two\rthree four\rfive\rsix seven\r";
    // The paragraphs start at 0, 8, 19 and 24 in 34 characters. The second run covers 4 to 10 and
    // so crosses the first paragraph's end, and the fourth covers 19 to 25 and crosses the
    // third's. A cut at 8 or 24 therefore falls inside a run.
    WEReference we = record(text, {{0, style(geneva, 12)},
                                   {4, style(times, 18, bold)},
                                   {10, style(geneva, 9, italic)},
                                   {19, style(times, 12)},
                                   {25, style(geneva, 14, bold)}});
    // An alignment belongs to whole paragraphs, so selecting 8 to 12 sets all of the second one.
    // The empty selection at 19 does the same for the third.
    WESetSelection(8, 12, we);
    EXPECT_EQ(WESetAlignment(1, we), noErr);
    WESetSelection(19, 19, we);
    EXPECT_EQ(WESetAlignment(-1, we), noErr);
    spot s = part(300, 2, 100);
    wenewpacktext(&s, we);
    LongRect r{0, 0, 100, 150};
    WEReference whole = createwerec(&s, &r, &r);
    ASSERT_TRUE(bool(whole));
    // Cut at each paragraph's end, past the text and at none.
    for (SInt32 end : {8, 19, 24, 34, 40, 0}) {
        SCOPED_TRACE(end);
        WEReference prefix = createwerecupto(&s, &r, &r, end);
        ASSERT_TRUE(bool(prefix));
        // A limit beyond the text means the whole text, so 40 becomes 34.
        const SInt32 length = std::min<SInt32>(end, SInt32(text.size()));
        EXPECT_EQ(recordtext(prefix), text.substr(0, std::size_t(length)));
        std::vector<std::array<SInt32, 5>> expected;
        for (std::array<SInt32, 5> run : runsof(whole))
            if (run[0] < length || (length == 0 && run[0] == 0)) {
                // The run that contains the cut is shortened to it: with a cut at 8, the run from
                // 4 to 10 is expected as 4 to 8. The inner maximum keeps an end from falling
                // before its own start.
                run[1] = std::min(run[1], std::max<SInt32>(length, run[0]));
                expected.push_back(run);
            }
        // For an empty prefix the text and the alignments are compared, but not the runs.
        if (length > 0) {
            EXPECT_EQ(runsof(prefix), expected);
        }
        std::vector<std::pair<SInt32, SInt8>> aligned;
        for (const auto& a : alignmentsof(whole))
            if (a.first < length) aligned.push_back(a);
        EXPECT_EQ(alignmentsof(prefix), aligned);
        WEDispose(prefix);
    }
    // A field with objects is read whole.
    s.flags |= spotobjects;
    // The limit of 8 has no effect here, and all 34 characters are expected.
    WEReference objects = createwerecupto(&s, &r, &r, 8);
    EXPECT_EQ(recordtext(objects), text);
    WEDispose(objects);
    WEDispose(whole);
    WEDispose(we);
    release(s);
}

// A background with two fields and a button that keeps its hilite per card.
Handle background() {
    // The texts differ in parity on purpose: "odd" packs to 19 bytes and "four" to 20. Code that
    // pads entries to an even length shows up at the second entry.
    spot a = part(300, 2, 5), b = part(302, 2, 7), button = part(201, 1, 9), graphic = part(100, 0, 11);
    a.contents = handleof(packedtext("odd"));
    b.contents = handleof(packedtext("four"));
    button.flags |= spotownhilite;
    return list({a, b, button, graphic});
}

TEST_F(FieldText, BacktextEntriesFollowEachOtherWithoutPadding) {
    HandleGuard parts(background());
    HandleGuard text(NewHandle(0));
    ASSERT_EQ(getbacktext(parts.get(), text.get()), noErr);
    // Two entries: 8 + 19 and 8 + 20 bytes.
    EXPECT_EQ(GetHandleSize(text.get()), 8 + 19 + 8 + 20);
    // An entry is a four-byte part id, a four-byte length and the packed text. The second starts
    // at the odd offset 27 with the id of the style 302 field. The button and the graphic add no
    // entry.
    EXPECT_EQ(loadrec<UInt32>(deref(text.get()) + 8 + 19), 7u);

    HandleGuard other(background());
    spot s = loadentry<spot>(other.get(), 0);
    // The first field is emptied beforehand, so "odd" can only have come from the gathered text.
    EXPECT_EQ(PtrToXHand("", s.contents, 0), noErr);
    storeentry(other.get(), 0, s);
    putbacktext(other.get(), text.get());
    EXPECT_EQ(stored(loadentry<spot>(other.get(), 0).contents), "odd");
    EXPECT_EQ(stored(loadentry<spot>(other.get(), 1).contents), "four");
    (void)dumpspot(parts.release());
    (void)dumpspot(other.release());
}

TEST_F(FieldText, AFieldWithoutAnEntryShowsEmptyDefaultText) {
    HandleGuard parts(background());
    // The length 3 has no bytes after it, so the entry for field 5 is unusable, and field 7 has no
    // entry at all. Both must end up with the 16-byte default text, in place of what they held.
    HandleGuard text(handleof(longs({5, 3})));  // an entry that runs past the end
    putbacktext(parts.get(), text.get());
    for (Size i : {0, 1}) {
        Handle c = loadentry<spot>(parts.get(), i).contents;
        EXPECT_EQ(GetHandleSize(c), 16);
        const fieldtail t = tailof(c);
        EXPECT_EQ(copy(t.alignment), -2);
        EXPECT_EQ(copy(t.lineheight), -1);
        EXPECT_EQ(copy(t.font), geneva);
        EXPECT_EQ(copy(t.colour), 0u);
    }
    (void)dumpspot(parts.release());
}

TEST_F(FieldText, CleanBacktextKeepsStylesWithoutText) {
    HandleGuard parts(background());
    // The first field has runs: its first run's style replaces the tail's.
    spot s = loadentry<spot>(parts.get(), 0);
    // Two runs are packed so that the style sits in the run table. A style taken from the tail
    // alone would miss it.
    WEReference we = record("styled", {{0, style(times, 14, bold)}, {3, style(geneva, 9)}});
    ASSERT_EQ(wepacktext(s.contents, nullptr, we, false), noErr);
    WEDispose(we);
    storeentry(parts.get(), 0, s);
    HandleGuard text(NewHandle(0)), clean(NewHandle(0));
    ASSERT_EQ(getbacktext(parts.get(), text.get()), noErr);
    ASSERT_EQ(cleanbacktext(text.get(), clean.get()), noErr);
    // Each of the two fields shrinks to its 8-byte entry header and a 16-byte text with no runs
    // and no characters, 48 bytes together.
    ASSERT_EQ(GetHandleSize(clean.get()), 2 * (8 + 16));
    putbacktext(parts.get(), clean.get());
    Handle c = loadentry<spot>(parts.get(), 0).contents;
    EXPECT_EQ(stored(c), "");
    EXPECT_EQ(tailof(c).font, times);
    EXPECT_EQ(tailof(c).size, 14);
    EXPECT_EQ(tailof(c).style, bold);
    (void)dumpspot(parts.release());
}

TEST_F(FieldText, ExtrasCarryButtonHilitesAndFieldFlavorsPerCard) {
    HandleGuard parts(background());
    spot field = loadentry<spot>(parts.get(), 0);
    field.alts = alts({{104, bytes{1, 2, 3, 4}}});
    storeentry(parts.get(), 0, field);
    spot button = loadentry<spot>(parts.get(), 2);
    button.flags |= spothilite;
    storeentry(parts.get(), 2, button);

    // The card has no extras yet, so the first call has to make the list itself and hand it back
    // through this variable.
    Handle card = Handle();
    ASSERT_EQ(getbacktextextras(parts.get(), &card), 0);
    ASSERT_TRUE(bool(card));
    EXPECT_EQ(countalttype(card, 200), 1);
    EXPECT_EQ(GetHandleSize(getaltdata(card, 201)), 16);

    // Another card's state: no extras at all.
    putbacktextextras(parts.get(), Handle());
    // Null extras mean that the card has nothing of its own, so what the previous card left on the
    // shared parts must be cleared and not kept.
    EXPECT_FALSE(loadentry<spot>(parts.get(), 2).flags & spothilite);
    EXPECT_EQ(numberalthandles(loadentry<spot>(parts.get(), 0).alts), 0);

    // Back on the first card.
    putbacktextextras(parts.get(), card);
    EXPECT_TRUE(loadentry<spot>(parts.get(), 2).flags & spothilite);
    Handle flavor = getaltdata(loadentry<spot>(parts.get(), 0).alts, 104);
    ASSERT_TRUE(bool(flavor));
    EXPECT_EQ(bytesof(flavor), (bytes{1, 2, 3, 4}));

    // Gathering again replaces the card's extras instead of adding to them.
    ASSERT_EQ(getbacktextextras(parts.get(), &card), 0);
    EXPECT_EQ(countalttype(card, 200), 1);
    EXPECT_EQ(countalttype(card, 201), 1);
    dumpalt(card);
    (void)dumpspot(parts.release());
}

TEST_F(FieldText, MarksOfARecord) {
    EXPECT_EQ(GetWERecDirtyFlag(WEReference()), 0);
    WEReference we = record("", {});
    // The 7 shows that a record without a margin sets the result to 0 and does not leave it
    // untouched.
    SInt32 v = 7;
    EXPECT_FALSE(GetWERecSpotMargin(we, &v));
    EXPECT_EQ(v, 0);
    SetWERecDirtyFlag(we, 1);
    SetWERecSpotMargin(we, 0x00030004);
    EXPECT_EQ(GetWERecDirtyFlag(we), 1);
    EXPECT_TRUE(GetWERecSpotMargin(we, &v));
    EXPECT_EQ(v, 0x00030004);
    WEDispose(we);
}

TEST_F(FieldText, AnEmptyFieldTypesInItsTailStyle) {
    spot s = part(300, 2, 100);
    s.contents = NewHandle(0);
    fieldtail t{};
    t.font = times;
    t.size = 18;
    t.style = underline;
    t.colour = packreserve(RGBColor{65535, 0, 0});
    packtext(s.contents, {}, {}, 0, 0);
    // The pointer is taken after packtext, which resizes the block and may move it. With no runs
    // and no text, the tail begins right after the two-byte count.
    UInt8* p = deref(s.contents);
    storerec(p + 2, t);
    LongRect r{0, 0, 100, 150};
    WEReference we = createwerec(&s, &r, &r);
    TextStyle typing;
    ASSERT_TRUE(WEGetTypingStyle(&typing, we));
    EXPECT_EQ(copy(typing.tsFont), times);
    EXPECT_EQ(copy(typing.tsSize), 18);
    // Red went in as 65535 and returns as 65472, because the tail keeps it in the ten-bit colour
    // word.
    EXPECT_EQ(copy(typing.tsColor.red), 65472);
    // Packed again without typing: the tail keeps that style.
    wenewpacktext(&s, we);
    EXPECT_EQ(tailof(s.contents).font, times);
    EXPECT_EQ(tailof(s.contents).size, 18);
    WEDispose(we);
    release(s);
}

} // namespace
