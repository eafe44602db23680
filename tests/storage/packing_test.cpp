// Stored forms of every record kind: the exact big-endian bytes of small
// fixtures, round trips of rich records, and what reading refuses.
#include "fixtures.h"

#include "storage/byteorder.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/partlists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// The stored big-endian form a record is written as.
bytes stored(Handle record) {
    // The callers go on using the record after fast has written it, so only the copy in out is
    // turned to big-endian. fast writes native order, which is why the swap has to follow it.
    HandleGuard out(NewHandle(0));
    EXPECT_EQ(fast(record, out.get()), noErr);
    EXPECT_EQ(endianswapackedstarLtoB(out.get()), noErr);
    return bytesof(out.get());
}

// Reads stored big-endian bytes back into a record.
Handle readback(const bytes& b) {
    // The swap comes first because unpack reads kind, lengths and counts in native order. The
    // caller owns the result and frees it with dump, since after unpack its slots hold handles of
    // their own.
    Handle h = handleof(b);
    EXPECT_EQ(endianswapackedstarBtoL(h), noErr);
    EXPECT_EQ(unpack(h), noErr);
    return h;
}

// One row of the table. build makes a new record with all its handles, which the test must free,
// and expected is hex text whose spacing only marks the fields.
struct Fixture {
    const char* what;
    Handle (*build)();
    const char* expected;
};

