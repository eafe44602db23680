// Descriptor streams, style and ruler scraps and font tables: byte layouts,
// round trips, and readers that refuse what overruns the handle.
#include "platform/memory.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "wefixture.h"

#include <cstring>
#include <map>

namespace {

using wetest::Record;

// The parameter is an array of five, four characters and the closing zero, so a tag of another
// length does not compile.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

std::vector<UInt8> bytes(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return std::vector<UInt8>(p, p + n);
}
// Reads the handle as native 32-bit words. Bytes beyond the last whole word are left out: 10 bytes
// give 2 words.
std::vector<UInt32> words(Handle h) {
    std::vector<UInt32> out(std::size_t(GetHandleSize(h)) / 4);
    std::memcpy(out.data(), derefread(h), out.size() * 4);
    return out;
}
// The new handle belongs to the caller, who disposes of it.
Handle handleof(const std::vector<UInt32>& w) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(w.data(), &h, Size(w.size() * 4)), noErr);
    return h;
}

// The keys of every record of a stream, in order.
std::vector<std::vector<FourCharCode>> keysof(Handle stream) {
    std::vector<std::vector<FourCharCode>> out;
    // A descriptor of type list at offset 0 stands for the whole stream; the descriptors of its
    // records and items are derived from it.
    const WEDataDesc list{tag("list"), stream, 0};
    SInt32 n = 0;
    EXPECT_EQ(_WEDataDesc_CountItems(&list, &n), noErr);
    for (SInt32 i = 0; i < n; ++i) {
        WEDataDesc rec;
        EXPECT_EQ(_WEDataDesc_GetNthItem(&list, i, nullptr, &rec), noErr);
        SInt32 keys = 0;
        EXPECT_EQ(_WEDataDesc_CountItems(&rec, &keys), noErr);
        out.emplace_back();
        for (SInt32 k = 0; k < keys; ++k) {
            FourCharCode key;
            WEDataDesc item;
            EXPECT_EQ(_WEDataDesc_GetNthItem(&rec, k, &key, &item), noErr);
            out.back().push_back(key);
        }
    }
    return out;
}

