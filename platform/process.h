// Processes of the desktop layer: the player is one process whose window on
// the host is its whole desktop; it is the front process while that window
// has the focus.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

// Identifies a running process (8 bytes).
struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
static_assert(sizeof(ProcessSerialNumber) == 8);

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };
enum : OSErr { procNotFound = -600 };

// The player's own number: high 0, low the Linux process id.
OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The player while its host window has the focus, else the system's number.
OSErr GetFrontProcess(ProcessSerialNumber* psn);
OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result);
// Asks the host for the focus when psn is the player (or kCurrentProcess).
[[nodiscard]] OSErr SetFrontProcess(const ProcessSerialNumber* psn);
// The name of a process, Mac Roman (the player's is "Velmora Player").
[[nodiscard]] OSErr GetProcessName(const ProcessSerialNumber* psn, Str255 name);

namespace velprocess {
// The host reports the focus; true while the player is in front.
void setfront(bool front);
bool front();
// The player's program name, UTF-8 ("Velmora Player" unless set): the name
// other programs address it by.
std::string name();
// Sets the program name (the --program-name option); empty restores the default.
void setname(const std::string& name);
// The arguments the player was started with, after the program's name, as
// given (options, project files and statements), UTF-8; none until set.
const std::vector<std::string>& arguments();
void setarguments(std::vector<std::string> arguments);
} // namespace velprocess
