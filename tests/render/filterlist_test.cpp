// Filter lists: building, replacing and removing records, lookups by number
// and name, the names text, byte order, and lists whose stored lengths lie.
#include "render/filterlist.h"

#include "foundation/errors.h"
#include "platform/memory.h"
#include "storage/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one flattened, enabled record with zeroed parameter data. The record holds the data's
// bytes itself, so the data handle goes at once; the caller disposes of the record. Its size is 15
// bytes plus name and data: length word 4, type 4, enable flag 2, name length 1, data length 4. A
// name may have at most 255 bytes, since the length must fit n[0] and the copy must fit n.
Handle record(const std::string& name, UInt32 datalength = 4, OSType type = FOUR_CHAR_CODE("blur")) {
    Str255 n;
    n[0] = UInt8(name.size());
    std::memcpy(n + 1, name.data(), name.size());
    Handle data = NewHandleClear(Size(datalength));
    Handle r = flattenFilterInfo(type, 1, n, data);
    DisposeHandle(data);
    return r;
}

// Returns the names form without the key. The string is cut by the handle's size, not at a zero
// byte; for a sound list the names are joined by commas and end in a return.
std::string names(Handle list) {
    Handle text = NewHandle(0);
    getfilterstring(text, false, "filters", list);
    Size size = 0;
    const UInt8* p = derefreadsize(text, &size);
    std::string s(reinterpret_cast<const char*>(p), size_t(size));
    DisposeHandle(text);
    return s;
}

// A list of the named records.
Handle listof(std::initializer_list<const char*> ns) {
    // Starts as no handle at all; addfilter takes the list's address and makes the list on the
    // first add.
    Handle list{};
    for (const char* n : ns) {
        Handle r = record(n);
        // EXPECT, because a googletest ASSERT cannot stand in a function that returns a value. The
        // list keeps its own bytes of the record, so r can go after the add.
        EXPECT_EQ(addfilter(&list, r), 0);
        DisposeHandle(r);
    }
    return list;
}

// Turns a C string of at most 255 bytes into a counted one. The buffer is static, so the result
// holds only until the next call: two results can't be used in one expression.
Str255* pname(const char* s) {
    static Str255 buffer;
    buffer[0] = UInt8(std::strlen(s));
    std::memcpy(buffer + 1, s, buffer[0]);
    return &buffer;
}

TEST(FilterList, AddReplaceAndRemoveKeepTheOrder) {
    Handle list = listof({"A", "B", "C"});
    EXPECT_EQ(countfilters(list), 3);
    EXPECT_EQ(names(list), "A,B,C\r");
    Handle x = record("Xylophone", 9);
    EXPECT_EQ(setfilterbyidx(&list, x, 0), 0);
    EXPECT_EQ(names(list), "Xylophone,B,C\r");
    EXPECT_EQ(setfilterbyidx(&list, x, 2), 0);
    EXPECT_EQ(names(list), "Xylophone,B,Xylophone\r");
    EXPECT_EQ(setfilterbyidx(&list, x, 7), 0);  // past the end: appended
    EXPECT_EQ(names(list), "Xylophone,B,Xylophone,Xylophone\r");
    DisposeHandle(x);
    // Indexes count from 0, so this takes out "B"; index 9 below lies past the end and changes
    // nothing, yet also returns 0.
    EXPECT_EQ(killfilterbyidx(list, 1), 0);
    EXPECT_EQ(killfilterbyidx(list, 9), 0);
    EXPECT_EQ(names(list), "Xylophone,Xylophone,Xylophone\r");
    // The first record follows the 2-byte count. Each record here is 15 + 9 + 9 = 33 bytes, so
    // record 1 starts at 35. Index 3, one past the last, gives the end of the list (101), while
    // anything further gives 0.
    EXPECT_EQ(getfilteroffsetbyidx(list, 0), 2);
    EXPECT_EQ(getfilteroffsetbyidx(list, 1), 2 + 15 + 9 + 9);
    EXPECT_EQ(getfilteroffsetbyidx(list, 3), Size(GetHandleSize(list)));
    EXPECT_EQ(getfilteroffsetbyidx(list, 4), 0);
    DisposeHandle(list);
}

