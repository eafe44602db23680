/*
 * Checks array editing inside handles, the folder queue, random numbers, byte comparison,
 * settings, device lookup and stored-data decoding. The tests share one pattern: build a handle
 * from literal data, call the function, then compare the handle's whole contents, so a change
 * outside the intended place shows too. Several functions work through mainglobals instead of
 * arguments. Those tests swap in their own handle, make the call and put the old one back, or
 * empty the field at both ends, and that order keeps one test's state out of the next.
 */
#include "foundation/misc.h"

#include "platform/memory.h"
#include "platform/random.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "testtext.h"

#include "platform/screen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using testtext::make;
using testtext::MemoryLimit;
using testtext::text;

// Copies the values into a new handle as packed four-byte elements, so three values make 12 bytes.
// The handle belongs to the caller; the tests pass it straight to a HandleGuard.
Handle array(std::vector<SInt32> values) {
    Handle h;
    EXPECT_EQ(PtrToHand(values.data(), &h, Size(values.size() * 4)), noErr);
    return h;
}

// The element count comes from the handle's size, 16 bytes giving four values, so a wrong resize
// shows up as a wrong length. The result is a copy and stays valid when the handle changes.
std::vector<SInt32> values(Handle h) {
    const SInt32* p = derefas<SInt32>(h);
    return std::vector<SInt32>(p, p + GetHandleSize(h) / 4);
}

TEST(HandleArrays, AddOpensRoomAtTheIndex) {
    struct Case {
        SInt32 index;
        SInt32 indexafter;
        std::vector<SInt32> after;  // the new element written as 99
    };
    const Case cases[] = {
        {0, 0, {99, 10, 20, 30}},
        {1, 1, {10, 99, 20, 30}},
        {3, 3, {10, 20, 30, 99}},
        {50000, 3, {10, 20, 30, 99}},  // past the end: appended
    };
    for (const Case& c : cases) {
        HandleGuard h(array({10, 20, 30}));
        SInt32 index = c.index;
        // The index goes in by address because qadd writes back the place it really used: 50000
        // comes back as 3 for a three-element array. The caller must store through the returned
        // index, not the one it asked for.
        ASSERT_EQ(qadd(h.get(), &index, 4), 0);
        EXPECT_EQ(index, c.indexafter);
        derefas<SInt32>(h.get())[index] = 99;
        EXPECT_EQ(values(h.get()), c.after) << c.index;
    }

    HandleGuard h(array({10, 20, 30}));
    // A negative index opens no room, yet the answer is still 0 and the index stays -1. A result
    // of 0 alone therefore doesn't prove that there is a new element to fill.
    SInt32 index = -1;
    EXPECT_EQ(qadd(h.get(), &index, 4), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(values(h.get()), (std::vector<SInt32>{10, 20, 30}));

    // Memory refused: the array stays as it was.
    index = 0;
    {
        // The inner braces end this object's lifetime before the array is read back below.
        MemoryLimit limit(2);
        EXPECT_NE(qadd(h.get(), &index, 4), 0);
    }
    EXPECT_EQ(values(h.get()), (std::vector<SInt32>{10, 20, 30}));
}

TEST(HandleArrays, DeleteRemovesOnlyElementsThatExist) {
    const std::pair<SInt16, std::vector<SInt32>> cases[] = {
        {0, {20, 30}}, {2, {10, 20}}, {3, {10, 20, 30}}, {-1, {10, 20, 30}},
    };
    for (const auto& [index, after] : cases) {
        HandleGuard h(array({10, 20, 30}));
        // Indexes count from zero, so 2 removes the last of three elements. Index 3 is one past
        // the end and, like -1, must leave the array alone.
        qdelete(h.get(), index, 4);
        EXPECT_EQ(values(h.get()), after) << index;
    }
}

TEST(HandleArrays, RememberedFoldersCountUses) {
    // Starts from an empty queue, so that the entry count below depends only on the four calls
    // made here.
    DisposeHandle(mainglobals.dirqueue);
    mainglobals.dirqueue = Handle();
    addir(-1, 2);
    addir(-1, 77);
    addir(-1, 2);
    addir(-2, 2);
    // Four calls leave three entries. The second (-1, 2) raises the use count of entry 0 to 2,
    // while (-2, 2) gets its own entry: the folder number matches but the volume differs.
    ASSERT_EQ(GetHandleSize(mainglobals.dirqueue), Size(3 * sizeof(dirqueueentry)));
    const dirqueueentry* e = derefas<dirqueueentry>(mainglobals.dirqueue);
    EXPECT_EQ(UInt32(e[0].uses), 2u);
    EXPECT_EQ(UInt32(e[1].folder), 77u);
    EXPECT_EQ(UInt32(e[1].uses), 1u);
    EXPECT_EQ(e[2].volume, -2);
    DisposeHandle(mainglobals.dirqueue);
    // The disposed handle must not stay in the global, where later code would still find it.
    mainglobals.dirqueue = Handle();
}

TEST(Numbers, RandomRangeStaysInRangeAndReachesEveryValue) {
    // A fixed seed makes the run repeatable. With 2000 draws from six values, missing one of them
    // by chance is practically impossible.
    setrandomseed(12345);
    std::set<SInt32> seen;
    for (int i = 0; i < 2000; ++i) {
        SInt32 r = 0;
        randomrange(6, &r);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen.insert(r);
        // A range of one leaves a single possible answer, 1, which also shows that the numbers
        // start at 1 and not 0.
        randomrange(1, &r);
        ASSERT_EQ(r, 1);
    }
    EXPECT_EQ(seen.size(), 6u);

    // The same seed draws the same numbers.
    setrandomseed(99);
    std::vector<SInt16> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random());
    setrandomseed(99);
    for (SInt16 v : first) EXPECT_EQ(Random(), v);
    // A seed of zero is not kept: it reads back as 1.
    setrandomseed(0);
    EXPECT_EQ(randomseed(), 1);
}

