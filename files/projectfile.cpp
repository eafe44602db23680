#include "files/projectfile.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "platform/filesystem.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "render/controls.h"
#include "script/objread.h"
#include "state/mainglobals.h"
#include "state/windloc.h"
#include "storage/star.h"
#include "storage/volumefacts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SInt16 fail(SInt32 code) {
    lastsyserr = code;
    return errfilesystem;
}

// A write, sync or length change that failed: the volume may have become
// full or read-only, so what was learned of it is asked again.
SInt16 failwrite(starfile* sf, SInt32 code) {
    forgetvolumefacts(sf);
    return fail(code);
}

// The first bytes of a text as a length-prefixed copy of at most limit.
void shortcopy(UInt8* out, std::size_t limit, const void* bytes, std::size_t count) {
    count = std::min(count, limit);
    out[0] = UInt8(count);
    if (count) std::memcpy(out + 1, bytes, count);
}

Handle texthandle(const void* bytes, std::size_t count) {
    Handle h;
    return PtrToHand(bytes, &h, Size(count)) == noErr ? h : Handle{};
}

// The POSIX path a path text names: HFS, POSIX, or a name in the default folder.
bool posixof(const char* text, std::string* posix) {
    Handle h;
    if (PtrToHand(text, &h, Size(std::strlen(text)))) return false;
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    const SInt16 err = decomposepath(h, name, &vref, &dirid);
    DisposeHandle(h);
    return !err && fsitempath(vref, dirid, name, posix) == noErr;
}

// Opens the data fork of the reference's file; the descriptor, or -1 with the
// system's code in lastsyserr. Only a plain file opens, and nothing waits: a
// named pipe, a device or a folder is notAFileErr. A locked file does not
// open for writing (permErr), even for a process the system would let write
// it (root).
int openfork(const FSRef& ref, bool write) {
    std::string path;
    if (OSErr err = FSRefPosixPath(&ref, &path)) {
        lastsyserr = err;
        return -1;
    }
    OSErr err = noErr;
    const int fd = FSOpenPlainFile(path, write ? O_RDWR : O_RDONLY, &err);
    if (fd < 0) {
        lastsyserr = err;
        return -1;
    }
    struct stat st;
    if (write && ::fstat(fd, &st) == 0 && fslocked(path, st)) {
        ::close(fd);
        lastsyserr = permErr;
        return -1;
    }
    return fd;
}

// The fork is open on fd for the file of ref (and url, when given): both
// are kept and the identity completed. A record that cannot be completed
// keeps no fork.
SInt16 takefork(starfile* sf, int fd, const FSRef& ref, CFURLRef url) {
    sf->forkmap.reset();
    sf->fd = fd;
    sf->fsref = ref;
    CFRelease(sf->url);
    sf->url = url ? static_cast<CFURLRef>(CFRetain(url)) : nullptr;
    if (const SInt16 err = fsinit(nullptr, sf)) {
        ::close(fd);
        sf->fd = -1;
        return err;
    }
    return 0;
}

SInt16 urlopen(CFURLRef url, starfile* sf, bool write) {
    FSRef ref;
    if (!url) return errfilesystem;
    if (!CFURLGetFSRef(url, &ref)) return fail(fnfErr);  // nothing is there
    const int fd = openfork(ref, write);
    if (fd < 0) return errfilesystem;
    return takefork(sf, fd, ref, url);
}

} // namespace

ssize_t (*starforkread)(int fd, void* buffer, std::size_t count, off_t at) = nullptr;
ssize_t (*starforkwrite)(int fd, const void* buffer, std::size_t count, off_t at) = nullptr;
int (*starforksync)(int fd) = nullptr;