TEST(Stream, Layouts) {
    Handle h = NewHandle(100);  // whatever it held is replaced
    WEStream s;
    ASSERT_EQ(_WEStream_Open(h, &s), noErr);
    ASSERT_EQ(_WEStream_OpenList(&s), noErr);
    ASSERT_EQ(_WEStream_CloseList(&s), noErr);
    ASSERT_EQ(_WEStream_Close(&s), noErr);
    // An empty list is a 24-byte header: the third word gives that size, the fifth counts the
    // items.
    EXPECT_EQ(words(h), (std::vector<UInt32>{0, 0, 24, tag("list"), 0, 0}));

    ASSERT_EQ(_WEStream_Open(h, &s), noErr);
    ASSERT_EQ(_WEStream_OpenList(&s), noErr);
    ASSERT_EQ(_WEStream_OpenRecord(&s, tag("reco")), noErr);
    ASSERT_EQ(_WEStream_CloseRecord(&s), noErr);
    ASSERT_EQ(_WEStream_OpenRecord(&s, tag("reco")), noErr);
    ASSERT_EQ(_WEStream_WriteKeyDesc(&s, tag("font"), tag("TEXT"), "abc", 3), noErr);
    ASSERT_EQ(_WEStream_CloseRecord(&s), noErr);
    ASSERT_EQ(_WEStream_CloseList(&s), noErr);
    ASSERT_EQ(_WEStream_Close(&s), noErr);
    // The list header takes 24 bytes and each record header 16. The key item takes 16 more: key,
    // type, length and "abc" padded to 4 bytes.
    ASSERT_EQ(GetHandleSize(h), 24 + 16 + 16 + 16);
    const std::vector<UInt32> w = words(h);
    // A record's size word counts what follows it: 8 for the empty record (its count and a zero),
    // 24 for the one with a 16-byte item.
    EXPECT_EQ(std::vector<UInt32>(w.begin(), w.begin() + 14),
              (std::vector<UInt32>{0, 0, 24, tag("list"), 2, 0, tag("reco"), 8, 0, 0, tag("reco"), 24, 1, 0}));
    EXPECT_EQ(w[14], tag("font"));
    EXPECT_EQ(w[15], tag("TEXT"));
    EXPECT_EQ(w[16], 3u);
    EXPECT_EQ(std::memcmp(derefread(h) + 68, "abc\0", 4), 0);

    // Reading it back.
    const WEDataDesc list{tag("list"), h, 0};
    WEDataDesc rec, item;
    ASSERT_EQ(_WEDataDesc_GetNthItem(&list, 0, nullptr, &rec), noErr);
    EXPECT_EQ(rec.offset, 24);
    EXPECT_EQ(rec.type, tag("reco"));
    // Indexes start at 0, so in a list of two records index 2 is the first one refused.
    EXPECT_EQ(_WEDataDesc_GetNthItem(&list, 2, nullptr, &rec), -1705);
    ASSERT_EQ(_WEDataDesc_GetNthItem(&list, 1, nullptr, &rec), noErr);
    EXPECT_EQ(_WEDataDesc_GetKeyItem(&rec, tag("size"), &item), -1705);
    ASSERT_EQ(_WEDataDesc_GetKeyItem(&rec, tag("font"), &item), noErr);
    char name[8] = {};
    Size size = 0;
    // With room for 2 bytes the copy stops at "ab" but still reports the full size, 3. The buffer
    // was zeroed, which ends the string.
    ASSERT_EQ(_WEDataDesc_CopyData(&item, &size, name, 2), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_STREQ(name, "ab");
    // The item is text, not a list or record, so it has nothing to count. The depth field merely
    // offers a place for the unused result.
    EXPECT_EQ(_WEDataDesc_CountItems(&item, &s.depth), -1703);
    DisposeHandle(h);
}

TEST(Stream, ReaderRefusesBadHeadersAndOverruns) {
    struct row {
        const char* what;
        std::vector<UInt32> stream;
        // What asking for item 0 should give. In the row that counts 2 records but holds 1, item 0
        // is still readable; the parsers, which go through all the records, are the ones that
        // fail.
        OSErr index0;
    };
    const UInt32 L = tag("list"), R = tag("reco");
    const std::vector<row> rows = {
        {"reserved word not 0", {0, 0, 24, L, 1, 7, R, 8, 0, 0}, -1760},
        {"count past the end", {0, 0, 24, L, 2, 0, R, 8, 0, 0}, noErr},
        {"header cut short", {0, 0, 24, L, 1}, weMalformedErr},
        {"record size past the end", {0, 0, 24, L, 1, 0, R, 800, 0, 0}, weMalformedErr},
        {"record cut inside its header", {0, 0, 24, L, 1, 0, R}, weMalformedErr},
    };
    for (const row& r : rows) {
        Handle h = handleof(r.stream);
        const WEDataDesc list{L, h, 0};
        WEDataDesc rec;
        EXPECT_EQ(_WEDataDesc_GetNthItem(&list, 0, nullptr, &rec), r.index0) << r.what;
        Handle array;
        // Besides the error, a failed parse must leave no array behind that the caller would have
        // to dispose of.
        EXPECT_NE(_WEParseStyleScrap(h, &array, 0, 0), noErr) << r.what;
        EXPECT_FALSE(array);
        EXPECT_NE(_WEParseRulerScrap(h, &array), noErr) << r.what;
        DisposeHandle(h);
    }
    // A keyed item whose size runs past the end of its record's handle.
    Handle h = handleof({0, 0, 24, L, 1, 0, R, 28, 1, 0, tag("font"), tag("TEXT"), 0x7FFFFFF0});
    Handle array;
    // The item's data begins at byte 52, and 52 plus 0x7FFFFFF0 exceeds the largest signed 32-bit
    // number. A bounds check that formed this sum could wrap and let the item through.
    EXPECT_EQ(_WEParseStyleScrap(h, &array, 0, 0), weMalformedErr);
    DisposeHandle(h);
}

class Scraps : public Record {
protected:
    WEStyle style(SInt32 offset) {
        WERunAttributes a;
        _WEGetExtRunInfo(offset, &a, we);
        return a.runAttrs;
    }
    // Lines are recalculated after each change of style, since widths may have changed. A failed
    // ASSERT leaves this helper but not the test that called it.
    void restyle(SInt32 start, SInt32 end, UInt32 mode, const WEStyle& s) {
        ASSERT_EQ(_WESetStyleRange(start, end, mode, &s, we), noErr);
        ASSERT_EQ(WECalText(we), noErr);
    }
    // Runs any builder with this signature into a new handle that the caller disposes of. The
    // style scrap has a helper of its own because its builder takes one more argument.
    Handle stream(OSErr (*build)(SInt32, SInt32, Handle, WEReference), SInt32 start, SInt32 end) {
        Handle h = NewHandle(0);
        EXPECT_EQ(build(start, end, h, we), noErr);
        return h;
    }
    Handle stylescrap(SInt32 start, SInt32 end) {
        Handle h = NewHandle(0);
        EXPECT_EQ(_WEBuildStyleScrap(start, end, 0, h, we), noErr);
        return h;
    }
};

TEST_F(Scraps, PlainStyleWritesFourKeysAndFacesFollowInOrder) {
    settext("abcdef");
    Handle h = stylescrap(1, 2);
    EXPECT_EQ(keysof(h), (std::vector<std::vector<FourCharCode>>{{tag("ptxe"), tag("fnt#"), tag("font"), tag("ptsz")}}));
    DisposeHandle(h);
    WEStyle s{};
    s.tsFace = italic | bold;
    restyle(0, 6, weDoFace, s);
    h = stylescrap(0, 6);
    // Bold comes before italic because the writer has a fixed order of keys; the order in which
    // the bits were combined plays no part.
    EXPECT_EQ(keysof(h), (std::vector<std::vector<FourCharCode>>{
                             {tag("ptxe"), tag("fnt#"), tag("font"), tag("ptsz"), tag("bold"), tag("ital")}}));
    DisposeHandle(h);
}

TEST_F(Scraps, CharFormatIndexesFollowTheStyleTable) {
    settext("aaBBaa");
    WEStyle s{};
    s.tsFace = bold;
    restyle(2, 4, weDoFace, s);
    Handle cf = stream(_WEBuildCharFormatScrap, 1, 6);
    // Pairs of run start and style index, with starts counted from the range's own start, 1: the
    // bold run at 2 becomes 1 and the plain run at 4 becomes 3. That last run uses style 0 again,
    // so the style scrap below has two records for three runs.
    EXPECT_EQ(words(cf), (std::vector<UInt32>{0, 0, 1, 1, 3, 0}));
    Handle st = stylescrap(1, 6);
    EXPECT_EQ(keysof(st).size(), 2u);
    DisposeHandle(cf);
    DisposeHandle(st);
    cf = stream(_WEBuildCharFormatScrap, 3, 4);  // inside one run
    // The range lies wholly in the bold run, and bold is index 0 here, not 1: indexes belong to
    // the range being written, not to the record.
    EXPECT_EQ(words(cf), (std::vector<UInt32>{0, 0}));
    DisposeHandle(cf);
}

TEST_F(Scraps, StyleRoundTrip) {
    settext("abcdef");
    // Starting from the style in use gives valid values to the fields this test does not set.
    WEStyle s = style(0);
    s.tsFont = 20;
    s.tsSize = 14;
    s.tsFace = bold | underline | extend;
    s.tsColor = RGBColor{0x1234, 0, 0xFFFF};
    s.tsBackColor = RGBColor{0, 0x8000, 0};
    s.tsTransferMode = 3;
    s.tsShift = -2;
    s.tsUnderlineStyle = 4;
    s.tsExtraFace = 1 | 2 | 0x80;  // strike-through and double strike survive; engraved has no key
    s.tsEncoding = 0;
    restyle(2, 4, weDoAllStyle, s);
    Handle st = stylescrap(2, 4), array;
    ASSERT_EQ(_WEParseStyleScrap(st, &array, 0, 0), noErr);
    // One uniform range gives one style, so the array must be exactly one WEStyle long.
    ASSERT_EQ(GetHandleSize(array), Size(sizeof(WEStyle)));
    // A copy, not a pointer into the handle, so it stays usable after the array is released.
    const WEStyle back = loadrec<WEStyle>(derefread(array));
    EXPECT_EQ(back.tsFont, 20);
    EXPECT_EQ(back.tsSize, 14);
    EXPECT_EQ(back.tsFace, s.tsFace);
    EXPECT_EQ(back.tsColor.red, 0x1234);
    EXPECT_EQ(back.tsColor.blue, 0xFFFF);
    EXPECT_EQ(back.tsBackColor.green, 0x8000);
    EXPECT_EQ(back.tsTransferMode, 3);
    EXPECT_EQ(back.tsShift, -2);
    EXPECT_EQ(back.tsUnderlineStyle, 4);
    EXPECT_EQ(back.tsExtraFace, 3);  // each on the bit it was written from
    EXPECT_EQ(back.tsEncoding, 0u);
    // This call releases the array and also empties the caller's handle.
    _WEForgetStyleArray(&array);
    EXPECT_FALSE(array);
    DisposeHandle(st);
}

TEST_F(Scraps, FontBeforeEncodingIsMalformed) {
    WEStream s;
    Handle h = NewHandle(0);
    _WEStream_Open(h, &s);
    EXPECT_EQ(_WEStream_OpenList(&s), noErr);
    EXPECT_EQ(_WEStream_OpenRecord(&s, tag("reco")), noErr);
    // A built scrap puts ptxe ahead of the font name. Here the two are swapped, and the reader
    // rejects the scrap although each item on its own is well formed.
    EXPECT_EQ(_WEStream_WriteKeyDesc(&s, tag("font"), tag("TEXT"), "Times", 5), noErr);
    const UInt32 encoding = 0;
    EXPECT_EQ(_WEStream_WriteKeyDesc(&s, tag("ptxe"), tag("long"), &encoding, 4), noErr);
    _WEStream_CloseRecord(&s);
    _WEStream_CloseList(&s);
    EXPECT_EQ(_WEStream_Close(&s), noErr);
    Handle array;
    EXPECT_EQ(_WEParseStyleScrap(h, &array, 0, 0), weMalformedErr);
    EXPECT_FALSE(array);
    DisposeHandle(h);
}

TEST_F(Scraps, Rulers) {
    settext("ab\rcd\ref");
    WERuler r = blankruler();
    r.direction = weDirDefault;
    // The alignment 7 is written as a pjst key, and the default ruler produces no other key. When
    // the scrap is parsed further down, this value comes back as 0.
    r.alignment = 7;
    ASSERT_EQ(_WESetRulerRange(0, 8, weDoAllRuler, &r, we), noErr);
    Handle ru = stream(_WEBuildRulerScrap, 0, 8);
    EXPECT_EQ(keysof(ru), (std::vector<std::vector<FourCharCode>>{{tag("pjst")}}));
    DisposeHandle(ru);
    r.direction = weDirRightToLeft;
    r.alignment = weCenter;
    r.leftIndent = 0x50000;
    r.spaceAfter = 0x28000;
    r.border = 3;
    // The range covers one character, but the ruler applies to its whole paragraph, 3 to 6.
    ASSERT_EQ(_WESetRulerRange(3, 4, weDoAllRuler, &r, we), noErr);
    Handle pf = stream(_WEBuildParaFormatScrap, 1, 8);
    ru = stream(_WEBuildRulerScrap, 1, 8);
    // Pairs of paragraph run start and ruler index. The paragraphs start at 0, 3 and 6; counted
    // from the range start 1, the runs begin at 0, 2 and 5.
    const std::vector<UInt32> runs = words(pf);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0], 0u);
    EXPECT_EQ(runs[2], 2u);
    EXPECT_EQ(runs[4], 5u);
    // The first and last paragraphs share a ruler and the middle one differs. The test compares
    // the indexes with each other and so does not depend on how rulers are numbered.
    EXPECT_EQ(runs[1], runs[5]);
    EXPECT_NE(runs[1], runs[3]);
    Handle array;
    ASSERT_EQ(_WEParseRulerScrap(ru, &array), noErr);
    ASSERT_EQ(GetHandleSize(array), Size(2 * sizeof(WERuler)));
    // The index from the paragraph format scrap picks the entry of the ruler array, so the two
    // scraps are of use only together and for the same range.
    const WERuler a = loadrec<WERuler>(derefread(array) + runs[1] * sizeof(WERuler));
    const WERuler b = loadrec<WERuler>(derefread(array) + runs[3] * sizeof(WERuler));
    EXPECT_EQ(a.alignment, 0);
    EXPECT_EQ(a.direction, weDirDefault);
    EXPECT_EQ(b.direction, weDirRightToLeft);
    EXPECT_EQ(b.alignment, weCenter);
    EXPECT_EQ(b.leftIndent, 0x50000);
    EXPECT_EQ(b.spaceAfter, 0x28000);
    EXPECT_EQ(b.border, 3);
    DisposeHandle(array);
    DisposeHandle(pf);
    DisposeHandle(ru);
}

