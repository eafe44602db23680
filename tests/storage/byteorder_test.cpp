// Byte order of stored records, resources and flavors: which bytes each
// conversion turns, and that the two directions are inverses.
#include "fixtures.h"

#include "storage/byteorder.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/resbyteorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>

using namespace fixtures;

namespace {

bytes counting(size_t n, UInt8 start = 1) {
    bytes b(n);
    std::iota(b.begin(), b.end(), start);
    return b;
}

// The bytes of b with the 2-byte words at the given offsets exchanged.
bytes swapped16(bytes b, std::initializer_list<size_t> offsets) {
    for (size_t o : offsets) std::swap(b[o], b[o + 1]);
    return b;
}

bytes swapped32(bytes b, std::initializer_list<size_t> offsets) {
    for (size_t o : offsets) {
        std::swap(b[o], b[o + 3]);
        std::swap(b[o + 1], b[o + 2]);
    }
    return b;
}

TEST(ByteOrder, PageRecordsAreKindThenWords) {
    bytes page = words({kindpage});
    for (UInt32 i = 0; i < 48; ++i) {
        bytes w = longs({0x01020300 + i});
        page.insert(page.end(), w.begin(), w.end());
    }
    HandleGuard h(handleof(page));
    ASSERT_EQ(endianswapackedstarLtoB(h.get()), noErr);
    bytes big = bytesof(h.get());
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[1], 2);
    for (UInt32 i = 0; i < 48; ++i) {
        EXPECT_EQ(big[2 + 4 * i], 0x01);
        EXPECT_EQ(big[5 + 4 * i], i);
    }
    ASSERT_EQ(endianswapackedstarBtoL(h.get()), noErr);
    EXPECT_EQ(bytesof(h.get()), page);
}

TEST(ByteOrder, PartEntriesByClassAndFlags) {
    struct {
        const char* what;
        UInt16 cls;
        UInt32 flags;
        std::initializer_list<size_t> words16;
        std::initializer_list<size_t> words32;
    } cases[] = {
        {"button", 1, 0, {70, 72, 74, 76}, {78}},
        {"native-control button", 1, spotversion4, {34, 36, 38, 40, 44, 70, 72, 74, 76}, {78}},
        {"field", 2, 0, {70, 76}, {72}},
        {"field with objects", 2, spotobjects, {70, 72, 74, 76}, {}},
        {"graphic", 0, 0, {70, 72, 74, 76, 78, 80}, {}},
    };
    for (auto& c : cases) {
        bytes entry = counting(98);
        std::memcpy(entry.data() + 2, &c.cls, 2);
        std::memcpy(entry.data() + 10, &c.flags, 4);
        bytes expected = swapped16(entry, {0, 2, 4, 14, 16, 18, 20, 50, 52, 54, 56});
        expected = swapped32(expected, {6, 10, 82, 86, 90, 94});
        for (size_t o : c.words16) std::swap(expected[o], expected[o + 1]);
        for (size_t o : c.words32) expected = swapped32(expected, {o});
        bytes converted = entry;
        endianswapspot(converted.data(), tobig);
        EXPECT_EQ(converted, expected) << c.what;
        endianswapspot(converted.data(), tonative);
        EXPECT_EQ(converted, entry) << c.what;
    }
}

// FNV-1a of a byte string: a short digest in place of golden bytes.
std::uint64_t digest(const bytes& b) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (UInt8 c : b) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Gives the drawing bytes of every part of a card's or background's list
// that steer nothing (selection, id, drawing settings, patterns, pen, class
// words) distinct values, so that a word left unturned shows.
void scrambleparts(Handle record, UInt16 kind) {
    if (kind != kindcard && kind != kindback) return;
    Handle list = kind == kindcard ? Handle(loadrec<cardrec>(deref(record)).spots)
                                   : Handle(loadrec<backrec>(deref(record)).spots);
    UInt8 next = 0x11;
    for (Size i = 0, n = GetHandleSize(list) / spotsize; i < n; ++i) {
        UInt8* e = deref(list) + i * spotsize;
        if (loadrec<UInt16>(e) == stylebitmap) continue;  // its rectangle and colour word steer the packer
        for (auto [from, to] : {std::pair{4, 10}, std::pair{22, 46}, std::pair{50, 58}, std::pair{70, 78}})
            for (int b = from; b < to; ++b) e[b] = next += 0x25;
    }
}

