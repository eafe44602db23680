/*
 * Pins down the answers of an emulated Mac system layer running on a Linux host: capability
 * queries, stack and address-space budgets, console and log text, key state, preference handles
 * and loadable bundles. Several calculations are tested as functions of plain numbers or text, so
 * that fixed tables can cover extremes the host would not show, and the live call is then checked
 * loosely. State shared by the process, such as the stack limit, the clock mode and the
 * environment, is set by the tests that need it. The two fixtures give each test its own folder
 * for files.
 */
#include "foundation/system.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/cfprefs.h"
#include "platform/gestalt.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "tests/support/configfolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

namespace {

TEST(System, CapabilitiesOfTheEmulatedSystem) {
    for (int pass = 0; pass < 2; ++pass) {  // asked twice: the same answers
        EXPECT_TRUE(RunningOnCarbonXdothree());
        EXPECT_TRUE(RunningOnCarbonXdotfour());
        EXPECT_TRUE(RunningOnCarbonXdotfive());
        EXPECT_TRUE(RunningOnCarbonXdotsix());
        EXPECT_TRUE(hasControlMgr());
        EXPECT_TRUE(CanUseATSUI());
        EXPECT_FALSE(IsAltiVecAvailable());
        EXPECT_FALSE(RunningInRosetta());
    }
    EXPECT_EQ(is_pid_native(0), 1);

    // The preset 12345 tells a written answer from an untouched one: a known selector overwrites
    // it with 0x1060, an unknown one must leave it as it was.
    SInt32 response = 12345;
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("sysv"), &response), noErr);
    EXPECT_EQ(response, 0x1060);
    response = 12345;
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("ppcf"), &response), gestaltUndefSelectorErr);
    EXPECT_EQ(response, 12345);
}

// One bit of an answer, asked alone, is that bit of the whole answer, for
// every selector and bit; a selector not known has none.
TEST(System, GestaltBitsAreTheBitsOfTheAnswers) {
    // Four characters and the closing NUL make the 5. The list mixes known selectors with ones
    // that have no answer, such as "ppcf".
    static const char names[][5] = {"sysv", "cntl", "drag", "uisv", "sys1", "sys2", "sys3",
                                    "qtim", "cbon", "addr", "snd ", "ppcf", "hdwr"};
    for (const auto& name : names) {
        const OSType selector = FOUR_CHAR_CODE(name);
        SInt32 whole = 0;
        const bool known = Gestalt(selector, &whole) == noErr;
        // The cast to unsigned keeps the shift of bit 31 free of sign extension. For "sysv",
        // 0x1060 has bits 5, 6 and 12 set, so those three must answer true and the other 29 false.
        for (int bit = 0; bit < 32; ++bit)
            EXPECT_EQ(gestaltbit(selector, bit), known && ((UInt32(whole) >> bit) & 1)) << name << " bit " << bit;
        // The valid bits are 0 to 31; the neighbours on both sides must answer false instead of
        // shifting by an invalid amount.
        EXPECT_FALSE(gestaltbit(selector, 32)) << name;
        EXPECT_FALSE(gestaltbit(selector, -1)) << name;
    }
}

// The budget is the limit less a reserve of 65536 bytes, as long as at least 262144 bytes remain:
// 327680 - 65536 is exactly 262144. One byte less switches to half the limit, 327679 / 2 = 163839.
// Huge limits are capped at 0x7FFFFFFF before the reserve is taken off, so the result fits 32
// bits.
TEST(System, StackBudgetFromTheLimit) {
    const std::pair<UInt64, UInt32> cases[] = {
        {8u << 20, (8u << 20) - 65536},
        {327680, 262144},                         // the least stack that holds 256 KB
        {327679, 163839},                         // below it, half the stack that is there
        {100000, 50000},
        {RLIM_INFINITY, (8u << 20) - 65536},      // no limit: 8 MB
        {UInt64(16) << 30, 0x7FFFFFFF - 65536},   // never wraps
        {0, 0},
    };
    for (auto [limit, budget] : cases) EXPECT_EQ(stackbudget(limit), budget) << limit;
}

