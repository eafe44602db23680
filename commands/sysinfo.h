// System information: version texts of the feature queries, the fixed
// capabilities, sound input, the environment the player runs in and the
// machine profile.
#pragma once

#include "platform/mactypes.h"

#include <string>

// A version word whose nibbles are decimal digits as text: 0x0701 "7.01",
// 0x1163 "11.63" (one digit before the point when the upper byte is below
// 0x10, or 0x80 and above as a signed word).
std::string versiontext(UInt16 word);
// The version text of a feature selector's value: its upper 16 bits when
// upper is set, else the lower; the value 0 when the query fails.
std::string getverstring(OSType selector, bool upper);
// "major.minor.fix" of the system.
std::string getsystemverstring();
// The sound service's version, "%d.%d%d".
std::string soundmgrverstr();
// Bit 1 of the addressing feature value.
SInt16 has32bitaddr();
SInt16 hasalias();
// The movie service's version value when it was found at start, else 0.
SInt32 quicktimeversion();
// Whether a sound input manager (bit 3) and a sound input device (bit 5)
// are present; both 0 when the query fails.
void hasoundinput(SInt16* manager, SInt16* device);
// The sound input devices, one per line, or "none", appended to lines.
[[nodiscard]] SInt16 buildevices(Handle lines);
// The environment text of a process signature: 'ZIZi' "Velmora",
// 'vlPx' "Velmora Player", any other "Standalone Application".
std::string environmentname(OSType signature);
// The environment of this process, computed once; empty when the process
// cannot be asked.
std::string getenvironment();
// One item of the machine profile into out (at most 255 characters), which
// the caller presets with its default: 3 the long machine description (the
// key of string list 1016 in the profiler's text output), 4 the machine, 6
// the processor, 7 the processor count, 8 its speed, 9 the physical memory,
// 10 the bus speed, 11 the firmware version, 12 the serial number. 0, 37
// when memory is short, or 212 when the profiler cannot be started.
[[nodiscard]] SInt16 hardware_profiler(SInt16 selector, StringPtr out);