// In the expected bytes 01010101 marks a slot that held a handle and 00000000 a null slot; the
// handle's own value is not written. Blobs follow the fixed part, each as a long length, the data
// and, after an odd length, a zero byte the length does not count: "A" becomes 00000001 41 00.
const Fixture fixturetable[] = {
    {"head",
     [] {
         headrec r{kindhead, Rect{60, 40, 256, 290}, 0x0A0B0C0D};
         r.script = script("");
         // The leading word is converted but the pattern bytes after it are not: AA 55 stays AA 55
         // in the stored form, while the 1 becomes 0001. The blob is 2 + 4 * 2 = 10 bytes long.
         bytes patterns = words({1});
         for (int i = 0; i < 4; ++i) patterns.insert(patterns.end(), {0xAA, 0x55});
         r.patterns = handleof(patterns);
         r.brushes = handleof(words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
         r.blob26 = text("A");
         r.uprops = NewHandle(0);
         // The list is stored as its entries, then the blobs those entries own, then a count word.
         // Here that is 12 bytes of entry, 6 for the key, 6 for the value and 2 for the count, 26
         // or 0x1A in all.
         upropentry e{0x11223344, text("k"), text("v")};
         EXPECT_EQ(PtrAndHand(&e, r.uprops, sizeof e), noErr);
         return record(r);
     },
     "0000 003C 0028 0100 0122 0A0B0C0D 01010101 01010101 01010101 01010101 01010101 00000000 00000000"
     "00000018 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 000B 000C"
     "0000000A 0001 AA55 AA55 AA55 AA55"
     "00000020 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 000B 000C 000D 000E 000F 0010"
     "00000001 41 00"
     "0000001A 11223344 01010101 01010101 00000001 6B 00 00000001 76 00 0001"},
    {"lib",
     [] {
         librec r{kindlib, 5, 105, 0, 2};
         bytes directory;
         // The entries go in as raw native bytes, 6 to an entry, and are stored in the order
         // given: 3 stays ahead of 2. They lie right behind the fixed part without a length, so
         // the last field of the fixed part has to match their number.
         for (dirref e : {dirref{3, 10}, dirref{2, 11}}) {
             const UInt8* p = reinterpret_cast<const UInt8*>(&e);
             directory.insert(directory.end(), p, p + sizeof e);
         }
         return record(r, directory);
     },
     "0001 00000005 00000069 00000000 0002 0003 0000000A 0002 0000000B"},
    {"page",
     [] {
         bytes b = words({kindpage});
         // Members left out of the braces are zero, which gives the second row of eight zero longs
         // in the expected bytes. The entry follows the kind word directly, with neither a count
         // nor a length.
         word w{20, 21, 100, 101, 0x12345678, 0, 0, 0x1000};
         const UInt8* p = reinterpret_cast<const UInt8*>(&w);
         b.insert(b.end(), p, p + sizeof w);
         return handleof(b);
     },
     "0002 00000014 00000015 00000064 00000065 12345678 00000000 00000000 00001000"
     "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"},
    {"rack",
     [] {
         bytes b = words({kindrack});
         // The four-character code is converted as a long like its neighbours, so it reads as
         // ICON, 49 43 4F 4E, in the stored bytes.
         book e{7, 100, 0xCAFEBABE, FOUR_CHAR_CODE("ICON")};
         const UInt8* p = reinterpret_cast<const UInt8*>(&e);
         b.insert(b.end(), p, p + sizeof e);
         return handleof(b);
     },
     "0003 00000007 00000064 CAFEBABE 49434F4E"},
    {"wind",
     [] {
         windrec r{kindwind, 0, 15, 1, 1, 102, 0, 0, Rect{40, 0, 300, 400}, Rect{120, 100, 300, 350}};
         r.name = text("W");
         r.script = NewHandle(0);
         // pagecount must equal the number of directory entries passed to record, as the blobs
         // start right behind the last entry. The name is the first slot but the last blob: the
         // empty script's length comes before 57.
         r.pagecount = 1;
         dirref e{1, 20};
         const UInt8* p = reinterpret_cast<const UInt8*>(&e);
         return record(r, bytes(p, p + sizeof e));
     },
     "0004 0000 0000000F 00000001 00000001 00000066 0000 0000 0028 0000 012C 0190 0078 0064 012C 015E"
     "01010101 01010101 00000000 00000000 00000000 00000000 0001 0001 00000014"
     "00000000 00000001 57 00"},
    {"menu",
     [] {
         menurec r{kindmenu, 0, Rect{60, 40, 256, 290}, 0};
         r.name = text("M");
         r.script = NewHandle(0);
         // Inside the list an item's name blob comes before its script blob, while the menu's own
         // name ends the record. The list takes 42 bytes for the item, 8 for "Quit", 4 for the
         // empty script and 2 for the count, which makes 56 or 0x38.
         itemrec quit{'Q', 100, 0, 0x104, 0};
         quit.name = text("Quit");
         quit.script = NewHandle(0);
         r.items = NewHandle(0);
         EXPECT_EQ(PtrAndHand(&quit, r.items, sizeof quit), noErr);
         return record(r);
     },
     "0005 00000000 003C 0028 0100 0122 00000000 01010101 01010101 01010101 00000000 00000000 00000000 00000000"
     "00000000"
     "00000038 0051 00000064 00000000 00000104 00000000 01010101 01010101 00000000 00000000 00000000 00000000"
     "00000004 51756974 00000000 0001"
     "00000001 4D 00"},
    {"xres",
     [] {
         xresrec r{kindxres, 0};
         r.name = text("R");
         // Three bytes are stored with length 3 and one zero byte behind them, so that the name's
         // length word starts at an even offset.
         r.data = handleof(bytes{1, 2, 3});
         return record(r);
     },
     "0006 00000000 01010101 01010101 00000003 010203 00 00000001 52 00"},
    {"card",
     [] {
         cardrec r{kindcard, 1, Rect{44, 4, 337, 500}, 0, 0, 0};
         r.name = text("C");
         r.script = NewHandle(0);
         spot field = part(300, 2, 1);
         field.rect = Rect{10, 10, 30, 110};
         // The contents hold a word for the style runs, two text bytes, five words and four zero
         // bytes, 18 in all. Only the words are converted; "Hi" stays 48 69. With 98 bytes of
         // part, 22 of contents blob and 2 of count, the part list comes to 122 or 0x7A.
         bytes contents = words({0});
         contents.insert(contents.end(), {'H', 'i'});
         bytes tail = words({UInt16(-2), UInt16(-1), 3, 12, 0});
         contents.insert(contents.end(), tail.begin(), tail.end());
         contents.insert(contents.end(), 4, 0);
         field.contents = handleof(contents);
         // For this part the middle four class bytes are one long, not two words. On a
         // little-endian host a conversion by words would store 0003 0002 where 0002 0003 is
         // expected.
         std::memcpy(field.classwords, words({5}).data(), 2);
         std::memcpy(field.classwords + 2, longs({0x00020003}).data(), 4);
         std::memcpy(field.classwords + 6, words({7}).data(), 2);
         r.spots = list({field});
         // An entry is an id, a length and that many bytes: 2 + 1 + 10 + 4 = 17 here. The single
         // text byte puts the words behind it at odd offsets, so the conversion cannot count on
         // alignment. No padding is added inside; only the blob of 25 bytes gets a zero byte at
         // its end.
         bytes backtext = longs({2, 17});
         backtext.insert(backtext.end(), {0, 0, 'x'});
         bytes backtail = words({0, 0, 3, 12, 1});
         backtext.insert(backtext.end(), backtail.begin(), backtail.end());
         backtext.insert(backtext.end(), 4, 0);
         r.backtext = handleof(backtext);
         // Data stored under 102 is converted as longs, so 1 and 2 appear as 00000001 and
         // 00000002.
         r.alts = alts({{102, longs({1, 2})}});
         return record(r);
     },
     "0007 00000001 002C 0004 0151 01F4 0000 00000000 00000000"
     "01010101 01010101 01010101 01010101 00000000 00000000 01010101 00000000"
     "00000000"
     "0000007A"
     "012C 0002 0000 00000001 08000007 000A 000A 001E 006E 0001 0001 00FF 00FF 0000 0000"
     "0000000000000000 FFFFFFFFFFFFFFFF 0001 0001 0000 0000"
     "00000000 01010101 00000000 0005 00020003 0007 00000000 00000000 00000000 00000000 00000000"
     "00000012 0000 4869 FFFE FFFF 0003 000C 0000 00000000"
     "0001"
     "00000019 00000002 00000011 0000 78 0000 0000 0003 000C 0001 00000000 00"
     "00000016 00000066 01010101 00000008 00000001 00000002 0001"
     "00000001 43 00"},
    {"back",
     [] {
         backrec r{kindback, 2, 400, 512, {0, 0, 0}, 0, 0};
         r.name = NewHandle(0);
         r.script = NewHandle(0);
         spot slider{};
         slider.style = 209;
         slider.cls = 1;
         slider.id = 3;
         slider.flags = spotversion4;
         slider.rect = Rect{1, 2, 3, 4};
         // The fill pattern is converted as four words here. Of the pen pattern the first two
         // bytes, AB CD, stay as they are and the next two are converted as a word.
         std::memcpy(slider.fillpat, words({50, 0, 100, 10}).data(), 8);
         slider.penpat[0] = 0xAB;
         slider.penpat[1] = 0xCD;
         std::memcpy(slider.penpat + 2, words({0x0102}).data(), 2);
         // This value is absent from the expected bytes: the stored form must leave it out, and
         // the text describe gives must still agree after reading back.
         setspotcontrol(slider, 0x12345678);
         slider.name = text("B");
         slider.script = script("X");
         // Here the class bytes are four separate words, unlike the word, long and word of the
         // card's field above, so the conversion has to look at the kind of part.
         std::memcpy(slider.classwords, words({1, 2, 3, 4}).data(), 8);
         slider.textrec = 5;
         // The slider's blobs follow in the order name, script, this one; the null contents slot
         // adds none. The list is 98 + 6 + 30 + 6 + 2 = 142 bytes, or 0x8E.
         slider.blob82 = text("zz");
         r.spots = list({slider});
         return record(r);
     },
     "0008 00000002 0190 0200 0000 0000 0000 00000000 00000000"
     "01010101 01010101 01010101 00000000 00000000 00000000 00000000"
     "00000000"
     "0000008E"
     "00D1 0001 0000 00000003 00200000 0001 0002 0003 0004 000000000000000000000000"
     "0032 0000 0064 000A ABCD 0102 00000000 0000 0000 0000 0000"
     "01010101 00000000 01010101 0001 0002 0003 0004 00000005 01010101 00000000 00000000 00000000"
     "00000001 42 00"
     "00000019 58 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 000B 000C 00"
     "00000002 7A7A"
     "0001"
     "00000000"},
};

TEST(StoredForm, EachKindWritesItsDocumentedBytes) {
    for (const auto& f : fixturetable) {
        SCOPED_TRACE(f.what);
        std::size_t before = HandleCount();
        Handle record = f.build();
        // The description has to be taken now, because pack later consumes the record it would be
        // read from.
        std::string original = describe(record);
        bytes expected = hex(f.expected);
        EXPECT_EQ(stored(record), expected);

        // Packing in place gives the same bytes and consumes the record.
        ASSERT_EQ(pack(record), noErr);
        ASSERT_EQ(endianswapackedstarLtoB(record), noErr);
        EXPECT_EQ(bytesof(record), expected);
        // After pack the record is a single flat handle without handles inside, so DisposeHandle
        // frees it all. dump is for unpacked records.
        DisposeHandle(record);
        EXPECT_EQ(HandleCount(), before);

        // Reading starts from the table's bytes, not from what the writer made, so an error shared
        // by writer and reader cannot cancel itself out.
        Handle back = readback(expected);
        EXPECT_EQ(describe(back), original);
        EXPECT_EQ(dump(back), noErr);
        EXPECT_EQ(HandleCount(), before);
    }
}

TEST(StoredForm, RichRecordsOfEveryKindRoundTrip) {
    for (UInt16 kind = kindhead; kind <= kindback; ++kind) {
        SCOPED_TRACE(kind);
        std::size_t before = HandleCount();
        Handle record = richrecord(kind);
        std::string original = describe(record);
        bytes big = stored(record);

        // The conversion is its own inverse on the stored form.
        HandleGuard native(NewHandle(0));
        // fast gives the native form that the swapped-back big-endian bytes are held against. The
        // same bytes serve below for reading behind a block header and for packing in place.
        ASSERT_EQ(fast(record, native.get()), noErr);
        bytes nativebytes = bytesof(native.get());
        HandleGuard twice(handleof(big));
        ASSERT_EQ(endianswapackedstarBtoL(twice.get()), noErr);
        EXPECT_EQ(bytesof(twice.get()), nativebytes);

        Handle back = readback(big);
        EXPECT_EQ(describe(back), original);
        EXPECT_EQ(getsize(back), getsize(record));
        EXPECT_EQ(dump(back), noErr);

        // Read where a block holds it, behind the block's 12-byte header, the
        // same record comes back at the handle's start (a window's page list
        // and the records without blobs move there too).
        bytes inblock(12, 0xEE);
        // The 0xEE filler is not a valid start of a record, so a reader that ignored the offset of
        // 12 would not get this record back.
        inblock.insert(inblock.end(), nativebytes.begin(), nativebytes.end());
        Handle fromblock = handleof(inblock);
        ASSERT_EQ(unpackat(fromblock, 12), noErr);
        EXPECT_EQ(describe(fromblock), original);
        EXPECT_EQ(dump(fromblock), noErr);

        // Packing in place writes what the writer of cached records writes
        // (a background's fields are emptied first).
        if (kind != kindback) {
            ASSERT_EQ(pack(record), noErr);
            EXPECT_EQ(bytesof(record), nativebytes);
            DisposeHandle(record);
        } else {
            EXPECT_EQ(dump(record), noErr);
        }
        // Both guards would live until the end of the pass and count as two extra handles, so they
        // are emptied before the count is compared.
        native.reset();
        twice.reset();
        EXPECT_EQ(HandleCount(), before);
    }
}

TEST(StoredForm, DocumentedShapes) {
    // A head without optional data: the fixed part and three blobs.
    headrec h{kindhead};
    h.script = NewHandle(0);
    h.patterns = text("pp");
    h.brushes = text("b");
    HandleGuard head(record(h));
    HandleGuard out(NewHandle(0));
    ASSERT_EQ(fast(head.get(), out.get()), noErr);
    // The fixed part is 42 bytes. The empty script costs only its length word, "pp" costs 4 + 2,
    // and "b" costs 4 + 1 and a padding byte.
    EXPECT_EQ(GetHandleSize(out.get()), 42 + 4 + 6 + 6);
    // No swap is needed, as fast wrote native order. The optional slots were null, so they have no
    // blob at all and must come back null.
    ASSERT_EQ(unpack(out.get()), noErr);
    headrec back = loadrec<headrec>(deref(out.get()));
    EXPECT_FALSE(back.blob26 || back.uprops || back.blob34 || back.blob38);
    EXPECT_EQ(bytesof(back.patterns), bytes({'p', 'p'}));
    (void)dump(out.release());
    (void)dump(head.release());

    // Three page entries lie at 66-83 and the script blob starts at 84.
    HandleGuard wind(richrecord(kindwind));
    HandleGuard windout(NewHandle(0));
    ASSERT_EQ(fast(wind.get(), windout.get()), noErr);
    Handle windscript = loadrec<windrec>(deref(wind.get())).script;
    // The offset is 66 plus three directory entries of 6 bytes. The long found there is the length
    // of the script blob.
    EXPECT_EQ(loadrec<UInt32>(deref(windout.get()) + 84), UInt32(GetHandleSize(windscript)));
    (void)dump(wind.release());

    // A menu without items stores the count alone; it reads back empty.
    menurec m{kindmenu};
    m.name = text("");
    m.script = NewHandle(0);
    m.items = NewHandle(0);
    HandleGuard menu(record(m));
    // The handle still holds the packed window. The offsets below count from its start, so fast
    // has to replace the old contents and not append to them.
    ASSERT_EQ(fast(menu.get(), windout.get()), noErr);
    // The fixed part is 46 bytes and the empty script's length word takes 4 more. At 50 stands the
    // list's length, 2, and at 54 its count, 0.
    EXPECT_EQ(loadrec<UInt32>(deref(windout.get()) + 46 + 4), 2u);
    EXPECT_EQ(loadrec<UInt16>(deref(windout.get()) + 46 + 8), 0u);
    ASSERT_EQ(unpack(windout.get()), noErr);
    Handle items = loadrec<menurec>(deref(windout.get())).items;
    ASSERT_TRUE(items);
    EXPECT_EQ(GetHandleSize(items), 0);
    (void)dump(windout.release());
    (void)dump(menu.release());

    // A name of 255 characters ends the record as a blob of 260 bytes.
    cardrec c{kindcard};
    c.name = text(std::string(255, 'n'));
    c.script = NewHandle(0);
    c.spots = NewHandle(0);
    c.backtext = NewHandle(0);
    HandleGuard card(record(c));
    HandleGuard cardout(NewHandle(0));
    ASSERT_EQ(fast(card.get(), cardout.get()), noErr);
    Size size = GetHandleSize(cardout.get());
    // The blob is 4 bytes of length, 255 of text and 1 of padding, so its length word lies 260
    // bytes before the end.
    EXPECT_EQ(loadrec<UInt32>(deref(cardout.get()) + size - 260), 255u);
    (void)dump(card.release());
}

TEST(StoredForm, NullAlwaysSlotsStoreEmptyBlobsSoLaterBlobsStayInPlace) {
    cardrec c{kindcard};
    c.name = text("kept");  // script, spots and backtext are null
    c.blob40 = text("forty");
    HandleGuard card(record(c));
    bytes big = stored(card.get());
    Handle back = readback(big);
    cardrec r = loadrec<cardrec>(deref(back));
    EXPECT_EQ(bytesof(r.name), bytes({'k', 'e', 'p', 't'}));
    EXPECT_EQ(bytesof(r.blob40), bytes({'f', 'o', 'r', 't', 'y'}));
    // The slot was null when written and comes back as an empty handle: the empty blob in the file
    // does not tell the two apart. An optional slot that was null stays null instead.
    ASSERT_TRUE(r.spots);
    EXPECT_EQ(GetHandleSize(r.spots), 0);
    (void)dump(back);
    (void)dump(card.release());

    // Menu items whose name or script is null, too.
    menurec m{kindmenu};
    m.name = text("menu");
    m.script = NewHandle(0);
    // Only blob34 is set. If the null name and script left no blobs behind, the reader would take
    // "34" for the name, and the slots after it would shift as well.
    itemrec item{'X', 1};
    item.blob34 = text("34");
    m.items = NewHandle(0);
    EXPECT_EQ(PtrAndHand(&item, m.items, sizeof item), noErr);
    HandleGuard menu(record(m));
    Handle menuback = readback(stored(menu.get()));
    itemrec readitem = loadentry<itemrec>(loadrec<menurec>(deref(menuback)).items, 0);
    EXPECT_EQ(bytesof(readitem.blob34), bytes({'3', '4'}));
    EXPECT_EQ(bytesof(loadrec<menurec>(deref(menuback)).name), bytes({'m', 'e', 'n', 'u'}));
    (void)dump(menuback);
    (void)dump(menu.release());
}

// A record cut right behind one of its blobs (or its fixed part) ends
// early: the blobs no longer there read as null slots, without error. Cut
// anywhere else (in the fixed part, in a length word, inside a blob or a
// list) a length leads outside it: the conversion from the file's order
// refuses it with the damage error and nothing is made.
TEST(StoredForm, RecordsCutShort) {
    Handle card = richrecord(kindcard);
    bytes big = stored(card);
    (void)dump(card);
    std::size_t before = HandleCount();
    auto be32 = [&](std::size_t at) {
        return std::size_t((big[at] << 24) | (big[at + 1] << 16) | (big[at + 2] << 8) | big[at + 3]);
    };
    // Where each blob ends.
    std::vector<std::size_t> ends{sizeof(cardrec)};
    // Walks the blobs by their lengths and notes where each one ends, padding included. A length
    // of 3 moves on by 4 + 3 + 1 = 8. The fixed part alone is the first entry, so ends[1] lies
    // behind the script.
    for (std::size_t o = sizeof(cardrec); o + 4 <= big.size();) {
        const std::size_t length = be32(o);
        o += 4 + length + (length & 1);
        ends.push_back(o);
    }
    const std::size_t afterscript = ends[1];
    // Right behind the script blob, one byte short, and every place on the way.
    std::vector<std::size_t> cuts{afterscript, big.size() - 1};
    // Tries every length below 16, then takes growing steps: 2 from 16, 3 from 32, 11 from 160.
    // The fixed part is covered densely without making the test slow on the long lists.
    for (std::size_t length = 0; length < big.size(); length += 1 + length / 16) cuts.push_back(length);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(big.size()));
        HandleGuard h(handleof(bytes(big.begin(), big.begin() + Size(cut))));
        OSErr err = endianswapackedstarBtoL(h.get());
        if (!err) err = unpack(h.get());
        // A cut at 0 is among the refused ones, since the list of ends begins with the size of the
        // fixed part. The guard frees the handle that was refused.
        if (std::find(ends.begin(), ends.end(), cut) == ends.end()) {
            EXPECT_EQ(err, errrecord);
            continue;
        }
        ASSERT_EQ(err, noErr);
        const cardrec r = loadrec<cardrec>(deref(h.get()));
        if (cut == afterscript) {
            EXPECT_NE(Handle(r.script), Handle());
            for (Handle slot : {Handle(r.spots), Handle(r.backtext), Handle(r.blob40), Handle(r.alts),
                                Handle(r.blob52), Handle(r.uprops), Handle(r.name)})
                EXPECT_EQ(slot, Handle());
        }
        // This holds for each accepted cut, because no cut reaches the full size, and so the end
        // of the last blob is never kept.
        EXPECT_EQ(Handle(r.name), Handle()) << "the name is the last blob";
        (void)dump(h.release());
    }
    EXPECT_EQ(HandleCount(), before);
}