TEST(FilterList, TheHundredAndTwentyNinthIsRefused) {
    Handle list{};
    Handle r = record("F");
    for (int i = 0; i < 128; ++i) ASSERT_EQ(addfilter(&list, r), 0);
    EXPECT_EQ(addfilter(&list, r), errtoomanyfilters);
    // Index 128 is one past the last record, so this would append and meets the same limit as
    // addfilter. Removing one record makes room for exactly one more.
    EXPECT_EQ(setfilterbyidx(&list, r, 128), errtoomanyfilters);
    EXPECT_EQ(killfilterbyidx(list, 0), 0);
    EXPECT_EQ(addfilter(&list, r), 0);
    EXPECT_EQ(countfilters(list), 128);
    DisposeHandle(r);
    DisposeHandle(list);
}

TEST(FilterList, LookupsByNumberAndName) {
    Handle list = listof({"Blur", "Sharpen"});
    UInt16 index = 0;
    // Names match whatever their case. The return value says whether one was found; a miss also
    // sets the index to 65535, so 0 can't be mistaken for a hit.
    EXPECT_EQ(filternametoidx(list, *pname("sharpen"), &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(filternametoidx(list, *pname("emboss"), &index), 0);
    EXPECT_EQ(index, 65535);
    Str255 name;
    EXPECT_EQ(filteridxtoname(list, 0, name), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Blur");
    EXPECT_EQ(filteridxtoname(list, 2, name), 0);
    EXPECT_EQ(name[0], 0);
    SInt16 flag = 0;
    // Switches off "Sharpen" only; "Blur" must still read as enabled when its record is
    // unflattened below.
    EXPECT_EQ(enablefilterbyidx(list, 1, 0), 1);
    EXPECT_EQ(getfilterenablebyidx(list, 1, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(getfilterenablebyidx(list, -1, &flag), 0);
    // The caller owns both the record found here and the data handle that unflattening fills in,
    // and disposes of each.
    Handle found = getfilterbyname(list, *pname("BLUR"));
    OSType type = 0;
    UInt8 enabled = 0;
    UInt32 length = 0;
    Handle data;
    EXPECT_EQ(unFlattenFilterInfo(found, &type, nullptr, &enabled, name, &length, &data), 1);
    EXPECT_EQ(type, FOUR_CHAR_CODE("blur"));
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(length, 4u);
    DisposeHandle(data);
    DisposeHandle(found);
    EXPECT_FALSE(getfilterbyidx(list, 2));
    // The key form, and nothing at all without filters.
    Handle text = NewHandle(0);
    getfilterstring(text, true, "filters", list);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(text)), size_t(GetHandleSize(text))),
              "filters=Blur,Sharpen\r");
    // Emptied first, so that a size of 0 afterwards shows that a missing list writes nothing, not
    // even the key.
    SetHandleSize(text, 0);
    getfilterstring(text, true, "filters", Handle{});
    EXPECT_EQ(GetHandleSize(text), 0);
    DisposeHandle(text);
    DisposeHandle(list);
}

TEST(FilterList, RecordsThatDoNotReadAreRefused) {
    Handle good = record("A");
    // Without parameter data.
    Handle empty = record("A", 0);
    EXPECT_EQ(unFlattenFilterInfo(empty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // A length word that differs from the handle.
    Handle longer = good;
    // HandToHand puts a new copy in longer; without it, growing the handle would change good as
    // well, which the last check still needs with a true length.
    ASSERT_EQ(HandToHand(&longer), noErr);
    SetHandleSize(longer, GetHandleSize(longer) + 1);
    EXPECT_EQ(unFlattenFilterInfo(longer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // A data length past the record.
    UInt32 big = 1000;
    // With the one-byte name "A" the data length sits at 4 + 4 + 2 + 1 + 1 = 12. The record's
    // length word stays right, so only the data length can cause the refusal.
    std::memcpy(deref(good) + 12, &big, 4);
    EXPECT_EQ(unFlattenFilterInfo(good, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    for (Handle h : {good, empty, longer}) DisposeHandle(h);
}

TEST(FilterList, DamagedListsEndTheWalk) {
    // Record 1's length is too small, then one past the list, then a count
    // above 128: lookups stop at the damage and never read past the list.
    const struct {
        const char* what;
        // Spoils the list in place. The offset of record 1 is looked up while the list is still
        // sound, before the bytes are overwritten.
        void (*damage)(Handle list);
        const char* names;
    } cases[] = {
        {"short length", [](Handle l) { UInt32 n = 3; std::memcpy(deref(l) + getfilteroffsetbyidx(l, 1), &n, 4); },
         "A\r"},
        {"length past the end",
         [](Handle l) { UInt32 n = 5000; std::memcpy(deref(l) + getfilteroffsetbyidx(l, 1), &n, 4); }, "A\r"},
        {"name past its record",
         [](Handle l) { deref(l)[getfilteroffsetbyidx(l, 1) + 10] = 200; }, "A\r"},
        {"count above 128", [](Handle l) { UInt16 n = 129; std::memcpy(deref(l), &n, 2); }, ""},
        {"count above the records", [](Handle l) { UInt16 n = 9; std::memcpy(deref(l), &n, 2); }, "A,B,C\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, since the damage before it stays in the bytes.
        Handle list = listof({"A", "B", "C"});
        c.damage(list);
        EXPECT_EQ(names(list), c.names);
        UInt16 index = 0;
        // "C" must be found exactly when the expected names hold it: only a count that is too high
        // leaves all three records readable.
        EXPECT_EQ(filternametoidx(list, *pname("C"), &index), std::string(c.names).find('C') != std::string::npos);
        Str255 name;
        // With the count set to 9, indexes 5 and 4 are below the count but past the three records,
        // so the walk has to stop at the list's end and not trust the count.
        EXPECT_EQ(filteridxtoname(list, 5, name), 0);
        EXPECT_EQ(killfilterbyidx(list, 4), 0);
        DisposeHandle(list);
    }
}

TEST(FilterList, ByteOrderOfStoredLists) {
    Handle list = listof({"Blur", "Sharpen"});
    const std::vector<UInt8> before(derefread(list), derefread(list) + GetHandleSize(list));
    // A last argument of 1 turns native order into big-endian, 0 turns it back. The length of
    // "Blur" is 15 + 4 + 4 = 23, and its type then reads as plain letters.
    endianswapictrans(deref(list), GetHandleSize(list), 1);
    const UInt8* p = derefread(list);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(std::vector<UInt8>(p + 2, p + 10), (std::vector<UInt8>{0, 0, 0, 23, 'b', 'l', 'u', 'r'}));
    endianswapictrans(deref(list), GetHandleSize(list), 0);
    EXPECT_EQ(std::vector<UInt8>(derefread(list), derefread(list) + GetHandleSize(list)), before);
    DisposeHandle(list);
}

TEST(FilterList, AFailedReplaceKeepsTheList) {
    Handle list = listof({"A", "B", "C"});
    Handle big = record("Big", 1 << 20);
    // The big record is built before the limit is set. Only 512 KiB more may be used, too little
    // for a list that has to take in 1 MiB of data.
    SetMemoryLimitForTesting(MemoryInUse() + (1 << 19));
    EXPECT_EQ(setfilterbyidx(&list, big, 1), errnomemory);
    // Lifts the limit before names allocates its text, and for the tests that follow. The check
    // above is an EXPECT, so this line runs even when it fails.
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(names(list), "A,B,C\r");
    DisposeHandle(big);
    DisposeHandle(list);
}

} // namespace
