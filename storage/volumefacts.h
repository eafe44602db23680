// What the checks of storage/vir.h (islocked, nodiskspace) last learned of
// the volume holding an open project's file. They answer from it while it
// stands: no mount-table change marked (platform/volumemarks.h), no failed
// write, sync or length change of the file, learned less than two seconds
// ago; and, for the room, while the bytes asked for are at most a quarter
// of the room last seen. Otherwise the system is asked again.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <string>

struct starfile;

struct volumefacts {
    bool known = false;           // the facts below were learned and still stand
    bool locked = false;          // the volume is read-only, or the file not writable
    bool gone = false;            // the project's path no longer leads to the file held open
    std::uint64_t freebytes = 0;  // room left for the user
    std::int64_t checkedat = 0;   // when they were learned (steady clock, ns)
    unsigned mark = 0;            // FSVolumeMarks when they were learned
    int fd = -1;                  // the file they were learned for
    std::string path;
};

// The facts kept for an open project (made empty on first use; closevir
// forgets them).
volumefacts& volumefactsof(const starfile* sf);
// A write, sync or length change of the file failed: the facts are asked again.
void forgetvolumefacts(const starfile* sf);
void dropvolumefacts(const starfile* sf);

// now and checkedat in steady-clock nanoseconds.
bool volumefactsstand(const volumefacts& facts, std::int64_t now, unsigned mark);
bool volumeroomstands(const volumefacts& facts, UInt32 bytes);

// For tests: what the system says of a project file's volume (fstatvfs and
// access when null); false when it cannot be asked.
struct volumeanswer {
    bool locked = false;
    std::uint64_t freebytes = 0;
    bool gone = false;  // the path leads elsewhere (files/projectfile.h fsforkatpath)
};
extern bool (*starvolumeprobe)(const starfile* sf, volumeanswer* answer);
