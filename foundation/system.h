// Questions about the running system: version and features, how much stack and
// address space is left (with the interpreter's recursion guard), console
// logging, beeps and the raw key test.
#pragma once

#include "platform/cfbundle.h"
#include "platform/cfstring.h"
#include "platform/mactypes.h"
#include "state/mainglobals.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// --- capabilities (asked once, the answer kept for the run) ---------------
Boolean hasControlMgr();
Boolean CanUseATSUI();
Boolean RunningOnCarbonXdothree();  // system version at least 10.3
Boolean RunningOnCarbonXdotfour();
Boolean RunningOnCarbonXdotfive();
Boolean RunningOnCarbonXdotsix();
Boolean IsAltiVecAvailable();
Boolean RunningInRosetta();  // the process runs translated
// 1 when the process (0: this one) runs natively, 0 when translated, -1 when
// it cannot be told. Every process on this system is native.
int is_pid_native(SInt32 pid);

// --- stack ------------------------------------------------------------------
// The start-up code calls this with the address of a local of main: the stack
// is measured from there. Until then it is measured from the top of the
// calling thread's stack.
void setstacktop(const void* address);
// The interpreter's stack budget for a stack size limit (RLIM_INFINITY for
// none): the limit less 64 KB, at least 256 KB; no limit counts as 8 MB. A
// limit below leaststacklimit() (start-up raises the soft limit to it where the
// hard one allows) cannot hold that floor: the budget is then half the limit.
UInt32 stackbudget(UInt64 softlimit);
// The least stack limit that holds the 256 KB budget and its reserve.
UInt64 leaststacklimit();
// The budget for this process's current stack limit.
UInt32 stackbudget();
// Bytes of stack left: mainglobals.stacklimit less the stack in use (set from
// stackbudget() on first use when still 0).
SInt64 myStackSpace();
// 1 when fewer than n bytes of stack are left; callers then stop with error 50.
// The same test as myStackSpace() < n, against the lowest usable stack
// address, which is kept until the stack limit or the stack top changes:
// every send, block run and expression asks.
struct stackfloor {
    UInt32 limit;        // mainglobals.stacklimit when lowest was computed
    const char* top;     // the stack top it was measured from
    const char* lowest;  // the lowest address the interpreter may use
};
extern stackfloor stackguard;
extern const char* stacktop;
int nostackafterchange(SInt64 n);
inline int nostack(SInt64 n) {
    if (mainglobals.stacklimit != stackguard.limit || stacktop != stackguard.top) [[unlikely]]
        return nostackafterchange(n);
    // The frame address is the real stack even where locals live elsewhere
    // (a sanitizer's fake stack).
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return SInt64(here - stackguard.lowest) < n ? 1 : 0;
}

// --- address space ------------------------------------------------------------
// Free address space of the process in bytes, at most 2^31 - 1; 0 when the
// process's size cannot be read.
UInt32 FreeVMem();
// The same from a size of address space and the process's virtual size.
UInt32 freevmem(UInt64 addressspace, UInt64 virtualsize);
// The largest gap between two consecutive mapped regions of the process,
// walking up from address 0; the space above the last region is not counted.
UInt64 MaxVBlock();
// The mapped region at or after *address: its start in *address and its length
// in *size (0 first). 0 when found, 1 when no region lies there. Only this
// process can be asked (task is ignored).
int VMAddressBlock(UInt32 task, UInt64* address, UInt64* size);

struct MappedRegion {
    UInt64 start;
    UInt64 end;
};
// The regions of a process's memory map text (the format of /proc/PID/maps),
// in address order, without those above the user address space.
std::vector<MappedRegion> parsememorymap(std::string_view maps);
UInt64 largestgap(std::span<const MappedRegion> regions);

// --- logging and sounds -----------------------------------------------------
// Writes the local time ("%b %e %H:%M:%S "), the text and a line feed to the
// standard error stream. 0, or 37 when the line cannot be built.
[[nodiscard]] OSErr WriteToConsole(const char* text);
[[nodiscard]] OSErr WriteToLogFile(const char* text);
// The line WriteToConsole writes, for a given time.
std::string consoleline(const char* text, std::int64_t seconds);
// The text escaped for a log line in a static buffer that the next call
// overwrites: printable characters stay; tab, line feed, return and escape
// become \t \n \r \e; every other byte a backslash and three octal digits.
const char* LogString(ConstStr255Param text);
void VLBeep();
void DebugBeep(SInt16 ticks);  // beeps, then waits
void delay(UInt32 ticks);      // beeps, then waits

// --- keys and characters ------------------------------------------------------
// 1 while the key of the virtual key code is down.
int isPressed(UInt16 keycode);
// True for a word character of the script tokenizer.
Boolean isalphachar(UInt8 c);

// --- preference values held as handles -------------------------------------------
// A new handle with the bytes of the application's data value for the key;
// null when there is none or the handle cannot be made. A value of another
// kind is removed from the preferences.
Handle CFPreferencesGetAppHandleValue(CFStringRef key, CFStringRef applicationID);
// Stores the handle's bytes as a data value and writes the preferences out:
// true when that worked; false for a null handle.
Boolean CFPreferencesSetAppHandleValue(CFStringRef key, Handle value, CFStringRef applicationID);

// --- bundles ---------------------------------------------------------------------
// Sets *bundle to null, then makes a bundle for the file of that name in the
// private plug-in folder and loads its code; *bundle gets it only when both
// work. A null slot does nothing.
void LoadPrivateFrameworkBundle(CFStringRef name, CFBundleRef* bundle);