TEST(Numbers, DiffData) {
    const char a[] = "abcdef", b[] = "abcxef";
    // True means that the data differ. The strings part at offset 3, so a length of 3 sees "abc"
    // on both sides and a length of 4 takes in d against x. Zero and negative lengths compare
    // nothing and report no difference.
    EXPECT_FALSE(diffdata(a, b, 3));
    EXPECT_TRUE(diffdata(a, b, 4));
    EXPECT_FALSE(diffdata(a, b, 0));
    EXPECT_FALSE(diffdata(a, b, -5));
}

TEST(Settings, LowResetTakesTheFontFromTheSettingsRecord) {
    statrec settings{};
    settings.word[statButtonFont] = 3;
    HandleGuard stat;
    ASSERT_EQ(PtrToHand(&settings, stat.out(), sizeof settings), noErr);
    // The record handle is borrowed from a local guard, so the global must point back to the old
    // handle before this test returns.
    const Handle saved = mainglobals.stat;
    mainglobals.stat = stat.get();
    // These starting values all differ from the expected ones, so a field that lowreset skipped
    // would be noticed.
    mainglobals.penpat = 1;
    mainglobals.textalign = 5;
    mainglobals.polysides = 9;
    lowreset();
    mainglobals.stat = saved;
    EXPECT_EQ(mainglobals.penpat, 11);
    EXPECT_EQ(mainglobals.fillback, 255);
    EXPECT_EQ(mainglobals.textalign, -2);
    EXPECT_EQ(mainglobals.textheight, -1);
    EXPECT_EQ(mainglobals.polysides, 4);
    EXPECT_EQ(mainglobals.textfont, 3);

    setdirtyflag(1);
    EXPECT_EQ(getdirtyflag(), 1);
    setdirtyflag(0);
}

TEST(Settings, ResultFromAPlatformString) {
    HandleGuard result(make("old"));
    const Handle saved = mainglobals.result;
    mainglobals.result = result.get();
    CFStringRef s = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
    EXPECT_EQ(cfSetResult(s), 0);
    CFRelease(s);
    mainglobals.result = saved;
    // The text is read through the guard's own handle, after the global has been restored. It
    // passes only if cfSetResult replaced "old" inside the existing handle. The two UTF-8 bytes C3
    // A9 become the single Mac Roman byte 8E.
    EXPECT_EQ(text(result.get()), "caf\x8E");
}

TEST(Devices, IndexBeyondTheListGivesNull) {
    // A made-up value that is only compared, not followed. It tells the two failures apart: index
    // 0 leaves the output untouched, while an index past the end sets it to null.
    GDHandle device = GDHandle(0x12345);
    EXPECT_FALSE(indextodevice(0, &device));
    EXPECT_EQ(device, GDHandle(0x12345));  // left alone
    EXPECT_TRUE(indextodevice(1, &device));  // the main screen
    EXPECT_TRUE(device == GetDeviceList());
    // Expects a device list with one entry, so 2 is the first index beyond it.
    EXPECT_FALSE(indextodevice(2, &device));
    EXPECT_FALSE(device);
    EXPECT_EQ(doscript("beep"), 1);
}