TEST(StoredForm, MalformedListsAreRefused) {
    // Each case damages the stored card (big-endian) at one place.
    Handle card = richrecord(kindcard);
    bytes big = stored(card);
    (void)dump(card);
    auto be32 = [&](Size at) {
        return Size((big[size_t(at)] << 24) | (big[size_t(at) + 1] << 16) | (big[size_t(at) + 2] << 8) |
                    big[size_t(at) + 3]);
    };
    // The script blob starts at 56, right behind the fixed part. From there the offsets are found
    // by stepping over a length word, the data and the padding of an odd length.
    Size scriptlength = be32(56);
    Size spots = 56 + 4 + scriptlength + (scriptlength & 1);
    Size spotslength = be32(spots);
    // The count is the last word of the list, in front of any padding. Writing 0xFF to its high
    // byte claims at least 65280 parts.
    Size countat = spots + 4 + spotslength - 2;
    Size backtext = spots + 4 + spotslength + (spotslength & 1);
    struct {
        const char* what;
        Size at;
        UInt8 value;
    } cases[] = {
        {"part count beyond the list", countat, 0xFF},
        {"first part's contents blob running past the list", spots + 4 + 8 * spotsize, 0x7F},
        {"backtext entry running past the backtext", backtext + 4 + 4, 0x7F},
    };
    std::size_t before = HandleCount();
    for (auto& c : cases) {
        bytes damaged = big;
        damaged[size_t(c.at)] = c.value;
        HandleGuard h(handleof(damaged));
        OSErr err = endianswapackedstarBtoL(h.get());
        if (!err) err = unpack(h.get());
        EXPECT_EQ(err, errrecord) << c.what;
    }
    EXPECT_EQ(HandleCount(), before);

    // An unknown kind is refused and left as it is.
    bytes nine = hex("0009 0000 0000");
    HandleGuard h(handleof(nine));
    EXPECT_EQ(endianswapackedstarBtoL(h.get()), errrecord);
    EXPECT_EQ(bytesof(h.get()), nine);
    // This call accepts the unknown kind that the conversion above refused. The later calls must
    // then turn it down on their own, and getsize reports 0.
    EXPECT_EQ(endianswapreadable(h.get(), tonative), noErr);
    EXPECT_EQ(unpack(h.get()), errrecord);
    EXPECT_EQ(pack(h.get()), errrecord);
    EXPECT_EQ(getsize(h.get()), 0u);
    EXPECT_EQ(dump(h.get()), errrecord);
}

TEST(StoredForm, GroupsNestedAbsurdlyDeepAreRefused) {
    std::size_t before = HandleCount();
    Handle inner = list({});
    // Each turn puts the list built so far into a new group as its contents, so the outer list
    // owns the whole chain and one dump of the card frees it.
    for (int depth = 0; depth < 100; ++depth) {
        spot group = part(stylegroup, 0, UInt32(depth));
        group.contents = inner;
        inner = list({group});
    }
    cardrec c{kindcard};
    c.spots = inner;
    HandleGuard card(record(c));
    HandleGuard out(NewHandle(0));
    EXPECT_EQ(fast(card.get(), out.get()), errrecord);
    // Disposal frees lists nested to any depth.
    EXPECT_EQ(dump(card.release()), noErr);
    // fast may have left part of its output in out when it gave up, and the handle itself still
    // counts, so it goes before the counts are compared.
    out.reset();
    EXPECT_EQ(HandleCount(), before);
}

} // namespace