// Recurses with sizeable frames until the guard says stop. The reads after
// the call keep each frame alive (no tail call).
__attribute__((noinline)) int descend(int depth, SInt64* leastleft) {
    volatile char frame[1024];
    frame[0] = char(depth);
    // Stops while 32768 bytes should still be left and reports what myStackSpace sees at that
    // depth, so that the caller can check how exact the guard was.
    if (nostack(32768)) {
        *leastleft = myStackSpace();
        return depth;
    }
    int deepest = descend(depth + 1, leastleft);
    return deepest + frame[0] - frame[0];
}

TEST(System, StackGuardStopsDeepRecursion) {
    // The limit is a global that later tests also use, so it is saved here and put back at the
    // end.
    const UInt32 saved = mainglobals.stacklimit;
    mainglobals.stacklimit = 0;
    EXPECT_GT(myStackSpace(), 0);  // the budget is taken on first use
    EXPECT_EQ(UInt32(mainglobals.stacklimit), stackbudget());  // packed field: compare a copy

    // A small fixed budget of 524288 bytes makes the recursion short and its depth independent of
    // the host's limit.
    mainglobals.stacklimit = 512 * 1024;
    EXPECT_EQ(nostack(0), 0);
    // A request one byte larger than the whole budget must be refused however little stack is in
    // use.
    EXPECT_EQ(nostack(SInt64(mainglobals.stacklimit) + 1), 1);

    SInt64 leastleft = -1;
    int depth = descend(0, &leastleft);
    // The guard leaves 524288 - 32768 = 491520 bytes, at most 480 frames of 1 KB. The bound of 100
    // leaves room for larger frames and for stack already used by the test runner.
    EXPECT_GT(depth, 100);          // a 512 KB budget holds many 1 KB frames
    EXPECT_LT(leastleft, 32768);    // it stopped at the guard...
    EXPECT_GT(leastleft, -65536);   // ...not far past it
    mainglobals.stacklimit = saved;
}