SInt16 fsinit(const char* path, starfile* sf) {
    if (!sf) return errfilesystem;
    std::string given;
    if (path && *path && !posixof(path, &given)) return errfilesystem;
    sf->position = 0;
    const bool hasref = FSRefIsValidNode(&sf->fsref);
    if (!hasref && !sf->url) {
        // Nothing identifies the file yet: the path given does, else the
        // path or the name the record holds.
        std::string posix = given.empty() ? sf->path : given;
        if (posix.empty() && sf->name[0] && fsitempath(sf->vrefnum, sf->parentdirid, sf->name, &posix))
            return errfilesystem;
        if (posix.empty() || !(sf->url = CFURLCreateWithPosixPath(posix, false))) return errfilesystem;
    }
    if (!hasref && !CFURLGetFSRef(sf->url, &sf->fsref)) return errfilesystem;
    if (!sf->url && !(sf->url = CFURLCreateFromFSRef(nullptr, &sf->fsref))) return errfilesystem;
    std::string posix;
    if (FSRefPosixPath(&sf->fsref, &posix)) return errfilesystem;
    if (!sf->name[0]) {
        // The file's own name and folder.
        std::string mac;
        SInt16 vref;
        UInt32 folder;
        if (!FSNameFromDisk(fsleafname(posix), &mac) || mac.empty() || mac.size() > 255 ||
            FSPosixPathIdentity(fsparentpath(posix), &vref, &folder))
            return errfilesystem;
        sf->vrefnum = vref;
        sf->parentdirid = SInt32(folder);
        sf->name[0] = UInt8(mac.size());
        std::memcpy(sf->name + 1, mac.data(), mac.size());
    }
    sf->path = posix;
    DisposeHandle(sf->namehandle);
    DisposeHandle(sf->pathhandle);
    sf->namehandle = texthandle(sf->name + 1, sf->name[0]);
    sf->pathhandle = texthandle(posix.data(), posix.size());
    shortcopy(sf->shortname, 31, sf->name + 1, sf->name[0]);
    shortcopy(sf->pathtext, 87, posix.data(), posix.size());
    return 0;
}

SInt16 furlopenstar(CFURLRef url, starfile* sf) { return urlopen(url, sf, true); }
SInt16 furlopenreadonlystar(CFURLRef url, starfile* sf) { return urlopen(url, sf, false); }

SInt16 fsrefopenstar(const FSRef* ref, starfile* sf) {
    if (!ref || !FSRefIsValidNode(ref)) return errfilesystem;
    const int fd = openfork(*ref, true);
    if (fd < 0) return errfilesystem;
    return takefork(sf, fd, *ref, nullptr);
}

SInt16 fsreadstar(starfile* sf, void* buffer, std::size_t count) {
    auto* p = static_cast<UInt8*>(buffer);
    // Bytes the file holds come from its mapping; the rest, and every read
    // while a test stands in for the system's, are read below.
    if (!starforkread && sf->forkmap.copy(sf->fd, std::uint64_t(sf->position), p, count)) {
        sf->position += SInt64(count);
        return 0;
    }
    int attempts = 0;
    while (count > 0) {
        const ssize_t got = starforkread ? starforkread(sf->fd, p, count, off_t(sf->position))
                                         : ::pread(sf->fd, p, count, off_t(sf->position));
        if (got < 0) {
            if (errno == EINTR) continue;
            const OSErr err = FSErrorFromErrno(errno);
            // An I/O error may pass: the read is tried again at once.
            if (err == ioErr && ++attempts < 50) continue;
            return fail(err);
        }
        if (got == 0) return fail(eofErr);
        p += got;
        count -= std::size_t(got);
        sf->position += got;
    }
    return 0;
}

SInt16 fswritestar(starfile* sf, const void* buffer, std::size_t count) {
    const auto* p = static_cast<const UInt8*>(buffer);
    while (count > 0) {
        const ssize_t put = starforkwrite ? starforkwrite(sf->fd, p, count, off_t(sf->position))
                                          : ::pwrite(sf->fd, p, count, off_t(sf->position));
        if (put < 0) {
            if (errno == EINTR) continue;
            return failwrite(sf, FSErrorFromErrno(errno));
        }
        p += put;
        count -= std::size_t(put);
        sf->position += put;
    }
    sf->forkmap.wrote(sf->fd, std::uint64_t(sf->position));
    return 0;
}

SInt16 fsflushstar(starfile* sf) {
    const int synced = starforksync ? starforksync(sf->fd) : ::fdatasync(sf->fd);
    return synced == 0 ? SInt16(0) : failwrite(sf, FSErrorFromErrno(errno));
}

