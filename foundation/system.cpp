/*
 * Answers questions about the running process and wraps small platform services for logging,
 * sounds, keys, preferences and bundles. Capability answers are worked out on the first call and
 * kept in function-local statics. The recursion guard rests on shared state:
 * mainglobals.stacklimit, filled from stackbudget() while it is 0, and stacktop, set by
 * setstacktop() or else found by topofstack(). nostackafterchange() combines the two into
 * stackguard, which the inline nostack() then compares against. Address space figures are read
 * from /proc/self afresh on each call, statm for the total size and maps for the regions.
 */
#include "foundation/system.h"

#include "foundation/chartables.h"
#include "foundation/errors.h"
#include "platform/cfprefs.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/gestalt.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "state/mainglobals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <new>

const char* stacktop = nullptr;

namespace {

// The version is packed in hexadecimal digits, 0x1030 for 10.3.0, so a plain comparison orders
// releases. A failed query counts as too old.
bool systemversionatleast(SInt32 version) {
    SInt32 response = 0;
    return Gestalt(FOUR_CHAR_CODE("sysv"), &response) == noErr && response >= version;
}

// Highest user address on a 64-bit system: mappings above it (the vsyscall
// page) are not the process's to use.
constexpr UInt64 useraddresstop = UInt64(1) << 47;

// A file that cannot be opened yields an empty string, which parses to no regions; MaxVBlock()
// then answers 0 and VMAddressBlock() 1.
std::string readprocfile(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<MappedRegion> currentregions() { return parsememorymap(readprocfile("/proc/self/maps")); }

// The stack grows downwards, so its top is the base plus the size. The answer is stored in
// stacktop, and later calls measure from it whichever thread they run on, until setstacktop()
// replaces it. If the thread's attributes cannot be read, the current frame serves as the top.
const char* topofstack() {
    if (!stacktop) {
        pthread_attr_t attr;
        void* base = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            if (pthread_attr_getstack(&attr, &base, &size) != 0) base = nullptr;
            pthread_attr_destroy(&attr);
        }
        stacktop = base ? static_cast<const char*>(base) + size
                        : static_cast<const char*>(__builtin_frame_address(0));
    }
    return stacktop;
}

} // namespace

// --- capabilities -------------------------------------------------------------

Boolean hasControlMgr() {
    static const Boolean answer = [] {
        SInt32 response = 0;
        return Gestalt(FOUR_CHAR_CODE("cntl"), &response) == noErr && (response & 1);
    }();
    return answer;
}

Boolean CanUseATSUI() {
    static const Boolean answer = [] {
        SInt32 response = 0;
        return Gestalt(FOUR_CHAR_CODE("uisv"), &response) == noErr;
    }();
    return answer;
}

Boolean RunningOnCarbonXdothree() {
    static const Boolean answer = systemversionatleast(0x1030);
    return answer;
}

Boolean RunningOnCarbonXdotfour() {
    static const Boolean answer = systemversionatleast(0x1040);
    return answer;
}

Boolean RunningOnCarbonXdotfive() {
    static const Boolean answer = systemversionatleast(0x1050);
    return answer;
}

Boolean RunningOnCarbonXdotsix() {
    static const Boolean answer = systemversionatleast(0x1060);
    return answer;
}

Boolean IsAltiVecAvailable() {
    static const Boolean answer = [] {
        SInt32 response = 0;
        if (Gestalt(FOUR_CHAR_CODE("ppcf"), &response) != noErr) return Boolean(0);
        // The explicit casts give both returns of the lambda the same type, without which its
        // return type could not be deduced.
        return Boolean(response & 16);
    }();
    return answer;
}

Boolean RunningInRosetta() {
    static const Boolean answer = is_pid_native(0) == 0;
    return answer;
}

int is_pid_native(SInt32) {
    // No process runs translated here: the value "does not exist", which counts as native.
    return 1;
}

// --- stack ----------------------------------------------------------------------

void setstacktop(const void* address) { stacktop = static_cast<const char*>(address); }

namespace {
// Stays below the lowest address the guard allows, so code running after a passed test still has
// stack beyond the budget.
constexpr UInt64 stackreserve = 65536;
constexpr UInt64 leaststackbudget = 262144;
}  // namespace

UInt64 leaststacklimit() { return leaststackbudget + stackreserve; }

// An 8 MB limit (8388608) gives 8323072; 327680 gives exactly the 262144 floor; 200000 is below
// the least limit and gives 100000. Larger limits are capped at 2^31 - 1 first, which keeps the
// result within UInt32.
UInt32 stackbudget(UInt64 softlimit) {
    constexpr UInt64 unlimited = 8u << 20;
    UInt64 limit = softlimit == RLIM_INFINITY ? unlimited : std::min<UInt64>(softlimit, 0x7FFFFFFF);
    // The floor holds only where the stack is there to hold it: a budget past
    // the real stack lets a deep recursion run off its end before the guard
    // stops it.
    if (limit < leaststacklimit()) return UInt32(limit / 2);
    return UInt32(limit - stackreserve);
}

