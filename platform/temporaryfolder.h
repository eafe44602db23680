// The player's private temporary folders (FSTemporaryFolder, platform/files.h)
// by the process that made them. A folder's name records its maker (pid
// namespace, pid and start time), so that a later run can tell a folder
// whose maker is gone (killed before it could remove it) from one still in
// use, and remove the first kind.
#pragma once

#include <string>
#include <string_view>

namespace veltemporary {

// A process as a folder's name records it: the inode of its pid namespace,
// its pid there and its start time (clock ticks after boot, which tells a
// reused pid from the process that had it).
struct Owner {
    unsigned long long space = 0;
    unsigned long long pid = 0;
    unsigned long long started = 0;
    bool operator==(const Owner&) const = default;
};

// This process; false when /proc does not tell (not mounted, or mounted for
// another pid namespace).
bool self(Owner* out);
// False only when the owner is provably gone: its pid names no process of
// this namespace, or one that started at another time.
bool running(const Owner& owner);

// The mkdtemp template of a folder of the owner: "velmora-SPACE-PID-START-XXXXXX".
std::string pattern(const Owner& owner);
// The owner a folder's name records; false for every other name (the folders
// of other programs, of the text plug-ins, of tests).
bool ownerof(std::string_view name, Owner* out);

// Removes from the folder base every folder of the player's naming that this
// user owns (mode 0700), whose owner lives in self's pid namespace and is
// gone. Answers how many it removed.
int removeleftovers(const std::string& base, const Owner& self);
// Removes a folder and everything in it, never following a symbolic link
// nor entering another file system.
void removefolder(const std::string& path);

} // namespace veltemporary