SInt16 fssetendofile(starfile* sf, SInt64 length) {
    if (::ftruncate(sf->fd, off_t(length)) != 0) return failwrite(sf, FSErrorFromErrno(errno));
    sf->forkmap.resized(sf->fd, std::uint64_t(length));
    return 0;
}

SInt16 fsgetendofile(starfile* sf, SInt64* length) {
    struct stat st;
    if (::fstat(sf->fd, &st) != 0) return fail(FSErrorFromErrno(errno));
    *length = SInt64(st.st_size);
    return 0;
}

SInt16 fsgetendofile(starfile* sf, SInt32* length) {
    SInt64 exact = 0;
    if (const SInt16 err = fsgetendofile(sf, &exact)) return err;
    *length = SInt32(std::min<SInt64>(exact, 0x7FFFFFFF));
    return 0;
}

bool fsforkatpath(const starfile* sf) {
    if (sf->fd < 0 || sf->path.empty()) return true;
    struct stat held, named;
    if (::fstat(sf->fd, &held) != 0) return true;
    if (::stat(sf->path.c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

SInt16 fsclosestar(starfile* sf) {
    sf->forkmap.reset();
    if (sf->fd >= 0 && ::close(sf->fd) != 0) return fail(FSErrorFromErrno(errno));
    sf->fd = -1;
    DisposeHandle(sf->namehandle);
    DisposeHandle(sf->pathhandle);
    sf->namehandle = sf->pathhandle = Handle{};
    CFRelease(sf->url);
    sf->url = nullptr;
    return 0;
}

namespace {

FSSpec specof(const starfile& sf) {
    FSSpec spec{};
    spec.vRefNum = sf.vrefnum;
    spec.parID = sf.parentdirid;
    const std::size_t n = std::min<std::size_t>(sf.name[0], 63);
    spec.name[0] = UInt8(n);
    std::memcpy(spec.name + 1, sf.name + 1, n);
    return spec;
}

// The font menu lists the families active now.
void rebuildfontmenu() {
    if (!mainglobals.fontmenu) return;
    UInt32 count = 0;
    (void)UpdateStandardFontMenu(*mainglobals.fontmenu, &count);  // a menu that cannot be built stays as it was
    mainglobals.wysiwygshown = 0;
}

// The native controls of the parts of the project's windows (the last opened
// first) were made without the fork's icons and pictures: they go, and each
// window is drawn again, which makes them anew.
void remakecontrols(const starfile* sf) {
    for (SInt16 i = SInt16(mainglobals.windcount - 1); i >= 0; --i) {
        if (!mainglobals.windlist || i >= mainglobals.windcount) continue;
        objread window{};
        window.kind = objwind;
        window.location = derefas<windloc>(mainglobals.windlist)[i];
        if (window.location.proj == sf) lowflush(&window, 1);
    }
}

} // namespace

SInt16 doresources(starfile* sf, bool opening) {
    if (!sf || sf->isapp) return 0;
    if (opening) {
        if (sf->resfork != 0) {
            UseResFile(sf->resfork);
            return 0;
        }
        FSRef ref;
        if (sf->path.empty() ||
            FSPathMakeRef(reinterpret_cast<const UInt8*>(sf->path.c_str()), &ref, nullptr) != noErr)
            return 0;
        HFSUniStr255 fork;
        (void)FSGetResourceForkName(&fork);  // the name is a constant
        SInt16 refnum = -1;
        if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refnum) || refnum == -1)
            if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdPerm, &refnum) || refnum == -1) return 0;
        sf->resfork = refnum;
        // The project's fonts are active before its windows are drawn again.
        const FSSpec spec = specof(*sf);
        (void)FMActivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext);  // a fork without fonts is usual
        rebuildfontmenu();
        remakecontrols(sf);
        return 0;
    }
    if (sf->resfork != 0) {
        // The fonts go before the fork; the fork closes unless that closed it already.
        const SInt16 before = countresfiles();
        const FSSpec spec = specof(*sf);
        (void)FMDeactivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext);  // none may have been active
        if (countresfiles() == before) CloseResFile(sf->resfork);
        sf->resfork = 0;
        rebuildfontmenu();
    }
    return 0;
}

Boolean canclosefile(SInt16 refnum) {
    const SInt16 n = countresfiles();
    return n == 0 ? refnum != 0 : refnum != n;
}
