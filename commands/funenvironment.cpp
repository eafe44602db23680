// The words without argument that describe the environment: where the
// player is, the machine and system it runs on, memory and stack left,
// service versions, programs and volumes, and the project file's type.
#include "commands/funzero.h"
#include "commands/sysinfo.h"
#include "externals/launching.h"
#include "externals/programs.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "shell/project.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

SInt16 answer(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// The machine word: its default, replaced by what the profile gives.
SInt16 profileword(SInt16 selector, const char* fallback, fred* value, bool passerror = false) {
    // The default is placed in out as a Pascal string before the profiler runs: "Unknown" gives
    // length byte 7 and seven characters. If the profiler fails, whatever out then holds is the
    // answer, unless passerror is set.
    Str255 out;
    out[0] = UInt8(std::strlen(fallback));
    std::memcpy(out + 1, fallback, out[0]);
    const SInt16 err = hardware_profiler(selector, out);
    if (err && passerror) return err;
    return charstonewfred(out + 1, out[0], value);
}

// The program's own file, as a path of the file layer's form.
SInt16 programpath(bool folder, fred* value) {
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the n bytes it reports. Zero
    // or a negative result gives empty text.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return textonewfred("", value);
    std::string path(buffer, std::size_t(n));
    // The last slash is kept: /opt/app/player becomes /opt/app/.
    if (folder) path = path.substr(0, path.rfind('/') + 1);
    Handle h = NewHandle(Size(path.size()));
    if (!h) return errnomemory;
    std::memcpy(deref(h), path.data(), path.size());
    posixutf2hfs(h);
    if (folder) {
        const Size size = GetHandleSize(h);
        // A folder path has to end with the separator, so a colon is added when the conversion
        // left none. Size 0 is tested first because size - 1 would otherwise point before the
        // data.
        if (size == 0 || derefread(h)[size - 1] != ':') {
            const UInt8 colon = ':';
            // A nonzero result means the colon could not be added; the handle still belongs to
            // this function and is disposed of here.
            if (PtrAndHand(&colon, h, 1)) {
                DisposeHandle(h);
                return errnomemory;
            }
        }
    }
    // On success the handle goes to value and must not be disposed of here. On failure the comma
    // expression disposes of it and yields errnomemory.
    return givehandtofred(h, value) ? (DisposeHandle(h), errnomemory) : 0;
}

SInt16 listword(SInt16 (*build)(Handle), fred* value) {
    Handle h = NewHandle(0);
    if (!h) return errnomemory;
    // build fills an existing empty handle instead of making one, so the handle is this function's
    // to dispose of when build fails.
    if (SInt16 err = build(h)) {
        DisposeHandle(h);
        return err;
    }
    return givehandtofred(h, value) ? (DisposeHandle(h), errnomemory) : 0;
}

} // namespace

SInt16 zeroenvironment(const zerocall& call, fred* value) {
    switch (call.word) {
    case tkapplication: return programpath(false, value);
    case tkapplpath: return programpath(true, value);
    case tkapplications: {
        Handle h{};
        if (SInt16 err = listapplications(&h)) return err;
        return givehandtofred(h, value) ? (DisposeHandle(h), errnomemory) : 0;
    }
    case tkplatform: return textonewfred("Macintosh", value);
    // The long form asks the profiler for a different selector; both share the same default.
    case tkmachine: return call.longform ? profileword(3, "Unknown", value) : profileword(4, "Unknown", value);
    case tkmachinebusspeed: return profileword(10, "Unknown", value);
    case tkmachineromversion: return profileword(11, "Unknown", value);
    case tkmachineserialnumber: return profileword(12, "N/A", value);
    // The only profile word that reports the profiler's error instead of answering with its
    // default.
    case tkprocessor: return profileword(6, "Unknown", value, true);
    case tkprocessorcount: return profileword(7, "1", value);
    case tkprocessorspeed: return profileword(8, "Unknown", value);
    case tkphysicalmemory: return profileword(9, "Unknown", value);
    // A negative amount is answered as 0.
    case tkheapspace: return longtonewfred(std::max<SInt32>(availmem(), 0), value);
    case tkstackspace: {
        // 65536 bytes are held back from the stack that is left: 100000 gives 34464, and 50000
        // gives 0 instead of a negative number. The 64-bit value is answered as a double, so a
        // large stack is not cut to 32 bits.
        const SInt64 left = myStackSpace() - 65536;
        return doubletonewfred(double(left < 0 ? 0 : left), value);
    }
    case tksystemversion:
        return answer(call.idflag ? getsystemverstring() : getverstring(FOUR_CHAR_CODE("sysv"), false), value);
    case tkquicktimeversion: return answer(getverstring(FOUR_CHAR_CODE("qtim"), true), value);
    case tkcarbonversion: return answer(getverstring(FOUR_CHAR_CODE("cbon"), false), value);
    case tksoundmgrversion: return answer(soundmgrverstr(), value);
    case tkrosetta: return textonewfred(RunningInRosetta() ? "true" : "false", value);
    case tkenvironment: return answer(getenvironment(), value);
    case tkprojectfiletype: return textonewfred("MDOx", value);
    case tkprojectfilecreator: return textonewfred("ZIZi", value);
    case tkprojectfileextension: return textonewfred(".vl45", value);
    case tkprograms: {
        Handle h = buildprograms();
        // No handle means an empty list here, whereas in listword a handle that cannot be made is
        // an out-of-memory error.
        if (!h) return textonewfred("", value);
        return givehandtofred(h, value) ? (DisposeHandle(h), errnomemory) : 0;
    }
    case tkvolumes: return listword(buildvolumes, value);
    default: return errnofunction;
    }
}