TEST(RulerScrap, OnlyCentredParsesToDefaults) {
    const UInt32 cent = tag("cent");
    // The record size is 8 for its count and zero word plus 16 for one item with 4 bytes of data.
    Handle h = handleof({0, 0, 24, tag("list"), 1, 0, tag("reco"), 8 + 16, 1, 0, tag("pjst"), tag("enum"), 4, cent});
    Handle array;
    ASSERT_EQ(_WEParseRulerScrap(h, &array), noErr);
    WERuler expected;
    // Cleared with memset because the whole structure is compared as bytes, padding included.
    std::memset(&expected, 0, sizeof expected);
    expected.alignment = 1;
    // The scrap has no key for direction, so 1 is what the parser fills in by itself.
    expected.direction = 1;
    EXPECT_EQ(std::memcmp(derefread(array), &expected, sizeof expected), 0);
    DisposeHandle(array);
    DisposeHandle(h);
}

// Font tables.
OSErr shortnames(SInt16 family, Str255 name) {
    static const std::map<SInt16, const char*> names = {{20, "abc"}, {22, "abcd"}};
    const char* n = names.at(family);
    name[0] = UInt8(std::strlen(n));
    std::memcpy(name + 1, n, name[0]);
    return noErr;
}

TEST_F(Scraps, FontTableLayout) {
    settext("abcdef");
    WEStyle s{};
    s.tsSize = 12;
    restyle(0, 2, weDoSize, s);
    s.tsSize = 14;
    restyle(2, 4, weDoSize, s);
    Handle fish = NewHandle(0);
    ASSERT_EQ(WEBuildFontTable(fish, 0, we), noErr);  // one font in three sizes
    // The entry count lies at byte 8. Three sizes of one font make a single entry, since the table
    // lists fonts and not styles.
    EXPECT_EQ(loadrec<UInt32>(derefread(fish) + 8), 1u);
    s.tsFont = 20;
    restyle(4, 6, weDoFont, s);
    // The same handle is used again and its earlier contents are replaced. Font 22 comes first, as
    // it does in the text.
    ASSERT_EQ(WEBuildFontTable(fish, weprocref(shortnames), we), noErr);
    // Header, two entries, "abcd" in 8 bytes and "abc" in 4.
    ASSERT_EQ(GetHandleSize(fish), 16 + 32 + 8 + 4);
    const UInt8* p = derefread(fish);
    EXPECT_EQ(loadrec<UInt32>(p), tag("FISH"));
    EXPECT_EQ(loadrec<UInt32>(p + 4), 0x01018000u);
    // An entry starts with the font number twice; WEUpdateFontTable later rewrites the second and
    // keeps the first.
    EXPECT_EQ(loadrec<SInt16>(p + 16), 22);
    EXPECT_EQ(loadrec<SInt16>(p + 18), 22);
    // Name offsets count from the start of the table: 16 for the header and 32 for two entries
    // make 48, and the 8 bytes of "abcd" put the next name at 56.
    EXPECT_EQ(loadrec<UInt32>(p + 28), 48u);
    EXPECT_EQ(loadrec<SInt16>(p + 32), 20);
    EXPECT_EQ(loadrec<UInt32>(p + 44), 56u);
    EXPECT_EQ(std::memcmp(p + 48, "\4abcd\0\0\0\3abc", 12), 0);
    DisposeHandle(fish);
}