// Free space is space less size, held between 0 and 0x7FFFFFFF. 4 GB less 3 GB gives 1 GB; 1 GB
// less 2 GB gives 0 instead of wrapping; a full 4 GB does not fit and is capped.
TEST(System, FreeAddressSpace) {
    const struct {
        UInt64 space, size;
        UInt32 free;
    } cases[] = {
        {UInt64(4) << 30, UInt64(3) << 30, 1u << 30},
        {UInt64(1) << 30, UInt64(2) << 30, 0},
        {UInt64(1) << 47, UInt64(20) << 40, 0x7FFFFFFF},  // sanitizer-sized maps do not wrap
        {UInt64(4) << 30, 0, 0x7FFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(freevmem(c.space, c.size), c.free);
    EXPECT_GT(FreeVMem(), 0u);
}

TEST(System, MemoryMapGaps) {
    // The text follows the layout of the Linux process map: start and end in hexadecimal, then
    // fields that the checks below do not look at. The garbage line must be skipped without losing
    // the lines after it.
    const char* maps =
        "00400000-00452000 r-xp 00000000 08:02 173521 /usr/bin/prog\n"
        "00651000-00652000 rw-p 00051000 08:02 173521 /usr/bin/prog\n"
        "garbage line\n"
        "7f0000000000-7f0000100000 rw-p 00000000 00:00 0\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 [stack]\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]";
    std::vector<MappedRegion> regions = parsememorymap(maps);
    ASSERT_EQ(regions.size(), 4u);  // the vsyscall page is outside the user space
    EXPECT_EQ(regions[0].start, 0x400000u);
    EXPECT_EQ(regions[3].end, 0x7ffd00021000u);
    // The widest hole lies between the end of the second region, 0x652000, and the start of the
    // third. The hole below the stack region is about 1 TB, against about 127 TB here. An empty
    // list answers 0, not the whole space.
    EXPECT_EQ(largestgap(regions), 0x7f0000000000u - 0x652000u);
    EXPECT_EQ(largestgap({}), 0u);

    EXPECT_GT(MaxVBlock(), 0u);
    // The address of a local is certain to be mapped, so the call must find a region. It replaces
    // the address with the region's start, hence the check that start and size enclose the local.
    int local = 0;
    UInt64 address = reinterpret_cast<UInt64>(&local);
    UInt64 size = 99;
    ASSERT_EQ(VMAddressBlock(0, &address, &size), 0);
    EXPECT_LE(address, reinterpret_cast<UInt64>(&local));
    EXPECT_GT(address + size, reinterpret_cast<UInt64>(&local));
    // The first address past the 47-bit user space belongs to no region: the answer is 1, and the
    // size left by the previous call must be cleared.
    address = UInt64(1) << 47;
    EXPECT_EQ(VMAddressBlock(0, &address, &size), 1);
    EXPECT_EQ(size, 0u);
}

TEST(System, ConsoleLines) {
    // The time stamp is in local time, so the zone is fixed first; tzset makes the C library take
    // up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // 97445 seconds are one day (86400) and 11045 seconds, which is 3 h 4 min 5 s, so the stamp
    // reads 2 January. The day is padded to two columns, which keeps the prefix at 16 characters.
    EXPECT_EQ(consoleline("hello", 97445), "Jan  2 03:04:05 hello\n");
    EXPECT_EQ(consoleline(nullptr, 97445), "Jan  2 03:04:05 \n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteToConsole("100% %s %d"), 0);
    std::string written = testing::internal::GetCapturedStderr();
    // Skips the 16 characters of the stamp, whose value depends on the current time. The percent
    // signs must come out as they went in: the message is text, not a format.
    EXPECT_EQ(written.substr(16), "100% %s %d\n");
}

// Tab, newline, return and escape get short forms; other control bytes and those from 0x7F up
// become three octal digits, as 0x80 gives \200. A backslash is not doubled, so the output cannot
// be turned back into the original without doubt.
TEST(System, LogStringEscapes) {
    const std::pair<std::string, const char*> cases[] = {
        {"\tA\x80", "\\tA\\200"},
        {"\n\r\x1B", "\\n\\r\\e"},
        {"\xE9\x7F\x01", "\\351\\177\\001"},
        {std::string("a\0b", 3), "a\\000b"},
        {"plain text \\ ok", "plain text \\ ok"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        unsigned char pstring[256];
        pstring[0] = UInt8(text.size());
        std::copy(text.begin(), text.end(), pstring + 1);
        EXPECT_STREQ(LogString(pstring), escaped);
    }
    // The worst case for the output buffer: 255 bytes that each become four characters, 1020 in
    // all, besides the closing NUL.
    unsigned char longest[256];
    longest[0] = 255;
    std::fill(longest + 1, longest + 256, 0xFF);
    EXPECT_EQ(std::string(LogString(longest)).size(), 255u * 4);
}

// Key state and clock are simulated, so the test sets both itself. A key code such as 200, past
// the 128 keys of a key map, must read as not pressed.
TEST(System, KeysCharactersAndWaiting) {
    velevents::reset();
    velevents::setkey(kKeyOption, true);
    EXPECT_EQ(isPressed(kKeyOption), 1);
    EXPECT_EQ(isPressed(kKeyCommand), 0);
    EXPECT_EQ(isPressed(200), 0);
    velevents::reset();

    // Underscore and accented Mac Roman letters such as 0x8E count as word characters; digits do
    // not.
    const std::pair<UInt8, bool> chars[] = {{'a', true}, {'Z', true}, {'_', true}, {0x8E, true},
                                            {'1', false}, {' ', false}, {'.', false}, {0, false}};
    for (auto [c, word] : chars) EXPECT_EQ(bool(isalphachar(c)), word) << int(c);

    // With the manual clock the waits advance the tick count instead of real time passing: 500 +
    // 20 + 10 = 530.
    velclock::setmode(velclock::Mode::manual);
    velclock::set(500);
    delay(20);
    DebugBeep(10);
    EXPECT_EQ(TickCount(), 530u);
}

} // namespace

namespace {

// Preference handles, each test in its own configuration folder.
class PreferenceHandles : public ::testing::Test {
protected:
    void SetUp() override { key = CFStringCreateWithCString(nullptr, "saved bytes", kCFStringEncodingUTF8); }
    void TearDown() override { CFRelease(key); }

    testsupport::ConfigFolder config;
    CFStringRef key = nullptr;
    CFStringRef app = kCFPreferencesCurrentApplication;
};

TEST_F(PreferenceHandles, BytesSurviveAWriteAndARead) {
    // The length is given because the first byte is a NUL, which would end a C string at once.
    const std::string bytes("\x00\x01zz\xFF", 5);
    Handle h;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    EXPECT_TRUE(CFPreferencesSetAppHandleValue(key, h, app));
    // The source handle is gone before the value is read back, so the result cannot come from it.
    DisposeHandle(h);

    prefs::resetfortesting();  // read back from the file
    HandleGuard back(CFPreferencesGetAppHandleValue(key, app));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(deref(back.get())), GetHandleSize(back.get())), bytes);

    EXPECT_FALSE(CFPreferencesSetAppHandleValue(key, Handle{}, app));
}

TEST_F(PreferenceHandles, AValueOfAnotherKindIsRemoved) {
    EXPECT_FALSE(CFPreferencesGetAppHandleValue(key, app));  // nothing there

    // Stores a string under the key that the fixture's CFString names. Asking for it as a handle
    // must fail and also remove it, which the direct look into the store confirms.
    prefs::set(kVelmoraPreferencesDomain, "saved bytes", prefs::Value{prefs::Value::string, 0, 0, "text"});
    EXPECT_FALSE(CFPreferencesGetAppHandleValue(key, app));
    EXPECT_FALSE(prefs::get(kVelmoraPreferencesDomain, "saved bytes").has_value());
}

} // namespace

namespace {

// A plug-in folder holding a copy of the system's maths library under a
// bundle's file name, and one file that is no shared object.
class PrivateBundles : public ::testing::Test {
protected:
    // Finds the library's real path by asking which file holds the address of cos, since its
    // folder differs between systems. The copy comes before dlclose because dli_fname belongs to
    // the loaded library. dladdr reports failure as 0.
    void SetUp() override {
        void* math = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(math, nullptr);
        Dl_info info{};
        ASSERT_NE(dladdr(dlsym(math, "cos"), &info), 0);
        std::filesystem::copy_file(info.dli_fname, dir / "maths.so");
        dlclose(math);
        testsupport::writefile(dir / "broken.so", {'n', 'o', 't', ' ', 'c', 'o', 'd', 'e'});
        setenv("VELMORA_PLUGIN_DIR", dir.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("VELMORA_PLUGIN_DIR"); }

    // The caller owns the new string and must release it.
    static CFStringRef str(const char* s) { return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8); }

    testsupport::TempDir dir;
};

// The name "maths.bundle" must lead to maths.so in the plug-in folder. Calling cos through the
// pointer shows that real code was bound, and an unknown function name answers null.
TEST_F(PrivateBundles, LoadsByFileNameAndBindsFunctions) {
    CFStringRef name = str("maths.bundle"), cosname = str("cos"), nothing = str("no_such_function");
    CFBundleRef bundle = nullptr;
    LoadPrivateFrameworkBundle(name, &bundle);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    EXPECT_EQ(CFGetTypeID(bundle), CFBundleGetTypeID());
    auto cosine = reinterpret_cast<double (*)(double)>(CFBundleGetFunctionPointerForName(bundle, cosname));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, nothing), nullptr);
    CFRelease(bundle);
    for (CFStringRef s : {name, cosname, nothing}) CFRelease(s);
}

TEST_F(PrivateBundles, FailuresLeaveTheSlotNull) {
    for (const char* name : {"missing.bundle", "broken.bundle", "../maths.so", "", "."}) {
        CFStringRef s = str(name);
        // The slot starts with a value that is not null, so a null afterwards proves that the
        // failed call cleared it.
        CFBundleRef bundle = reinterpret_cast<CFBundleRef>(&bundle);  // anything but null
        LoadPrivateFrameworkBundle(s, &bundle);
        EXPECT_EQ(bundle, nullptr) << name;
        CFRelease(s);
    }
    CFStringRef s = str("maths.bundle");
    LoadPrivateFrameworkBundle(s, nullptr);  // nothing to fill: nothing done
    CFRelease(s);
}

} // namespace