UInt32 stackbudget() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return stackbudget(RLIM_INFINITY);
    return stackbudget(limit.rlim_cur);
}

SInt64 myStackSpace() {
    if (mainglobals.stacklimit == 0) mainglobals.stacklimit = stackbudget();
    // The frame address is the real stack even where locals live elsewhere
    // (a sanitizer's fake stack).
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // A frame above the recorded top counts as no stack used. The result of the function is signed
    // and goes negative once the use exceeds the budget.
    SInt64 used = std::max<SInt64>(topofstack() - here, 0);
    return SInt64(mainglobals.stacklimit) - used;
}

stackfloor stackguard{UINT32_MAX, nullptr, nullptr};  // no budget is this large: the first test computes

// The slow path of nostack(), taken when the limit or the top differs from what stackguard holds.
// topofstack() leaves stacktop set, so the next nostack() finds both equal and uses the stored
// lowest address.
int nostackafterchange(SInt64 n) {
    if (mainglobals.stacklimit == 0) mainglobals.stacklimit = stackbudget();
    stackguard.limit = mainglobals.stacklimit;
    stackguard.top = topofstack();
    stackguard.lowest = stackguard.top - stackguard.limit;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return SInt64(here - stackguard.lowest) < n ? 1 : 0;
}

// --- address space ---------------------------------------------------------------

UInt32 freevmem(UInt64 addressspace, UInt64 virtualsize) {
    // Keeps the unsigned subtraction below from wrapping round to a huge amount of free space.
    if (virtualsize >= addressspace) return 0;
    return UInt32(std::min<UInt64>(addressspace - virtualsize, 0x7FFFFFFF));
}

UInt32 FreeVMem() {
    // The first number of statm is the virtual size in pages. Read into a
    // buffer on the stack: this is asked when memory is short, where a
    // stream could not get its own buffer.
    char statm[128];
    std::size_t got = 0;
    // A failed open or read leaves got at 0; the number then fails to parse and the answer is 0.
    if (const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); fd >= 0) {
        const ssize_t n = ::read(fd, statm, sizeof statm);
        got = n > 0 ? std::size_t(n) : 0;
        ::close(fd);
    }
    UInt64 pages = 0;
    // Parsing stops at the first character that is not a digit and is bounded by got, so the
    // buffer needs no terminator.
    auto [end, ec] = std::from_chars(statm, statm + got, pages);
    if (ec != std::errc() || end == statm) return 0;
    long pagesize = sysconf(_SC_PAGESIZE);
    UInt64 virtualsize = pages * UInt64(pagesize > 0 ? pagesize : 4096);

    UInt64 addressspace = useraddresstop;
    rlimit limit{};
    // A finite address space limit lowers the ceiling below the 2^47 that the system allows.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressspace = std::min<UInt64>(addressspace, limit.rlim_cur);
    return freevmem(addressspace, virtualsize);
}

// A line beginning "00400000-00452000 " becomes the region 0x400000 to 0x452000, end exclusive;
// the rest of the line is ignored. Lines that do not start with such a range, or whose range is
// empty, are skipped, and a last line without a line feed still counts.
std::vector<MappedRegion> parsememorymap(std::string_view maps) {
    std::vector<MappedRegion> regions;
    while (!maps.empty()) {
        std::size_t eol = maps.find('\n');
        std::string_view line = maps.substr(0, eol);
        maps = eol == std::string_view::npos ? std::string_view{} : maps.substr(eol + 1);

        MappedRegion r{};
        const char* p = line.data();
        const char* stop = line.data() + line.size();
        auto first = std::from_chars(p, stop, r.start, 16);
        if (first.ec != std::errc() || first.ptr == stop || *first.ptr != '-') continue;
        auto second = std::from_chars(first.ptr + 1, stop, r.end, 16);
        if (second.ec != std::errc() || r.end <= r.start || r.start >= useraddresstop) continue;
        regions.push_back(r);
    }
    std::sort(regions.begin(), regions.end(),
              [](const MappedRegion& a, const MappedRegion& b) { return a.start < b.start; });
    return regions;
}

// Expects the regions sorted by start. For 100-200, 150-300 and 500-600 the gaps are 100 and 200,
// so the answer is 200.
UInt64 largestgap(std::span<const MappedRegion> regions) {
    UInt64 largest = 0;
    UInt64 previousend = 0;
    for (const MappedRegion& r : regions) {
        if (r.start > previousend) largest = std::max(largest, r.start - previousend);
        // The maximum matters when a region lies inside an earlier one: its smaller end must not
        // reopen space already covered.
        previousend = std::max(previousend, r.end);
    }
    return largest;
}