TEST(FontTable, UpdateChecksTheTable) {
    // Builds a 16-byte header with the given version and count, then appends the rest as it is.
    // The count need not agree with the bytes that follow, which is how the bad rows are made.
    auto table = [](UInt32 version, UInt32 count, std::vector<UInt8> rest) {
        std::vector<UInt8> b(16);
        storerec(b.data(), tag("FISH"));
        storerec(b.data() + 4, version);
        storerec(b.data() + 8, count);
        b.insert(b.end(), rest.begin(), rest.end());
        Handle h = nullptr;
        EXPECT_EQ(PtrToHand(b.data(), &h, Size(b.size())), noErr);
        return h;
    };
    // An entry for "Times" stored as 3 and one for an unknown name as 5.
    std::vector<UInt8> entries(32);
    storerec(entries.data(), SInt16(3));
    storerec(entries.data() + 2, SInt16(3));
    storerec(entries.data() + 12, UInt32(48));
    storerec(entries.data() + 16, SInt16(5));
    storerec(entries.data() + 18, SInt16(5));
    storerec(entries.data() + 28, UInt32(56));
    // Each name takes 8 bytes with its length byte and padding, so they land at offsets 48 and 56.
    // The literal's own closing zero is the 17th byte and is not copied.
    const char names[] = "\5Times\0\0\4Zzzz\0\0\0";
    // Copied in place: gcc 12 at -O1 reports a false overflow in
    // vector::insert of a byte range.
    entries.resize(32 + 16);
    std::memcpy(entries.data() + 32, names, 16);
    struct row {
        UInt32 version, count;
        std::vector<UInt8> rest;
        OSErr result;
        bool changed;
    };
    std::vector<UInt8> badoffset = entries;
    storerec(badoffset.data() + 28, UInt32(5000));
    // The top byte of the version decides: 0x01FFFFFF is accepted and 0x02000000 is too new. Four
    // entries would need 64 bytes where 48 follow the header, so nothing is changed. With the bad
    // offset in the second entry, the first has already been renumbered, hence an error together
    // with changed set to true.
    const row rows[] = {{0x01018000, 0, {}, noErr, false},         {0x02000000, 0, {}, weNewerVersionErr, false},
                        {0x01FFFFFF, 2, entries, noErr, true},      {0x01018000, 4, entries, weMalformedErr, false},
                        {0x01018000, 2, badoffset, weMalformedErr, true}};
    for (const row& r : rows) {
        Handle h = table(r.version, r.count, r.rest);
        Boolean changed = false;
        EXPECT_EQ(WEUpdateFontTable(h, 0, &changed), r.result);
        EXPECT_EQ(bool(changed), r.changed);
        if (r.result == noErr && r.count == 2) {
            EXPECT_EQ(loadrec<SInt16>(derefread(h) + 18), 20);             // Times
            EXPECT_EQ(loadrec<SInt16>(derefread(h) + 34), GetAppFont());  // unknown: the application font
        }
        DisposeHandle(h);
    }
    Handle h = nullptr;
    EXPECT_EQ(WEUpdateFontTable(h, 0, nullptr), nilHandleErr);
}