// The stored form of a rich record of every kind (every blob, part class,
// nested list, alternate-data type and stream item the walk converts), in
// both directions: the big-endian bytes must be exactly those the
// field-at-a-time walk made (their digests, taken from it), and converting
// back must give the native bytes. A field the walk skips or turns twice,
// in either direction, changes one of them.
TEST(ByteOrder, WholeRecordsOfEveryKindMatchTheFieldWalk) {
    struct {
        UInt16 kind;
        std::uint64_t native, big;
    } cases[] = {
        {kindhead, 0x3a9ff056cd1423cfull, 0x3c275a0517707bb5ull},
        {kindlib, 0x11bb11aaa281c04eull, 0xba54b647afa31c6cull},
        {kindpage, 0xc5b159037027148eull, 0xe135877a9cd0f244ull},
        {kindrack, 0xe5861a7d22614a83ull, 0x205ac72f90fd4f63ull},
        {kindwind, 0x77e2cb13fb7d2cd1ull, 0x2a66a563872d3633ull},
        {kindmenu, 0x51a5aae41bc2a75full, 0xf36fc3f91ac81581ull},
        {kindxres, 0x955e951df449d125ull, 0xcfc537ae6454f113ull},
        {kindcard, 0xf7dd20eb30c7ff1aull, 0x992999445a899358ull},
        {kindback, 0x3901d735155752f1ull, 0x7abb163acf84fc67ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Handle record = richrecord(c.kind);
        scrambleparts(record, c.kind);
        HandleGuard out(NewHandle(0));
        ASSERT_EQ(fast(record, out.get()), noErr);
        EXPECT_EQ(dump(record), noErr);
        const bytes native = bytesof(out.get());
        ASSERT_EQ(endianswapackedstar(out.get(), tobig), noErr);
        const bytes big = bytesof(out.get());
        EXPECT_EQ(digest(native), c.native) << "the fixture changed: take the digests again from the field walk";
        EXPECT_EQ(digest(big), c.big);
        // The same bytes lying inside a larger block convert alike.
        bytes inblock(12, 0xEE);
        inblock.insert(inblock.end(), big.begin(), big.end());
        ASSERT_EQ(endianswapreadable(inblock.data() + 12, Size(big.size()), tonative), noErr);
        EXPECT_EQ(bytes(inblock.begin() + 12, inblock.end()), native);
        ASSERT_EQ(endianswapackedstar(out.get(), tonative), noErr);
        EXPECT_EQ(bytesof(out.get()), native);
    }
}

TEST(ByteOrder, StyledTextStreams) {
    // Shorter than a header: left as it is.
    bytes shortstream = counting(20);
    bytes copy = shortstream;
    EXPECT_EQ(endianswapwestreamscrap(copy.data(), Size(copy.size()), tobig), 0);
    EXPECT_EQ(copy, shortstream);

    // A whole stream converts and converts back.
    bytes s = stream();
    copy = s;
    EXPECT_EQ(endianswapwestreamscrap(copy.data(), Size(copy.size()), tobig), 0);
    EXPECT_NE(copy, s);
    EXPECT_EQ(endianswapwestreamscrap(copy.data(), Size(copy.size()), tonative), 0);
    EXPECT_EQ(copy, s);

    // A header that is not a list: its six words turn, the rest stays.
    bytes notalist = s;
    std::memcpy(notalist.data() + 12, "xxxx", 4);
    copy = notalist;
    EXPECT_EQ(endianswapwestreamscrap(copy.data(), Size(copy.size()), tobig), 1);
    EXPECT_TRUE(std::equal(copy.begin() + 24, copy.end(), notalist.begin() + 24));
    // A record tag that is wrong stops there.
    bytes badrecord = s;
    badrecord[24] ^= 0xFF;
    copy = badrecord;
    EXPECT_EQ(endianswapwestreamscrap(copy.data(), Size(copy.size()), tobig), 1);
    // An item longer than the stream stops there.
    bytes longitem = s;
    bytes huge = longs({0x7FFFFFFF});
    std::memcpy(longitem.data() + 24 + 16 + 8, huge.data(), 4);
    EXPECT_EQ(endianswapwestreamscrap(longitem.data(), Size(longitem.size()), tobig), 1);
}

TEST(ByteOrder, PictureInfoZoomSurvivesAWrite) {
    bytes info(102, 0);
    float zoom = 0.5f;
    std::memcpy(info.data() + 48, &zoom, 4);
    endianswapictinfo(info.data());
    EXPECT_EQ(bytes(info.begin() + 48, info.begin() + 52), bytes({0x3F, 0x00, 0x00, 0x00}));
    endianswapictinfo(info.data());
    float back;
    std::memcpy(&back, info.data() + 48, 4);
    EXPECT_EQ(back, 0.5f);
}

TEST(ByteOrder, FileHeaderKeepsItsReservedBytes) {
    bytes header = counting(1024);
    bytes converted = header;
    endianswapstarhead(converted.data());
    for (size_t i = 0; i < 1024; ++i) {
        bool turned = i < 64 || i >= 512;
        size_t source = turned ? (i & ~size_t(3)) + 3 - (i & 3) : i;
        ASSERT_EQ(converted[i], header[source]) << i;
    }
}

TEST(ByteOrder, PayloadsTooShortForTheirShapeAreLeft) {
    // A packed text shorter than its tail, and one whose runs overrun it.
    for (bytes text : {counting(15), [] {
             bytes b = words({400});
             b.resize(40, 0xEE);
             return b;
         }()}) {
        bytes copy = text;
        (void)endianswapfieldata(copy.data(), Size(copy.size()), tobig);
        (void)endianswapfieldata(copy.data(), Size(copy.size()), tonative);
        EXPECT_EQ(copy, text);
    }
    // A polygon whose size says more than it holds.
    bytes polygon = words({200, 1, 2, 3, 4});
    bytes copy = polygon;
    endianswapolygon(copy.data(), Size(copy.size()), tobig);
    endianswapolygon(copy.data(), Size(copy.size()), tonative);
    EXPECT_EQ(copy, polygon);
}

TEST(ResourceByteOrder, WhatEachTypeTurns) {
    // A cursor: only its hot spot.
    bytes cursor = counting(68);
    HandleGuard h(handleof(cursor));
    endianswapimportedxres(h.get(), FOUR_CHAR_CODE("CURS"), tobig);
    EXPECT_EQ(bytesof(h.get()), swapped16(cursor, {64, 66}));

    // A colour table without entries: seed, flags and size.
    bytes table = longs({0x01020304});
    bytes rest = words({0x0506, UInt16(-1)});
    table.insert(table.end(), rest.begin(), rest.end());
    table.resize(24, 0x77);
    h.reset(handleof(table));
    endianswapimportedxres(h.get(), FOUR_CHAR_CODE("clut"), tobig);
    EXPECT_EQ(bytesof(h.get()), swapped16(swapped32(table, {0}), {4, 6}));

    // A type it does not know is left.
    h.reset(handleof(cursor));
    endianswapimportedxres(h.get(), FOUR_CHAR_CODE("PICT"), tobig);
    EXPECT_EQ(bytesof(h.get()), cursor);
}

// A sound resource: format 1 with one data format or format 2, one command,
// and a header of the given encoding followed by sample bytes.
bytes sound(UInt16 format, UInt8 encode, UInt16 samplesize) {
    bytes b = words({format});
    if (format == 1) {
        bytes f = words({1});
        b.insert(b.end(), f.begin(), f.end());
        dirref e{5, 0x00000080};
        const UInt8* p = reinterpret_cast<const UInt8*>(&e);
        b.insert(b.end(), p, p + 6);
    } else {
        bytes r = words({0});
        b.insert(b.end(), r.begin(), r.end());
    }
    bytes commands = words({1});
    b.insert(b.end(), commands.begin(), commands.end());
    bytes command = words({0x8051, 0});
    bytes param = longs({20});
    b.insert(b.end(), command.begin(), command.end());
    b.insert(b.end(), param.begin(), param.end());
    size_t header = b.size();
    b.resize(header + 64, 0);
    b[header + 20] = encode;
    std::memcpy(b.data() + header + 4, longs({2}).data(), 4);  // two channels
    std::memcpy(b.data() + header + 48, &samplesize, 2);
    bytes samples = words({0x0102, 0x0304, 0x0506, 0x0708});
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

TEST(ResourceByteOrder, SoundsByTheirDeclaredFormat) {
    for (UInt16 format : {UInt16(1), UInt16(2)}) {
        SCOPED_TRACE(format);
        size_t header = format == 1 ? 4 + 6 + 2 + 8 : 6 + 8;
        size_t commands = header - 8;
        // An encoding it does not know: only the words before the header and the commands.
        bytes unknown = sound(format, 0x40, 16);
        HandleGuard h(handleof(unknown));
        endianswapsnd2(h.get(), tobig);
        bytes expected = swapped16(unknown, {0, 2, commands - 2, commands, commands + 2});
        if (format == 1) expected = swapped16(swapped32(expected, {6}), {4});
        expected = swapped32(expected, {commands + 4});
        EXPECT_EQ(bytesof(h.get()), expected);

        // Extended headers turn 16-bit samples as 16-bit words, whatever the channels.
        bytes extended = sound(format, 0xFF, 16);
        h.reset(handleof(extended));
        endianswapsnd2(h.get(), tobig);
        bytes big = bytesof(h.get());
        EXPECT_EQ(bytes(big.end() - 8, big.end()), bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
        EXPECT_EQ(big[header + 48], 0);
        EXPECT_EQ(big[header + 49], 16);
        endianswapsnd2(h.get(), tonative);
        EXPECT_EQ(bytesof(h.get()), extended);
    }
    // Data too short for its command count is left after the counts.
    bytes truncated = words({2, 0, 50});
    HandleGuard h(handleof(truncated));
    endianswapsnd2(h.get(), tobig);
    EXPECT_EQ(bytesof(h.get()), swapped16(truncated, {0, 2, 4}));
}

TEST(ResourceByteOrder, ColourIconsRoundTrip) {
    bytes icon(82, 0);
    auto put16 = [&](size_t at, UInt16 v) { std::memcpy(icon.data() + at, &v, 2); };
    put16(54, 2);   // mask row bytes
    put16(56, 0);   // mask top
    put16(60, 16);  // mask bottom: 16 rows
    put16(68, 2);   // icon row bytes
    icon.resize(82 + 4 * 16, 0xAB);
    bytes table = longs({7});
    bytes counts = words({0, 1});
    table.insert(table.end(), counts.begin(), counts.end());
    bytes entries = words({0, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0, 0, 0});
    table.insert(table.end(), entries.begin(), entries.end());
    icon.insert(icon.end(), table.begin(), table.end());
    icon.resize(icon.size() + 32, 0x11);
    HandleGuard h(handleof(icon));
    endianswapcicon(h.get(), tobig);
    bytes big = bytesof(h.get());
    EXPECT_EQ(big[82 + 64 + 7], 1);  // the colour table's size, big-endian
    endianswapcicon(h.get(), tonative);
    EXPECT_EQ(bytesof(h.get()), icon);
}

TEST(ResourceByteOrder, Flavors) {
    // 'WEcf' of 20 bytes: four 32-bit words, the last 4 bytes left.
    bytes runs = counting(20);
    bytes copy = runs;
    (void)flipourscrapformats(FOUR_CHAR_CODE("rsrc"), FOUR_CHAR_CODE("WEcf"), 0, copy.data(), 20, true);
    EXPECT_EQ(copy, swapped32(runs, {0, 4, 8, 12}));

    // 'FISH' without entries: its header alone.
    bytes fonts = longs({1, 2, 0, 4});
    fonts.resize(40, 0x33);
    copy = fonts;
    (void)flipourscrapformats(FOUR_CHAR_CODE("rsrc"), FOUR_CHAR_CODE("FISH"), 0, copy.data(), 40, true);
    EXPECT_EQ(copy, swapped32(fonts, {0, 4, 8, 12}));

    // 'SOUP' elements and a print record convert and convert back.
    bytes soup = longs({1, 2, 3, 4});
    bytes tail = words({5, 6, 7, 8});
    soup.insert(soup.end(), tail.begin(), tail.end());
    soup.insert(soup.end(), {9, 9, 9, 9});
    copy = soup;
    (void)flipourscrapformats(FOUR_CHAR_CODE("rsrc"), FOUR_CHAR_CODE("SOUP"), 0, copy.data(), Size(copy.size()), true);
    EXPECT_EQ(copy, swapped16(swapped32(soup, {0, 4, 8, 12}), {16, 18, 20, 22}));
    (void)flipourscrapformats(FOUR_CHAR_CODE("rsrc"), FOUR_CHAR_CODE("SOUP"), 0, copy.data(), Size(copy.size()), false);
    EXPECT_EQ(copy, soup);

    bytes print = counting(120);
    copy = print;
    endianswapTHPrint(copy.data());
    EXPECT_EQ(copy[0], print[1]);
    EXPECT_EQ(copy[30], print[30]);  // the style's two bytes stay
    EXPECT_EQ(copy[70], print[73]);  // the job's first 32-bit word
    endianswapTHPrint(copy.data());
    EXPECT_EQ(copy, print);
}

} // namespace
