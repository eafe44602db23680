/*
 * Answers process calls for a desktop with one program: the player is numbered by its Linux
 * process id, and the system process stands in as front when the player lacks the focus. The
 * velprocess setters fill the state kept here.
 */
#include "platform/process.h"

#include "platform/host.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {
// Starts true, so the player counts as front until setfront says otherwise.
bool isfront = true;
const char playername[] = "Velmora Player";
std::string chosenname;
std::vector<std::string> startarguments;

// Accepts kCurrentProcess or the real process id; null is refused, so callers answer procNotFound
// for it.
bool isplayer(const ProcessSerialNumber* psn) {
    if (!psn || psn->highLongOfPSN != 0) return false;
    return psn->lowLongOfPSN == kCurrentProcess || psn->lowLongOfPSN == UInt32(getpid());
}
} // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    *psn = ProcessSerialNumber{0, UInt32(getpid())};
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    *psn = isfront ? ProcessSerialNumber{0, UInt32(getpid())} : ProcessSerialNumber{0, kSystemProcess};
    return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result) {
    if (!a || !b || !result) return paramErr;
    auto normal = [](ProcessSerialNumber p) {
        // With process id 4321, {0, 2} becomes {0, 4321} and so equals what GetCurrentProcess
        // gives.
        if (p.highLongOfPSN == 0 && p.lowLongOfPSN == kCurrentProcess) p.lowLongOfPSN = UInt32(getpid());
        return p;
    };
    ProcessSerialNumber x = normal(*a), y = normal(*b);
    *result = x.highLongOfPSN == y.highLongOfPSN && x.lowLongOfPSN == y.lowLongOfPSN;
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
    if (!isplayer(psn)) return procNotFound;
    // isfront stays as it is until setfront is called; with no host this still returns noErr.
    if (velhost::Host* host = velhost::current()) host->bringtofront();
    return noErr;
}

OSErr GetProcessName(const ProcessSerialNumber* psn, Str255 name) {
    if (!name) return paramErr;
    if (!isplayer(psn)) return procNotFound;
    const std::string own = velprocess::name();
    // The length must fit in byte 0, so a 300-byte name is cut to 255.
    const std::size_t n = std::min<std::size_t>(own.size(), 255);
    name[0] = UInt8(n);
    std::memcpy(name + 1, own.data(), n);
    return noErr;
}

namespace velprocess {
void setfront(bool front) { isfront = front; }
bool front() { return isfront; }
std::string name() { return chosenname.empty() ? std::string(playername) : chosenname; }
void setname(const std::string& name) { chosenname = name; }
// Refers to the stored vector, so a later setarguments changes what the holder sees.
const std::vector<std::string>& arguments() { return startarguments; }
void setarguments(std::vector<std::string> arguments) { startarguments = std::move(arguments); }
} // namespace velprocess