TEST(FontTable, StyleScrapRenumberedOnceByOriginalFont) {
    // The table maps font 3 to 5 and font 5 to 7. The overlap matters: applying the entries one
    // after another to a style would turn 3 into 5 and then into 7.
    std::vector<UInt8> fish(16 + 32);
    storerec(fish.data(), tag("FISH"));
    storerec(fish.data() + 8, UInt32(2));
    storerec(fish.data() + 16, SInt16(3));
    storerec(fish.data() + 18, SInt16(5));
    storerec(fish.data() + 32, SInt16(5));
    storerec(fish.data() + 34, SInt16(7));
    // A 2-byte count and two 20-byte entries with the font at byte 8 of each, which puts the fonts
    // at 10 and 30.
    std::vector<UInt8> styl(2 + 40);
    storerec(styl.data(), UInt16(2));
    storerec(styl.data() + 2 + 8, SInt16(3));
    storerec(styl.data() + 22 + 8, SInt16(5));
    Handle t = nullptr, sc = nullptr;
    EXPECT_EQ(PtrToHand(fish.data(), &t, Size(fish.size())), noErr);
    EXPECT_EQ(PtrToHand(styl.data(), &sc, Size(styl.size())), noErr);
    EXPECT_EQ(WEUpdateStyleScrap(sc, t), noErr);
    EXPECT_EQ(loadrec<SInt16>(derefread(sc) + 10), 5);
    EXPECT_EQ(loadrec<SInt16>(derefread(sc) + 30), 7);
    DisposeHandle(t);
    DisposeHandle(sc);
}