TEST(StoredData, FlattenedEffects) {
    struct Case {
        std::string bytes;
        SInt16 answer;
        UInt32 type;
        UInt16 value;
        std::string parameters;  // "" means a null handle
    };
    // Layout of the stored form: four type bytes, a two-byte value with the high byte first (01 02
    // gives 0x0102), a four-byte parameter count, then the parameters. The explicit lengths in the
    // table are needed because a string built from a plain literal would stop at the first zero
    // byte.
    const std::string header = std::string("dslv\x01\x02", 6);
    const Case cases[] = {
        {header + std::string("\0\0\0\0", 4), 0, FOUR_CHAR_CODE("dslv"), 0x0102, ""},
        {header + std::string("\0\0\0\3xyz", 7), 0, FOUR_CHAR_CODE("dslv"), 0x0102, "xyz"},
        {header + std::string("\0\0\0\4xyz", 7), 105, 0, 0, ""},   // count beyond the bytes
        {header + std::string("\xFF\xFF\xFF\xFF", 4), 105, 0, 0, ""},
        {"short", 105, 0, 0, ""},
    };
    for (const Case& c : cases) {
        HandleGuard h(make(c.bytes));
        UInt32 type = 0, length = 0;
        UInt16 value = 0;
        Handle parameters;
        EXPECT_EQ(unFlattenEffectInfo(h.get(), &type, &value, &length, &parameters), c.answer);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(length, c.parameters.size());
        if (c.parameters.empty()) {
            EXPECT_FALSE(parameters);
        } else {
            EXPECT_EQ(text(parameters), c.parameters);
            // The parameters arrive in a handle of their own, which the caller must dispose. A
            // count of zero gives a null handle instead of an empty one.
            DisposeHandle(parameters);
        }
    }
    UInt32 type = 7;
    // A null input counts as success and writes nothing: type keeps its 7, and the null output
    // pointers are accepted.
    EXPECT_EQ(unFlattenEffectInfo(Handle(), &type, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(type, 7u);
}

TEST(StoredData, SecuredScriptMark) {
    const std::string mark(reinterpret_cast<const char*>(securedscriptmark), 7);
    const std::pair<std::string, SInt16> cases[] = {
        {"on mouseUp\rend mouseUp", plainscript},
        {"short", plainscript},
        {mark + "2scrambled", securedformone},
        {mark + "3", securedformtwo},
        {mark + "9scrambled", securedunknown},
        {mark, plainscript},  // seven bytes: too short for a mark
    };
    // The byte after the seven-byte mark selects the form: '2' and '3' are known, and another one
    // such as '9' is reported as unknown instead of plain.
    for (const auto& [script, form] : cases) {
        HandleGuard h(make(script));
        EXPECT_EQ(securescript(h.get()), form) << script;
    }
    EXPECT_EQ(securescript(Handle()), plainscript);
}

TEST(StoredData, EncodingConversion) {
    struct Case {
        std::string in;
        CFStringEncoding from, to;
        OSStatus answer;
        std::string out;
    };
    const Case cases[] = {
        {"a\r\nb\nc\r", kCFStringEncodingUTF8, kCFStringEncodingMacRoman, 0, "a\rb\rc\r"},
        {"\n\r\n\n", kCFStringEncodingMacRoman, kCFStringEncodingMacRoman, 0, "\r\r\r"},
        {"caf\xC3\xA9 \xC5\x82", kCFStringEncodingUTF8, kCFStringEncodingMacRoman, 0, "caf\x8E ?"},
        {"caf\x8E", kCFStringEncodingMacRoman, kCFStringEncodingUTF8, 0, "caf\xC3\xA9"},
        {"bad \xC3", kCFStringEncodingUTF8, kCFStringEncodingMacRoman, -41, "bad \xC3"},
        {"", kCFStringEncodingUTF8, kCFStringEncodingMacRoman, 0, ""},
    };
    // CR LF, LF and CR each become one CR, even when both encodings are the same: "\n\r\n\n" holds
    // three line ends and gives three CRs. A character absent from the target turns into '?', but
    // malformed input answers -41 and leaves the handle unchanged.
    for (const Case& c : cases) {
        HandleGuard h(make(c.in));
        EXPECT_EQ(cfconvertextencoding(h.get(), c.from, c.to), c.answer) << c.in;
        EXPECT_EQ(text(h.get()), c.out) << c.in;
    }
}

} // namespace
