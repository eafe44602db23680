// Part lists, user properties, alternate data and field objects: the rules
// of reading and writing each list, the accessors, copying and disposal.
#include "fixtures.h"

#include "storage/byteorder.h"
#include "storage/dupe.h"
#include "storage/packdetail.h"
#include "storage/packing.h"
#include "storage/partlists.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixtures;

namespace {

// A list written by a fast writer (as one blob) and read back in place.
template <class Fast, class Unpack> Handle throughstore(Handle list, Fast fastwriter, Unpack unpacker) {
    // The list is written, trimmed, stripped of its length word and then read back in the same
    // handle. The given list stays the caller's to free, and the handle returned is a second list
    // with its own data, so a test has to dispose of both.
    Handle out = NewHandle(0);
    Size offset = 0, capacity = 0;
    EXPECT_EQ(fastwriter(out, &offset, &capacity, list), noErr);
    // What was written ends at offset. The trim matters because the reader finds the entry count
    // in the last two bytes, so spare room at the end would be taken for the count.
    SetHandleSize(out, offset);
    // Drop the blob's length word: the reader takes the list's own bytes.
    Munger(out, 0, nullptr, 4, "", 0);
    // The reader turns the stored bytes into a live list in the same handle. From here out owns
    // the handles of its entries and needs the list's own disposal call, not a bare DisposeHandle.
    EXPECT_EQ(unpacker(out), noErr);
    return out;
}

Handle throughstorespots(Handle list) { return throughstore(list, fastspot, unpackspot); }

// An empty handle packs to a two-byte count of zero and unpacks to an empty handle again. A single
// byte cannot hold the count, so reading it gives errrecord.
TEST(PartLists, EmptyListIsItsCount) {
    HandleGuard empty(NewHandle(0));
    ASSERT_EQ(packspot(empty.get()), noErr);
    EXPECT_EQ(bytesof(empty.get()), bytes({0, 0}));
    ASSERT_EQ(unpackspot(empty.get()), noErr);
    EXPECT_EQ(GetHandleSize(empty.get()), 0);
    HandleGuard tooshort(handleof({7}));
    EXPECT_EQ(unpackspot(tooshort.get()), errrecord);
}

TEST(PartLists, ReadingClearsRunTimeWordsAndDropsTailOnlyScripts) {
    // Taken before any handle is made, so the comparison at the end also catches a script or
    // control that reading drops without freeing.
    std::size_t before = HandleCount();
    spot field = part(301, 2, 1);
    field.textrec = 0xABCD;
    field.contents = handleof(packedtext("t"));
    // Exactly 24 bytes, against the slider's 25 below. The pair pins the boundary: a script of 24
    // bytes is dropped on reading, and one byte more keeps all 25.
    field.script = handleof(bytes(24, 1));  // only a tail
    spot slider = part(209, 1, 2);
    slider.flags |= spotversion4;
    setspotcontrol(slider, 0x77);
    slider.script = handleof(bytes(25, 2));
    spot plain = part(201, 1, 3);
    setspotcontrol(plain, 0x99);  // not a native control: a stored word like any other
    Handle source = list({field, slider, plain});
    // The source is not changed by the trip, so each check on the list read back shows what
    // reading did: the text record and the slider's control word become 0, while the plain
    // button's 0x99 survives.
    Handle read = throughstorespots(source);
    spot f = loadentry<spot>(read, 0), s = loadentry<spot>(read, 1), p = loadentry<spot>(read, 2);
    EXPECT_EQ(UInt32(f.textrec), 0u);
    EXPECT_FALSE(f.script);
    EXPECT_EQ(spotcontrol(s), 0u);
    EXPECT_EQ(GetHandleSize(s.script), 25);
    EXPECT_EQ(spotcontrol(p), 0x99u);
    (void)dumpspot(read);
    (void)dumpspot(source);
    EXPECT_EQ(HandleCount(), before);
}

// A picture without spotpictinfo is converted while being read: its contents move to alternate
// data of type 2, a 102-byte entry of type 1 is added and the flag is set. A picture that already
// has the flag keeps its contents and gains no alternate data.
TEST(PartLists, OlderPicturesGainPictureInfo) {
    spot old = part(100, 0, 1);
    old.contents = handleof({9, 8, 7});
    spot current = part(100, 0, 2);
    current.flags |= spotpictinfo;
    current.contents = handleof({1});
    HandleGuard source(list({old, current}));
    Handle read = throughstorespots(source.get());
    spot o = loadentry<spot>(read, 0), c = loadentry<spot>(read, 1);
    EXPECT_FALSE(o.contents);
    EXPECT_TRUE(o.flags & spotpictinfo);
    EXPECT_EQ(GetHandleSize(getaltdata(o.alts, 1)), 102);
    EXPECT_EQ(bytesof(getaltdata(o.alts, 2)), bytes({9, 8, 7}));
    EXPECT_EQ(bytesof(c.contents), bytes({1}));
    EXPECT_FALSE(c.alts);
    (void)dumpspot(read);
    // Released from the guard first, because dumpspot disposes of the list itself together with
    // what its parts own.
    Handle s = source.release();
    (void)dumpspot(s);
}

// Sweeps the memory limit so that the conversion runs out of room at different steps: while the
// entries are read, while the info is made or while the list is extended. At each limit the result
// must be complete or an error.
TEST(PartLists, AnOlderPictureShortOfMemoryFailsAndKeepsNothingHalfMade) {
    // Whatever the room, reading either fails with nothing left over or
    // gives the picture its info with the old contents as its picture.
    spot old = part(100, 0, 1);
    old.contents = handleof({9, 8, 7});
    HandleGuard source(list({old}));
    Handle stored = NewHandle(0);
    Size offset = 0, capacity = 0;
    // The stored form is made once, with no limit set. Reading changes its handle in place, so
    // every attempt below needs a fresh copy of these bytes.
    ASSERT_EQ(fastspot(stored, &offset, &capacity, source.get()), noErr);
    SetHandleSize(stored, offset);
    // With no pattern to look for, Munger replaces the 4 bytes at offset 0 with zero bytes, which
    // removes the length word and moves the rest down.
    Munger(stored, 0, nullptr, 4, "", 0);
    const bytes bytesstored = bytesof(stored);
    DisposeHandle(stored);
    // Counted after the stored handle is gone but while the source list is alive, so the source is
    // part of the baseline for every round.
    const std::size_t before = HandleCount();
    int failures = 0;
    for (std::uint64_t room = 0; room < 1200; room += 2) {
        // Made before the limit is set, so the shortage falls on the reader and not on building
        // its input.
        Handle read = handleof(bytesstored);
        // The limit is a total, so the room is added to what is in use at this moment, the input
        // handle included.
        SetMemoryLimitForTesting(MemoryInUse() + room);
        const OSErr err = unpackspot(read);
        // Zero lifts the limit, so the checks and the disposal below do not run short themselves.
        SetMemoryLimitForTesting(0);
        if (err) {
            ++failures;
            EXPECT_TRUE(err == errnomemory || err == memFullErr) << "room " << room << ": " << err;
            // After a failed read the handle owns no other handles, so disposing of it alone must
            // bring the count back to the baseline.
            DisposeHandle(read);
        } else {
            const spot o = loadentry<spot>(read, 0);
            EXPECT_TRUE(o.flags & spotpictinfo) << "room " << room;
            EXPECT_EQ(GetHandleSize(getaltdata(o.alts, 1)), 102) << "room " << room;
            EXPECT_EQ(bytesof(getaltdata(o.alts, 2)), bytes({9, 8, 7})) << "room " << room;
            (void)dumpspot(read);
        }
        EXPECT_EQ(HandleCount(), before) << "room " << room;
    }
    // Without at least one failure the sweep would never have reached the error path, and the test
    // would pass without proving anything.
    EXPECT_GT(failures, 0);
    Handle s = source.release();
    (void)dumpspot(s);
}

TEST(AlternateData, WritingDropsEmptyEntriesAndReadingDropsUnknownTypes) {
    std::size_t before = HandleCount();
    // Packing drops entries of type 0 or without data.
    Handle list = alts({{0, {1}}, {102, longs({1, 2})}, {103, {}}});
    // The list ends up with four entries: type 0 with data, 102 with data, and 103 and 105 with
    // null handles. Only 102 should survive packing, so the stored count is 1.
    altentry noData{105, {}};
    EXPECT_EQ(PtrAndHand(&noData, list, sizeof noData), noErr);
    // The data handle of the third entry is disposed of before a null one is stored over it;
    // otherwise it would leak and upset the final count.
    DisposeHandle(loadentry<altentry>(list, 2).data);
    altentry cleared{103, {}};
    storeentry(list, 2, cleared);
    ASSERT_EQ(packalt(list), noErr);
    // The count sits in the last two bytes of the packed list, after the entries and their data.
    EXPECT_EQ(loadrec<UInt16>(deref(list) + GetHandleSize(list) - 2), 1u);
    ASSERT_EQ(unpackalt(list), noErr);
    ASSERT_EQ(numberalthandles(list), 1);
    EXPECT_EQ(bytesof(getaltdata(list, 102)), longs({1, 2}));
    dumpalt(list);

    // Reading drops a type it does not know; the entries after it keep their own data.
    Handle mixed = alts({{1, {1, 1}}, {110, {2, 2, 2}}, {4, {3}}, {303, {4, 4}}});
    // Type 110 is dropped, yet its three data bytes still have to be stepped over. If they were
    // not, type 4 would receive {2, 2, 2} in place of {3}.
    Handle read = throughstore(mixed, fastalt, unpackalt);
    ASSERT_EQ(numberalthandles(read), 3);
    EXPECT_EQ(bytesof(getaltdata(read, 4)), bytes({3}));
    EXPECT_EQ(bytesof(getaltdata(read, 303)), bytes({4, 4}));
    EXPECT_FALSE(getaltdata(read, 110));
    dumpalt(read);
    dumpalt(mixed);
    EXPECT_EQ(HandleCount(), before);
}

TEST(AlternateData, ALongListReadsBackWithItsWholeCount) {
    // 256 entries: the count's low byte is 0, and it is still 256.
    Handle list = NewHandle(0);
    for (UInt32 i = 0; i < 256; ++i) {
        // The types cycle through 300, 301 and 302, and the data is the entry's own index, so the
        // last entry can be told apart by its value 255.
        altentry e{300 + (i % 3), handleof(longs({i}))};
        EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    }
    // The list goes into a card so that it passes through the whole record path: writing, swapping
    // to the other byte order and back, then unpacking. The card owns the list from here, and
    // dumping the card frees it.
    cardrec c{kindcard};
    c.alts = list;
    HandleGuard card(record(c));
    HandleGuard stored(NewHandle(0));
    ASSERT_EQ(fast(card.get(), stored.get()), noErr);
    ASSERT_EQ(endianswapackedstarLtoB(stored.get()), noErr);
    ASSERT_EQ(endianswapackedstarBtoL(stored.get()), noErr);
    ASSERT_EQ(unpack(stored.get()), noErr);
    Handle back = loadrec<cardrec>(deref(stored.get())).alts;
    ASSERT_EQ(numberalthandles(back), 256);
    EXPECT_EQ(bytesof(loadentry<altentry>(back, 255).data), longs({255}));
    (void)dump(stored.release());
    (void)dump(card.release());

    // A stored count of 0x0200 would be 512 entries, more than the list
    // holds: it is a list stored in native order, of 2 entries.
    bytes small = longs({1, storedslot, 2, storedslot});
    bytes tail = longs({4, 7, 4, 8});
    small.insert(small.end(), tail.begin(), tail.end());
    bytes count = words({0x0200});
    small.insert(small.end(), count.begin(), count.end());
    HandleGuard h(handleof(small));
    ASSERT_EQ(unpackalt(h.get()), noErr);
    ASSERT_EQ(numberalthandles(h.get()), 2);
    EXPECT_EQ(bytesof(getaltdata(h.get(), 2)), longs({8}));
    dumpalt(h.release());
}

TEST(AlternateData, Accessors) {
    std::size_t before = HandleCount();
    Handle list = alts({{1, {1}}, {2, {2}}, {2, {3}}});
    // The list holds type 2 twice, so the calls below can show that lookup, replacement and
    // deletion work on the first match and leave the second alone. A null list counts as empty.
    EXPECT_EQ(countalttype(list, 2), 2);
    EXPECT_EQ(countalttype(Handle{}, 2), 0);
    EXPECT_EQ(numberalthandles(Handle{}), 0);
    EXPECT_FALSE(getaltdata(Handle{}, 1));

    // Replacing the first entry of a type disposes its old data.
    Handle old = getaltdata(list, 2);
    // The list takes over the new handle and disposes of the one it replaces, so a caller must not
    // go on using the old data. The number of entries stays at 3.
    setaltdata(list, text("new"), 2);
    EXPECT_FALSE(IsValidHandle(old));
    EXPECT_EQ(numberalthandles(list), 3);
    EXPECT_EQ(bytesof(getaltdata(list, 2)), bytes({'n', 'e', 'w'}));
    // The same handle again is kept.
    setaltdata(list, getaltdata(list, 2), 2);
    EXPECT_TRUE(IsValidHandle(getaltdata(list, 2)));
    // No entry has type 9, so one is appended and the count goes from 3 to 4.
    setaltdata(list, text("x"), 9);
    EXPECT_EQ(numberalthandles(list), 4);
    Handle nothing = text("y");
    setaltdata(Handle{}, nothing, 1);  // a null list takes nothing
    DisposeHandle(nothing);

    // This removes the first entry of type 2, the one holding "new", so the later one holding {3}
    // is now found first.
    deletealt(list, 2);
    EXPECT_EQ(countalttype(list, 2), 1);
    EXPECT_EQ(bytesof(getaltdata(list, 2)), bytes({3}));
    // Three entries of 8 bytes, plus one byte of data each for types 1, 2 and 9: 27 bytes. No
    // length words or count are included.
    EXPECT_EQ(sizealt(list), UInt32(3 * 8 + 1 + 1 + 1));

    HandleGuard copy(NewHandle(0));
    ASSERT_EQ(copyalt(list, copy.get()), noErr);
    // The copy must hold handles of its own; shared ones would be disposed of twice by the two
    // dumpalt calls below.
    EXPECT_NE(getaltdata(copy.get(), 1), getaltdata(list, 1));
    EXPECT_EQ(bytesof(getaltdata(copy.get(), 1)), bytes({1}));
    dumpalt(copy.release());
    dumpalt(list);
    EXPECT_EQ(HandleCount(), before);
}

// The stored bytes of a list as its fast writer makes them, without the
// blob's length word.
template <class Fast> bytes storedlist(Handle list, Fast fastwriter) {
    HandleGuard out(NewHandle(0));
    Size offset = 0, capacity = 0;
    EXPECT_EQ(fastwriter(out.get(), &offset, &capacity, list), noErr);
    bytes b = bytesof(out.get());
    // Skips the 4-byte length word and stops at offset, since the handle may be larger than what
    // was written.
    return bytes(b.begin() + 4, b.begin() + offset);
}

// Turns a property list into text such as "5:name=v;" for an entry with key 5. Two lists are
// compared this way because their handles differ even when their contents agree.
std::string describeprops(Handle list) {
    std::string s;
    for (Size i = 0, n = entrycount<upropentry>(list); i < n; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        bytes name = bytesof(e.name), value = bytesof(e.value);
        s += std::to_string(e.key) + ":" + std::string(name.begin(), name.end()) + "=" +
             std::string(value.begin(), value.end()) + ";";
    }
    return s;
}

// A record's part list and user properties are read from the record's own
// bytes (only the entries copied into a new handle); a list handed over as a
// handle is read in place. Both must give the same list, or the same error
// leaving nothing behind, for whole and damaged lists alike.
TEST(PartLists, ListsReadFromARecordsBytesMatchListsReadInPlace) {
    // Both lists are kept as plain bytes and the live lists freed at once, so the handle counts
    // taken in each case cover just what the readers make.
    Handle card = richrecord(kindcard);
    Handle properties = props({{"a", "1"}, {"bb", "22"}, {"ccc", "333"}});
    const bytes spots = storedlist(loadrec<cardrec>(deref(card)).spots, fastspot);
    const bytes uprops = storedlist(properties, fastprop);
    EXPECT_EQ(dump(card), noErr);
    dumprop(properties);
    // The count raised past the entries; bytes cut from the last blob.
    auto morecount = [](bytes b) {
        // Changes one byte of the two-byte count. Whichever way round it is read, the count is
        // then at least 127, and 127 property entries of 12 bytes would need 1524 bytes, far more
        // than the stored list has.
        b[b.size() - 2] = 0x7F;
        return b;
    };
    auto cut = [](bytes b) {
        // Removes the three bytes just before the count and leaves the count as it was. The length
        // word of the last value still promises more data than remains in front of the count.
        b.erase(b.end() - 5, b.end() - 2);
        return b;
    };
    struct {
        const char* what;
        // Picks the pair of readers for the case: true for a part list, false for properties.
        bool spots;
        bytes stored;
    } cases[] = {
        {"part list", true, spots},          {"part list, count too large", true, morecount(spots)},
        {"part list, last blob cut", true, cut(spots)}, {"properties", false, uprops},
        {"properties, count too large", false, morecount(uprops)},
        {"properties, last value cut", false, cut(uprops)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = HandleCount();
        Handle inplace = handleof(c.stored);
        // This reader consumes the handle it is given, while the one below gets an address and a
        // length and makes a new handle. Each is therefore given its own view of the same bytes.
        const OSErr inplaceerr = c.spots ? unpackspot(inplace) : unpackprop(inplace);
        Handle made{};
        const OSErr madeerr = c.spots ? packdetail::readspotsfrom(c.stored.data(), Size(c.stored.size()), &made, 0)
                                      : packdetail::readpropsfrom(c.stored.data(), Size(c.stored.size()), &made);
        EXPECT_EQ(madeerr, inplaceerr);
        if (inplaceerr) {
            // On an error the new handle must stay null, so a caller has nothing to dispose of.
            EXPECT_FALSE(made);
            DisposeHandle(inplace);  // still bytes: it owns nothing
        } else {
            EXPECT_EQ(c.spots ? describespots(made) : describeprops(made),
                      c.spots ? describespots(inplace) : describeprops(inplace));
            // After reading, both handles must be down to the entries alone. A difference here
            // would mean that stored data or the count was left behind the entries in one of them.
            EXPECT_EQ(GetHandleSize(made), GetHandleSize(inplace));
            if (c.spots) {
                EXPECT_EQ(dumpspot(inplace), noErr);
                EXPECT_EQ(dumpspot(made), noErr);
            } else {
                dumprop(inplace);
                dumprop(made);
            }
        }
        EXPECT_EQ(HandleCount(), before);
    }
    // Short of memory at any point, a list made from the bytes fails with
    // nothing left behind, or comes out whole.
    for (bool isspots : {true, false}) {
        const bytes& stored = isspots ? spots : uprops;
        // Reading once without a limit gives the description that every successful attempt below
        // must match. The list is freed again before the baseline count is taken.
        Handle reference = handleof(stored);
        ASSERT_EQ(isspots ? unpackspot(reference) : unpackprop(reference), noErr);
        const std::string whole = isspots ? describespots(reference) : describeprops(reference);
        if (isspots) EXPECT_EQ(dumpspot(reference), noErr); else dumprop(reference);
        const std::size_t before = HandleCount();
        int failures = 0;
        // Goes from 0 to 3984 bytes of room in 250 steps, so that different allocations are the
        // one to fail.
        for (std::uint64_t room = 0; room < 4000; room += 16) {
            Handle made{};
            SetMemoryLimitForTesting(MemoryInUse() + room);
            const OSErr err = isspots ? packdetail::readspotsfrom(stored.data(), Size(stored.size()), &made, 0)
                                      : packdetail::readpropsfrom(stored.data(), Size(stored.size()), &made);
            SetMemoryLimitForTesting(0);
            if (err) {
                ++failures;
                EXPECT_FALSE(made) << "room " << room;
            } else {
                EXPECT_EQ(isspots ? describespots(made) : describeprops(made), whole) << "room " << room;
                if (isspots) EXPECT_EQ(dumpspot(made), noErr); else dumprop(made);
            }
            EXPECT_EQ(HandleCount(), before) << "room " << room;
        }
        // Asks for at least two failures, so that running out with no room at all is not the only
        // shortage tried.
        EXPECT_GT(failures, 1);
    }
}

TEST(UserProperties, StoredFormAndMalformedEntries) {
    std::size_t before = HandleCount();
    Handle list = props({{"a", "1"}, {"b", "22"}, {"c", ""}});
    HandleGuard out(NewHandle(0));
    Size offset = 0, capacity = 0;
    ASSERT_EQ(fastprop(out.get(), &offset, &capacity, list), noErr);
    // Length, 36 bytes of entries, six blobs, the count 3.
    UInt32 length = loadrec<UInt32>(deref(out.get()));
    // A blob is a 4-byte length and its data rounded up to an even size: "1" and "22" both take 4
    // + 2, and the empty value takes 4 + 0. The sum is 36 + 30 + 4 + 2 = 72, and the length word
    // does not count itself.
    EXPECT_EQ(length, UInt32(36 + 5 * (4 + 2) + (4 + 0) + 2));
    EXPECT_EQ(loadrec<UInt16>(deref(out.get()) + 4 + length - 2), 3u);

    // Real handles are never taken for malformed ones; null and stale ones are.
    upropentry stale{1, text("gone"), text("v")};
    DisposeHandle(stale.value);
    upropentry nullname{2, {}, text("v")};
    EXPECT_EQ(PtrAndHand(&stale, list, sizeof stale), noErr);
    EXPECT_EQ(PtrAndHand(&nullname, list, sizeof nullname), noErr);
    // Writing starts over at the front of the same handle. The capacity is kept, since it still
    // describes the room the first write left there.
    offset = 0;
    ASSERT_EQ(fastprop(out.get(), &offset, &capacity, list), noErr);
    // The writer removed the two bad entries from the live list itself, so the count falls from 5
    // to 3 and the list is not read-only to its writer.
    EXPECT_EQ(entrycount<upropentry>(list), 3);
    // The measure covers the entries and the exact text lengths: 36 + (1 + 1) + (1 + 2) + (1 + 0)
    // = 42. Length words, rounding and the count belong to the stored form and are left out.
    EXPECT_EQ(sizeprop(list), UInt32(36 + 1 + 1 + 1 + 2 + 1 + 0));

    HandleGuard copy(NewHandle(0));
    ASSERT_EQ(copyprop(list, copy.get()), noErr);
    EXPECT_EQ(entrycount<upropentry>(copy.get()), 3);
    EXPECT_NE(Handle(loadentry<upropentry>(copy.get(), 0).name), Handle(loadentry<upropentry>(list, 0).name));
    dumprop(copy.release());
    dumprop(list);
    // Freed by hand because the guard would otherwise hold its handle until after the count is
    // checked.
    out.reset();
    EXPECT_EQ(HandleCount(), before);
}

TEST(UserProperties, SizeRemovesEntriesWithoutNameOrValue) {
    Handle list = props({{"keep", "v"}});
    upropentry novalue{5, text("name"), {}};
    EXPECT_EQ(PtrAndHand(&novalue, list, sizeof novalue), noErr);
    // Measuring also tidies: the entry without a value is removed first, leaving one entry of 12
    // bytes, "keep" and "v", 17 in all.
    EXPECT_EQ(sizeprop(list), UInt32(12 + 4 + 1));
    EXPECT_EQ(entrycount<upropentry>(list), 1);
    dumprop(list);
    // Entries are 12 bytes, so 13 is not a whole number of them, and the list measures as 0.
    HandleGuard odd(NewHandle(13));
    EXPECT_EQ(sizeprop(odd.get()), 0u);
}

// Runs both kinds through the same steps: pack, swap to big-endian order and back, unpack, then
// duplicate. The two kinds have separate functions, chosen by the record's type code.
TEST(FieldObjects, BothKindsRoundTrip) {
    std::size_t before = HandleCount();
    for (bool legacy : {false, true}) {
        iotarec r{legacy ? FOUR_CHAR_CODE("iota") : FOUR_CHAR_CODE("Iota"), 101, FOUR_CHAR_CODE("PICT")};
        r.text = text("caption");
        r.extra = script("x");
        r.alts = alts({{302, longs({FOUR_CHAR_CODE("PNGf")})}});
        r.uprops = props({{"k", "v"}});
        Handle object = record(r);
        ASSERT_EQ(legacy ? packlegacyiota(object) : packiota(object), noErr);
        // Kept so that swapping there and back can be shown to restore every packed byte, the
        // nested lists included.
        bytes packed = bytesof(object);
        ASSERT_EQ((legacy ? endianswapackedlegacyiota : endianswapackediota)(deref(object), GetHandleSize(object), tobig),
                  noErr);
        ASSERT_EQ((legacy ? endianswapackedlegacyiota : endianswapackediota)(deref(object), GetHandleSize(object),
                                                                              tonative),
                  noErr);
        EXPECT_EQ(bytesof(object), packed);
        ASSERT_EQ(legacy ? unpacklegacyiota(object) : unpackiota(object), noErr);
        iotarec back = loadrec<iotarec>(deref(object));
        EXPECT_EQ(bytesof(back.text), bytes({'c', 'a', 'p', 't', 'i', 'o', 'n'}));
        // The older kind always stores its data: an empty one here.
        EXPECT_EQ(bool(back.data), legacy);
        EXPECT_EQ(bytesof(getaltdata(back.alts, 302)), longs({FOUR_CHAR_CODE("PNGf")}));

        // The duplicating call takes the address of a handle and puts the new handle in its place,
        // so copy starts out as the source and object goes on naming the original.
        Handle copy = object;
        ASSERT_EQ(legacy ? dupelegacyiota(&copy) : dupeiota(&copy), noErr);
        iotarec dup = loadrec<iotarec>(deref(copy));
        EXPECT_NE(Handle(dup.text), Handle(back.text));
        EXPECT_EQ(bytesof(dup.text), bytesof(back.text));
        // Disposing of a record's handle does not free the handles inside it, so the contents of
        // both records are freed here one by one, through the values loaded above.
        for (const iotarec& o : {back, dup}) {
            for (Handle h : {o.data, o.text, o.extra}) DisposeHandle(h);
            dumpalt(o.alts);
            dumprop(o.uprops);
        }
        DisposeHandle(object);
        DisposeHandle(copy);
    }
    EXPECT_EQ(HandleCount(), before);
}

TEST(PartLists, MemoryMeasures) {
    spot a = part(200, 1, 1);
    a.name = text("12345");
    a.select = 1;
    spot b = part(200, 1, 2);
    b.script = text("123");
    spot child = part(200, 1, 3);
    child.name = text("1234567");
    // The child itself is unselected, so its 98 + 7 bytes can enter the selected total only
    // through its selected group.
    child.select = 0;
    spot g = part(stylegroup, 0, 4);
    g.select = 1;
    g.contents = list({child});
    HandleGuard l(list({a, b, g}));
    // A part entry is 98 bytes. The entries of the whole list are counted whichever parts are
    // asked for; the selection decides only which attached data is added.
    const UInt32 listsize = 3 * 98;
    EXPECT_EQ(sizespot(l.get(), sizeall), listsize + 5 + 3 + 98 + 7);
    EXPECT_EQ(sizespot(l.get(), sizeselected), listsize + 5 + 98 + 7);  // a group's children always count
    EXPECT_EQ(sizespot(l.get(), sizeunselected), listsize + 3);
    // Measuring one part also starts from the whole list's 294 bytes and adds that part's own
    // data, here the 3-byte script. An index past the end or a null list gives 0.
    EXPECT_EQ(size1spot(l.get(), 1), listsize + 3);
    EXPECT_EQ(size1spot(l.get(), 3), 0u);
    EXPECT_EQ(size1spot(Handle{}, 0), 0u);
    HandleGuard none(list({b}));
    spot unselected = b;
    unselected.script = {};
    storeentry(none.get(), 0, unselected);
    EXPECT_EQ(sizespot(none.get(), sizeselected), 98u);
    Handle parts = l.release();
    (void)dumpspot(parts);
    DisposeHandle(b.script);
}

TEST(PartLists, DefaultsOfANewPart) {
    spot s{};
    s.style = 300;
    // Filled with a marker so that the check at the end can tell whether the defaults wrote over
    // these bytes.
    std::memset(s.classwords, 0x5A, 8);
    s.name = Handle(123);
    defaultspot(&s);
    // The casts copy the value out first, because the EXPECT macros bind references and a packed
    // record's fields may be unaligned.
    EXPECT_EQ(UInt16(s.select), 1);
    EXPECT_EQ(UInt32(s.flags), 0x08000007u);
    EXPECT_EQ(bytes(s.draw, s.draw + 12), bytes({0, 1, 0, 1, 0, 255, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(bytes(s.fillpat, s.fillpat + 8), bytes(8, 0x00));
    EXPECT_EQ(bytes(s.penpat, s.penpat + 8), bytes(8, 0xFF));
    EXPECT_EQ(SInt16(s.pen[0]), 1);
    EXPECT_EQ(SInt16(s.pen[1]), 1);
    EXPECT_FALSE(s.name);
    EXPECT_EQ(s.classwords[7], 0x5A);  // the creator's
}

TEST(Copying, DisposingACardFreesEverythingItOwns) {
    std::size_t before = HandleCount();
    EXPECT_EQ(dump(richrecord(kindcard)), noErr);
    EXPECT_EQ(dump(richrecord(kindmenu)), noErr);
    EXPECT_EQ(dump(richrecord(kindxres)), noErr);
    EXPECT_EQ(HandleCount(), before);
    // Neither a null handle nor one with all bits set is an error, so a caller may pass on either
    // one.
    EXPECT_EQ(dump(Handle{}), noErr);
    EXPECT_EQ(dump(Handle(0xFFFFFFFFu)), noErr);

    // Alternate data after an entry without data is freed too.
    Handle list = alts({{1, {1}}, {2, {2}}});
    Handle second = loadentry<altentry>(list, 1).data;
    altentry empty{3, {}};
    // Replacing zero bytes at offset 8 inserts the empty entry between the other two, giving types
    // 1, 3, 2. Disposal that stopped at the first null handle would leak the data of type 2.
    Munger(list, 8, nullptr, 0, &empty, 8);
    dumpalt(list);
    EXPECT_FALSE(IsValidHandle(second));
    EXPECT_EQ(HandleCount(), before);
}

TEST(Copying, ClonesShareNothingWithTheirSource) {
    std::size_t before = HandleCount();
    Handle card = richrecord(kindcard);
    Handle spots = loadrec<cardrec>(deref(card)).spots;
    HandleGuard destination(NewHandle(0));
    // Each call appends one clone to the destination, so the order of the source is kept and the
    // two descriptions can be compared as a whole.
    for (Size i = 0; i < entrycount<spot>(spots); ++i) ASSERT_EQ(clonespot(spots, i, destination.get()), noErr);
    EXPECT_EQ(describespots(destination.get()), describespots(spots));

    // Changing a child of a cloned group leaves the source's child as it was.
    spot group = loadentry<spot>(destination.get(), 2);
    ASSERT_EQ(UInt16(group.style), stylegroup);
    spot child = loadentry<spot>(group.contents, 0);
    // The handle is cut from 3 bytes to 1 in the clone. If the child's data were shared, the
    // source would report 1 as well.
    SetHandleSize(child.blob82, 1);
    EXPECT_EQ(GetHandleSize(loadentry<spot>(loadentry<spot>(spots, 2).contents, 0).blob82), 3);

    Handle dupe = spots;
    ASSERT_EQ(dupespot(&dupe), noErr);
    EXPECT_NE(dupe, spots);
    EXPECT_EQ(describespots(dupe), describespots(spots));
    (void)dumpspot(dupe);
    (void)dumpspot(destination.release());
    (void)dump(card);
    EXPECT_EQ(HandleCount(), before);
}

// The control word is dropped by a clone when it stands for a live control and kept when it is an
// ordinary stored word. The cases differ in style and flags, while the word itself is the same
// 0x4242.
TEST(Copying, RunTimeWordsAreNotCopied) {
    struct {
        UInt16 style, cls;
        UInt32 flags;
        bool controlkept;  // by clonespot
    } cases[] = {
        {206, 1, spotversion4, false},  // a popup drawn as a native control
        {205, 1, 0, false},             // buttons of style 203 and up
        {201, 1, 0, true},
    };
    for (auto c : cases) {
        spot s = part(c.style, c.cls, 1);
        s.flags |= c.flags;
        setspotcontrol(s, 0x4242);
        HandleGuard source(list({s}));
        HandleGuard destination(NewHandle(0));
        ASSERT_EQ(clonespot(source.get(), 0, destination.get()), noErr);
        EXPECT_EQ(spotcontrol(loadentry<spot>(destination.get(), 0)) != 0, c.controlkept) << UInt16(c.style);
    }
    // A list field's live record is dropped by a clone but copied by a list copy.
    spot listfield = part(302, 2, 1);
    listfield.textrec = 77;
    HandleGuard source(list({listfield}));
    HandleGuard destination(NewHandle(0));
    ASSERT_EQ(clonespot(source.get(), 0, destination.get()), noErr);
    EXPECT_EQ(UInt32(loadentry<spot>(destination.get(), 0).textrec), 0u);
    // The list copy replaces this variable with a new handle, while the guard still owns the
    // source.
    Handle copy = source.get();
    ASSERT_EQ(dupespot(&copy), noErr);
    EXPECT_EQ(UInt32(loadentry<spot>(copy, 0).textrec), 77u);
    // Disposing of the handle alone is enough here: the part has no data attached, and 77 is just
    // a number.
    DisposeHandle(copy);
    // The source has one part, so index 1 is already past its end.
    EXPECT_EQ(clonespot(source.get(), 1, destination.get()), paramErr);
}

TEST(Copying, MemoryShortageLeavesTheSourceAndLeaksNothing) {
    Handle card = richrecord(kindcard);
    Handle spots = loadrec<cardrec>(deref(card)).spots;
    std::string original = describespots(spots);
    std::size_t before = HandleCount();
    std::uint64_t used = MemoryInUse();
    int failures = 0;
    for (std::uint64_t room = 0; room < 4000; room += 97) {
        SetMemoryLimitForTesting(used + room);
        Handle copy = spots;
        OSErr err = dupespot(&copy);
        Handle altcopy = loadentry<spot>(spots, 0).alts;
        // Runs under the same limit after the first copy, so when that one succeeded, less room is
        // left for this one.
        OSErr alterr = dupealt(&altcopy);
        SetMemoryLimitForTesting(0);
        if (err) {
            ++failures;
            // A failed copy leaves the variable naming the source, so it must not be disposed of
            // here: that would free the card's own parts.
            EXPECT_EQ(copy, spots);
        } else {
            (void)dumpspot(copy);
        }
        if (!alterr) dumpalt(altcopy);
        EXPECT_EQ(HandleCount(), before);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(describespots(spots), original);
    (void)dump(card);
}

} // namespace