UInt64 MaxVBlock() { return largestgap(currentregions()); }

int VMAddressBlock(UInt32, UInt64* address, UInt64* size) {
    if (!address || !size) return 1;
    *size = 0;
    for (const MappedRegion& r : currentregions()) {
        // Takes the first region ending beyond the address, so an address inside a region yields
        // that region's own start. To walk the map, pass start plus size next.
        if (r.end <= *address) continue;
        *address = r.start;
        *size = r.end - r.start;
        return 0;
    }
    return 1;
}

// --- logging and sounds ----------------------------------------------------------

std::string consoleline(const char* text, std::int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm local{};
    char stamp[64] = "";
    // If the time cannot be converted the stamp stays empty and the line is still written.
    if (localtime_r(&t, &local)) std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S ", &local);
    std::string line = stamp;
    if (text) line += text;
    line += '\n';
    return line;
}

OSErr WriteToConsole(const char* text) {
    // Building the line allocates, so a shortage of memory is turned into an error code here.
    try {
        std::string line = consoleline(text, std::time(nullptr));
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    } catch (const std::bad_alloc&) {
        return errnomemory;
    }
    return noErr;
}

OSErr WriteToLogFile(const char* text) { return WriteToConsole(text); }

const char* LogString(ConstStr255Param text) {
    // Room for 255 bytes at four characters each, such as \200 for 0x80, and the terminator.
    static char buffer[255 * 4 + 1];
    char* out = buffer;
    std::size_t length = text ? text[0] : 0;
    for (std::size_t i = 1; i <= length; ++i) {
        UInt8 c = text[i];
        const char* escape = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == 0x1B ? "\\e" : nullptr;
        if (escape) {
            *out++ = escape[0];
            *out++ = escape[1];
        } else if (c >= 0x20 && c < 0x7F) {
            *out++ = char(c);
        } else {
            *out++ = '\\';
            *out++ = char('0' + (c >> 6));
            *out++ = char('0' + ((c >> 3) & 7));
            *out++ = char('0' + (c & 7));
        }
    }
    *out = '\0';
    return buffer;
}

void VLBeep() { SysBeep(30); }

void DebugBeep(SInt16 ticks) {
    SysBeep(30);
    // A negative count would turn into an enormous unsigned wait.
    if (ticks > 0) Delay(UInt32(ticks), nullptr);
}

void delay(UInt32 ticks) {
    SysBeep(30);
    Delay(ticks, nullptr);
}

// --- keys and characters -------------------------------------------------------------

int isPressed(UInt16 keycode) {
    // The key map holds 128 bits, eight to an element: code 58 is bit 2 of element 7.
    if (keycode >= 128) return 0;
    KeyMap keys;
    GetKeys(keys);
    return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

Boolean isalphachar(UInt8 c) { return tokentable[c] == ccword; }

// --- preference values held as handles -----------------------------------------------

Handle CFPreferencesGetAppHandleValue(CFStringRef key, CFStringRef applicationID) {
    CFTypeRef value = CFPreferencesCopyAppValue(key, applicationID);
    if (!value) return nullptr;
    Handle h;
    if (CFGetTypeID(value) == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(value);
        if (PtrToHand(CFDataGetBytePtr(data), &h, Size(CFDataGetLength(data))) != noErr) h = nullptr;
    } else {
        CFPreferencesSetAppValue(key, nullptr, applicationID);
    }
    // The value came from a Copy call and is owned here, whichever branch was taken.
    CFRelease(value);
    return h;
}

Boolean CFPreferencesSetAppHandleValue(CFStringRef key, Handle value, CFStringRef applicationID) {
    if (!IsValidHandle(value)) return false;
    // The data object holds its own copy of the bytes, so the handle remains the caller's.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, deref(value), GetHandleSize(value));
    if (!data) return false;
    CFPreferencesSetAppValue(key, data, applicationID);
    CFRelease(data);
    return CFPreferencesAppSynchronize(applicationID);
}

// --- bundles -------------------------------------------------------------------------

void LoadPrivateFrameworkBundle(CFStringRef name, CFBundleRef* bundle) {
    if (!bundle) return;
    *bundle = nullptr;
    char file[256];
    if (!name || !CFStringGetCString(name, file, sizeof file, kCFStringEncodingUTF8)) return;
    CFBundleRef made = CFBundleCreateWithFile(privateframeworkfile(file));
    if (!made) return;
    // Until the code is loaded the new bundle belongs to this function, which must release it on
    // failure; on success that reference passes to the caller.
    if (!CFBundleLoadExecutable(made)) {
        CFRelease(made);
        return;
    }
    *bundle = made;
}