// The big-endian form of each flavor, as the registered converter makes it.
TEST_F(Scraps, ConverterSwapsByTheLayout) {
    settext("ab");
    Handle st = stylescrap(0, 2);
    // Copied before the conversion, which works in place and would overwrite the bytes needed for
    // the last comparison.
    std::vector<UInt8> native = bytes(st);
    ASSERT_EQ(flipourscrapformats(0, tag("WEst"), 0, deref(st), GetHandleSize(st), true), noErr);
    const std::vector<UInt8> big = bytes(st);
    // Puts the bytes together by hand, highest first, so the result is the same whatever the byte
    // order of the machine.
    auto be32 = [&](Size at) {
        return UInt32(big[at]) << 24 | UInt32(big[at + 1]) << 16 | UInt32(big[at + 2]) << 8 | big[at + 3];
    };
    EXPECT_EQ(be32(8), 24u);
    EXPECT_EQ(be32(12), tag("list"));
    EXPECT_EQ(be32(16), 1u);
    EXPECT_EQ(be32(24), tag("reco"));
    // The first key follows the 24-byte list header and the 16-byte record header. Its item takes
    // 16 bytes, so the next key is at 56 and that item's data at 68.
    EXPECT_EQ(be32(40), tag("ptxe"));
    EXPECT_EQ(be32(44), tag("long"));
    EXPECT_EQ(be32(48), 4u);
    EXPECT_EQ(be32(56), tag("fnt#"));
    // This value has two bytes and must be swapped as two. Swapped as four, the 22 would end up
    // beyond byte 69.
    EXPECT_EQ(big[68], 0);  // 'shor' 22 big-endian
    EXPECT_EQ(big[69], 22);
    // The last argument gives the direction, true towards big-endian and false back. Going back
    // has to restore every byte, including any padding.
    ASSERT_EQ(flipourscrapformats(0, tag("WEst"), 0, deref(st), GetHandleSize(st), false), noErr);
    EXPECT_EQ(bytes(st), native);
    DisposeHandle(st);
}

} // namespace
