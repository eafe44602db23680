/*
 * Finds, creates, copies, renames, locks and deletes files and folders for callers that hold an
 * HFS path, a volume with folder ID and name, or a reference. A path is turned into an absolute
 * URL and then into an FSRef; a location becomes an FSRef or, through the resolver, a POSIX path.
 * Codes passed through fail are kept in lastsyserr and come back as errfilesystem, while some
 * checks return errfilesystem directly and leave the older code in place. The set of paths with
 * hidden extensions is the other state that outlives a call.
 */
#include "files/filelayer.h"

#include "files/locate.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "platform/aliases.h"
#include "platform/cfurl.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/statvfs.h>
#include <unistd.h>

SInt32 lastsyserr = 0;

namespace {

// Sizes and free space go out as SInt32, so 64-bit totals are held to this largest positive value,
// 2147483647.
constexpr SInt32 maxsize32 = 0x7FFFFFFF;
// Four question marks, written wherever a type or creator would otherwise be 0.
constexpr OSType unknowntype = 0x3F3F3F3F;

// Recording and returning are one step, so callers can write return fail(err). The result is the
// same 227 for every code; only lastsyserr tells them apart.
SInt16 fail(SInt32 code) {
    lastsyserr = code;
    return errfilesystem;
}

// Finder information is read high byte first whatever the host's byte order: 3F 00 00 01 gives
// 0x3F000001. The casts come before the shifts because a byte promotes to a signed int, which
// shifting by 24 could overflow.
UInt32 get32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
void put32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24), p[1] = UInt8(v >> 16), p[2] = UInt8(v >> 8), p[3] = UInt8(v);
}
UInt16 get16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
void put16(UInt8* p, UInt16 v) { p[0] = UInt8(v >> 8), p[1] = UInt8(v); }

// Null for a null or empty path and when any step fails. Otherwise the caller owns the URL and
// must release it; the intermediate objects are released here.
CFURLRef urlof(const char* path, CFURLPathStyle style) {
    if (!path || !*path) return nullptr;
    // The bytes are taken as Mac Roman for both path styles, POSIX included.
    CFStringRef text = CFStringCreateWithCString(nullptr, path, kCFStringEncodingMacRoman);
    if (!text) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, style, false);
    CFRelease(text);
    if (!url) return nullptr;
    // A relative path is joined to its base here, so the result can be used without it.
    CFURLRef absolute = CFURLCopyAbsoluteURL(url);
    CFRelease(url);
    return absolute;
}

// The item of an HFS path: 0; 227 (with 227 kept) when no URL can be made;
// -43 when nothing is there.
SInt16 itemof(const char* path, FSRef* ref) {
    CFURLRef url = nullptr;
    // This 227 is bare: hfspath2url does not write lastsyserr. Callers that want a code recorded
    // hand the result to fail.
    if (hfspath2url(path, &url)) return errfilesystem;
    const bool found = CFURLGetFSRef(url, ref);
    CFRelease(url);
    return found ? SInt16(0) : SInt16(fnfErr);
}

// The folder that is to hold the item of an HFS path, and the item's name on
// disk. 227 when no URL can be made; -43 when the folder is missing; -4960
// when the name is empty, longer than 255 characters or a sidecar's, which
// names no item (FSLookupName).
SInt16 placeof(const char* path, FSRef* folder, std::string* leaf) {
    CFURLRef url = nullptr;
    if (hfspath2url(path, &url)) return errfilesystem;
    // The parent and the POSIX text are both derived before url is released; neither needs it
    // afterwards.
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    const std::string posix = CFURLPosixPath(url);
    CFRelease(url);
    if (!parent) return coreFoundationUnknownErr;
    const bool found = CFURLGetFSRef(parent, folder);
    CFRelease(parent);
    if (!found) return fnfErr;
    *leaf = fsleafname(posix);
    std::u16string u;
    // The length is counted in UTF-16 units after conversion, not in bytes of the disk name,
    // because the create calls take the name in those units.
    if (leaf->empty() || FSIsSidecarName(*leaf) || !fsutf8toutf16(*leaf, &u, true) || u.size() > 255)
        return coreFoundationUnknownErr;
    return 0;
}

// A failed conversion is not reported. fscreatedir passes a name that placeof has already
// converted once, and fsrenamefile tests the length of the result itself.
std::u16string unicodeof(const std::string& disk) {
    std::u16string u;
    fsutf8toutf16(disk, &u, true);
    return u;
}

OSErr catalog(const FSRef* ref, UInt32 which, FSCatalogInfo* info) {
    return FSGetCatalogInfo(ref, which, info, nullptr, nullptr, nullptr);
}

// A volume whose flags cannot be read counts as locked, so callers never report it as writable.
// Either kind of lock, hardware or software, is enough.
bool volumelocked(SInt16 volume) {
    FSVolumeInfo v;
    if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoFlags, &v, nullptr, nullptr)) return true;
    return v.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask);
}

// Serves two separate flag words: with finder true the mask applies to the Finder flags, otherwise
// to the node flags. When the item is not found the result is 227 and lastsyserr keeps its older
// value.
SInt16 setflag(const char* path, bool finder, UInt16 mask, bool on) {
    FSRef ref;
    if (itemof(path, &ref)) return errfilesystem;
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info)) return fail(err);
    if (finder) {
        // The Finder flags are the 16 bits at byte 8, after four bytes of type and four of
        // creator. The whole block was read, so writing it back keeps those fields.
        UInt16 flags = get16(info.finderInfo + 8);
        // A flag already in the wanted state is success without a write.
        if (bool(flags & mask) == on) return 0;
        // The other bits survive: setting mask 0x4000 in flags 0x0010 writes 0x4010, and clearing
        // it gives 0x0010 again.
        put16(info.finderInfo + 8, on ? UInt16(flags | mask) : UInt16(flags & ~mask));
        if (OSErr err = FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info)) return fail(err);
    } else {
        if (bool(info.nodeFlags & mask) == on) return 0;
        info.nodeFlags = on ? UInt16(info.nodeFlags | mask) : UInt16(info.nodeFlags & ~mask);
        if (OSErr err = FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info)) return fail(err);
    }
    return 0;
}

// UppercaseText takes a 16-bit length, so at most the first 32767 bytes are changed; anything
// beyond keeps its case. The text is passed by value, so the caller's string is untouched.
std::string upper(std::string text) {
    UppercaseText(text.data(), SInt16(std::min<std::size_t>(text.size(), 32767)));
    return text;
}

} // namespace

// --- path to reference ---------------------------------------------------------------------

SInt16 hfspath2url(const char* path, CFURLRef* url) {
    *url = urlof(path, kCFURLHFSPathStyle);
    return *url ? SInt16(0) : errfilesystem;
}

SInt16 posixpath2url(const char* path, CFURLRef* url) {
    if (!path || !*path) {
        *url = nullptr;
        return errfilesystem;
    }
    Handle h;
    // posix2posix works on a handle, so the path is copied into one first, without its terminating
    // zero.
    if (PtrToHand(path, &h, Size(std::strlen(path)))) {
        *url = nullptr;
        return errfilesystem;
    }
    // "~" is the home folder.
    posix2posix(h);
    // The size is asked for after posix2posix, since replacing "~" changes the length. The text is
    // copied out before the handle is disposed of.
    std::string text(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    *url = urlof(text.c_str(), kCFURLPOSIXPathStyle);
    return *url ? SInt16(0) : errfilesystem;
}

SInt16 hfspath2fsref(const char* path, FSRef* ref) {
    CFURLRef url = nullptr;
    if (hfspath2url(path, &url)) return errfilesystem;
    const bool found = CFURLGetFSRef(url, ref);
    CFRelease(url);
    return found ? SInt16(0) : SInt16(fnfErr);
}

SInt16 posixpath2fsref(const char* path, FSRef* ref) {
    CFURLRef url = nullptr;
    if (posixpath2url(path, &url)) return errfilesystem;
    const bool found = CFURLGetFSRef(url, ref);
    CFRelease(url);
    return found ? SInt16(0) : SInt16(fnfErr);
}

// --- items named by an HFS path -------------------------------------------------------------

SInt16 fscreatedir(const char* path) {
    if (!path || !*path) return errfilesystem;
    FSRef ref;
    // An existing folder is success, which makes the call repeatable; an existing file at the path
    // is 227.
    if (SInt16 found = itemof(path, &ref); found == 0) {
        FSCatalogInfo info;
        if (catalog(&ref, kFSCatInfoNodeFlags, &info) == noErr && (info.nodeFlags & kFSNodeIsDirectoryMask)) return 0;
        return errfilesystem;
    } else if (found == errfilesystem) {
        return fail(errfilesystem);
    }
    // Only the -43 case gets here: the path makes a URL but names nothing yet.
    FSRef folder;
    std::string leaf;
    // A -43 from placeof means that the enclosing folder is missing, and it is recorded as -4960.
    // Only the last folder of a path is created, not its parents.
    if (SInt16 err = placeof(path, &folder, &leaf)) return fail(err == fnfErr ? SInt16(coreFoundationUnknownErr) : err);
    const std::u16string name = unicodeof(leaf);
    if (OSErr err = FSCreateDirectoryUnicode(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0,
                                             nullptr, nullptr, nullptr, nullptr))
        return fail(err);
    return 0;
}

SInt16 fsdeletedir(const char* path) {
    FSRef ref;
    // A missing item is recorded as a missing folder, the same code that a file at this path gets
    // below.
    if (SInt16 err = itemof(path, &ref)) return fail(err == fnfErr ? SInt16(dirNFErr) : errfilesystem);
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoNodeFlags, &info)) return fail(err);
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask)) return fail(dirNFErr);
    // One attempt only: the unlocking and the busy retry of fsdeleteref are not applied here.
    if (OSErr err = FSDeleteObject(&ref)) return fail(err);
    return 0;
}

SInt16 fsdeletefile(const char* path) {
    FSRef ref;
    if (SInt16 err = itemof(path, &ref)) return fail(err);
    return fsdeleteref(&ref);
}

SInt16 fslockfile(const char* path) { return setflag(path, false, kFSNodeLockedMask, true); }
SInt16 fsunlockfile(const char* path) { return setflag(path, false, kFSNodeLockedMask, false); }
SInt16 fshidefile(const char* path) { return setflag(path, true, kIsInvisible, true); }

// Works on the flag stored with the item and returns system codes without writing lastsyserr. The
// set of paths behind fsextensionhidden is separate and is not changed here.
OSStatus LSSetExtensionHiddenForRef(const FSRef* ref, Boolean hide) {
    constexpr UInt16 extensionhidden = 0x0010;  // the Finder flag of a name shown without its extension
    FSCatalogInfo info;
    if (OSErr err = catalog(ref, kFSCatInfoFinderInfo, &info)) return err;
    const UInt16 flags = get16(info.finderInfo + 8);
    if (bool(flags & extensionhidden) == bool(hide)) return noErr;
    put16(info.finderInfo + 8, hide ? UInt16(flags | extensionhidden) : UInt16(flags & ~extensionhidden));
    return FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info);
}

SInt16 fsrenamefile(const char* oldpath, const char* newpath) {
    if (!oldpath || !newpath) return errfilesystem;
    // The whole paths are compared, not just the names: "Disk:Song.mov" and "Disk:SONG.mov" go on
    // to the rename, while "Disk:Tune.mov" in place of the second returns 0 here.
    if (upper(oldpath) != upper(newpath)) return 0;
    FSRef ref;
    if (SInt16 err = itemof(oldpath, &ref)) return fail(err);
    CFURLRef url = nullptr;
    if (hfspath2url(newpath, &url)) return fail(errfilesystem);
    // Only the last name of newpath is used, and the item stays in its folder. Case differences in
    // the folder names of newpath therefore have no effect.
    const std::string leaf = fsleafname(CFURLPosixPath(url));
    CFRelease(url);
    const std::u16string name = unicodeof(leaf);
    if (name.empty() || name.size() > 255) return fail(coreFoundationUnknownErr);
    if (OSErr err = FSRenameUnicode(&ref, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr))
        return fail(err);
    return 0;
}

SInt16 fscopyfile(const char* source, const char* destination) {
    FSRef from;
    if (itemof(source, &from)) return errfilesystem;
    // One item (the same path, or another spelling of it): nothing to do.
    FSRef existing;
    // Any failure to find the destination counts as absent here; placeof below then decides
    // whether the path can be used at all.
    const bool exists = itemof(destination, &existing) == 0;
    if (exists && FSCompareFSRefs(&from, &existing) == noErr) return 0;
    FSRef folder;
    std::string leaf;
    if (placeof(destination, &folder, &leaf)) return errfilesystem;
    // The path may spell an existing item differently from the disk. Taking the name from the
    // item's own path makes the final rename land on that item and not beside it under a second
    // name.
    if (exists) leaf = fsleafname([&] {
        std::string p;
        (void)FSRefPosixPath(&existing, &p);  // a reference just made has a path
        return p;
    }());
    FSCatalogInfo info;
    if (OSErr err = catalog(&from, kFSCatInfoFinderInfo | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes |
                                       kFSCatInfoNodeFlags, &info))
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) return errfilesystem;
    // The copy keeps only type and creator.
    UInt8 finder[16] = {};
    // The first eight bytes are type and creator; the remaining eight, which hold the Finder
    // flags, stay zero for a new file.
    std::memcpy(finder, info.finderInfo, 8);
    std::string folderpath, destpath;
    (void)FSRefPosixPath(&folder, &folderpath);  // a reference just made has a path
    destpath = fsjoin(folderpath, leaf);
    mode_t mode = 0666 & ~mode_t(0);
    if (exists) {
        FSCatalogInfo dest;
        if (OSErr err = catalog(&existing, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &dest)) return err;
        // A locked destination is refused before the temporary file is made.
        if (dest.nodeFlags & kFSNodeLockedMask) return errfilesystem;
        // The two copies depend on their order: the destination's 16 bytes come first, then the
        // source's type and creator replace the first eight. A replaced file so keeps its own
        // Finder flags.
        std::memcpy(finder, dest.finderInfo, 16);
        std::memcpy(finder, info.finderInfo, 8);
        struct stat st;
        if (::stat(destpath.c_str(), &st) == 0) mode = st.st_mode & 07777;
    }
    // The copy is made under a hidden name beside the destination (same
    // extension, so the same default type) and renamed over it when whole.
    std::random_device random;
    std::string temp;
    int fd = -1;
    // Only a name clash is retried, with a new random tag each time and at most 20 times; any
    // other open error ends the copy.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", unsigned(random()));
        temp = fsjoin(folderpath, ".vcopy" + std::string(tag) + "-" + leaf);
        // The prefix adds 15 bytes to the name: 6 for ".vcopy", 8 hex digits and a dash. When that
        // makes it too long, the original name and its extension are left out. The difference also
        // counts a separator, so the test errs towards the short name.
        if (temp.size() - folderpath.size() > 255) temp = fsjoin(folderpath, ".vcopy" + std::string(tag));
        // O_EXCL makes the open fail if the name is taken, so the copy cannot write into somebody
        // else's file.
        fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, exists ? mode : 0666);
        if (fd < 0 && errno != EEXIST) return errfilesystem;
    }
    if (fd < 0) return errfilesystem;
    ::close(fd);
    // The owner's write bit is added for the time of the copy, because a read-only mode taken from
    // the destination would stop the forks from being opened for writing. The exact mode is set
    // again just before the rename.
    if (exists) ::chmod(temp.c_str(), mode | S_IWUSR);
    // Every failure from here up to the rename must go through discard, or the temporary file and
    // its sidecar would be left in the folder. It returns 227 without writing lastsyserr.
    auto discard = [&] {
        ::unlink(temp.c_str());
        ::unlink(FSSidecarPath(temp).c_str());
        return errfilesystem;
    };
    FSRef tempref;
    if (fsmakeref(temp, &tempref, nullptr)) return discard();
    HFSUniStr255 rsrc;
    (void)FSGetResourceForkName(&rsrc);  // the name is a constant
    // A name length of 0 stands for the data fork; the resource fork is opened by its name.
    struct forkpass {
        UInt64 size;
        UniCharCount namelength;
        const UniChar* name;
    };
    const forkpass passes[] = {{info.dataLogicalSize, 0, nullptr}, {info.rsrcLogicalSize, rsrc.length, rsrc.unicode}};
    for (const forkpass& pass : passes) {
        // The temporary file starts empty, so an empty fork needs no work, and a source without
        // resource data gives the copy no resource fork.
        if (pass.size == 0) continue;
        // Zero means not opened. The closing code below tests for it, so a failed second open
        // still closes the first fork.
        SInt16 in = 0, out = 0;
        OSErr err = FSOpenFork(&from, pass.namelength, pass.name, fsRdPerm, &in);
        if (!err) err = FSOpenFork(&tempref, pass.namelength, pass.name, fsRdWrPerm, &out);
        // Each step runs only if those before it succeeded, and control still reaches the closes
        // whatever failed.
        if (!err) err = fslowcopy(in, out, SInt64(pass.size));
        if (!err) err = FSSetForkSize(out, fsFromStart, SInt64(pass.size));
        if (!err && pass.namelength == 0) err = FSFlushFork(out);
        OSErr closed = noErr;
        // The close of the written fork counts as part of the copy, since a write error may show
        // up only there.
        if (out) closed = FSCloseFork(out);
        if (in) (void)FSCloseFork(in);  // the fork was only read
        if (err || closed) return discard();
    }
    FSCatalogInfo set{};
    std::memcpy(set.finderInfo, finder, 16);
    // Both fields are tested separately, so a known type is kept even when the creator is 0.
    if (get32(set.finderInfo) == 0) put32(set.finderInfo, unknowntype);
    if (get32(set.finderInfo + 4) == 0) put32(set.finderInfo + 4, unknowntype);
    if (FSSetCatalogInfo(&tempref, kFSCatInfoFinderInfo, &set)) return discard();
    if (exists) ::chmod(temp.c_str(), mode);
    // Everything is complete: the copy takes the destination's place.
    const std::string tempside = FSSidecarPath(temp), destside = FSSidecarPath(destpath);
    // Looked up before the rename, while the temporary name is still in use. If the copy has no
    // sidecar, the one left by the replaced file must be removed, or it would be taken as
    // belonging to the new file.
    const bool sidecar = ::access(tempside.c_str(), F_OK) == 0;
    // On POSIX systems rename replaces the target in one step, so the destination name refers to
    // either the old file or the whole new one.
    if (::rename(temp.c_str(), destpath.c_str()) != 0) return discard();
    if (sidecar) ::rename(tempside.c_str(), destside.c_str());
    else ::unlink(destside.c_str());
    return 0;
}

SInt16 fsgetfilesize(const char* path, SInt32* size) {
    FSRef ref;
    if (SInt16 err = itemof(path, &ref)) return fail(err);
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info)) return fail(err);
    // Both forks are added in 64 bits before the limit is applied: 3000000000 bytes are reported
    // as 2147483647. On failure size is not written.
    const UInt64 total = info.dataLogicalSize + info.rsrcLogicalSize;
    *size = total >= UInt64(maxsize32) ? maxsize32 : SInt32(total);
    return 0;
}

SInt16 fsgetdiskfreespace(const char* path, SInt32* bytes) {
    FSRef ref;
    if (SInt16 err = itemof(path, &ref)) return fail(err);
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoVolume, &info)) return fail(err);
    FSVolumeInfo v;
    if (OSErr err = FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoFlags | kFSVolInfoSizes, &v, nullptr, nullptr))
        return fail(err);
    // Nothing can be written to a locked volume, so its free space is reported as 0 whatever the
    // volume says.
    if (v.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) *bytes = 0;
    else *bytes = v.freeBytes >= UInt64(maxsize32) ? maxsize32 : SInt32(v.freeBytes);
    return 0;
}

SInt16 fsgetfolderinfo(const char* path, SInt16* locked) {
    FSRef ref;
    if (SInt16 err = itemof(path, &ref)) return fail(err);
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoNodeFlags | kFSCatInfoVolume, &info)) return fail(err);
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask)) return errfilesystem;
    // A folder counts as locked through its own flag or through its volume. locked may be null
    // when the caller only wants to know that the folder exists.
    if (locked) *locked = (info.nodeFlags & kFSNodeLockedMask) || volumelocked(info.volume) ? 1 : 0;
    return 0;
}

SInt16 fsgetfileinfo(const char* path, SInt16* opendenied, SInt16* locked) {
    // The outputs are cleared first, so they hold 0 after a failed lookup too. Either may be null,
    // and the work for a null one is skipped.
    if (opendenied) *opendenied = 0;
    if (locked) *locked = 0;
    FSRef ref;
    bool found = false;
    if (locked) {
        if (SInt16 err = itemof(path, &ref)) return fail(err);
        found = true;
        FSCatalogInfo info;
        if (OSErr err = catalog(&ref, kFSCatInfoNodeFlags | kFSCatInfoVolume, &info)) return fail(err);
        *locked = (info.nodeFlags & kFSNodeLockedMask) || volumelocked(info.volume) ? 1 : 0;
    }
    if (!opendenied) return 0;
    // The reference from the lock check is reused; only a call without locked has to look the item
    // up here.
    if (!found)
        if (SInt16 err = itemof(path, &ref)) return fail(err);
    SInt16 fork = 0;
    // Permission is found out by trying: the fork is opened for reading and writing and closed at
    // once. Only the permission codes set opendenied; any other failure, such as a busy file,
    // leaves it 0 and the call still returns 0.
    OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork);
    if (!err) {
        (void)FSCloseFork(fork);  // the fork was only opened to try the permission
    } else if (err == permErr || err == afpAccessDenied || err == wPrErr) {
        *opendenied = 1;
    } else if (err == errFSForkNotFound) {
        // A file without a data fork is judged by its resource fork instead.
        HFSUniStr255 rsrc;
        (void)FSGetResourceForkName(&rsrc);  // the name is a constant
        err = FSOpenFork(&ref, rsrc.length, rsrc.unicode, fsRdWrPerm, &fork);
        if (!err) (void)FSCloseFork(fork);  // the fork was only opened to try the permission
        else if (err == permErr || err == afpAccessDenied) *opendenied = 1;
    }
    return 0;
}

Boolean fsfileistype(const char* path, OSType type) {
    if (!path) return false;
    // The type is spelt out as an extension, high byte first, with a dot in front: 'MooV' becomes
    // ".MooV".
    char wanted[6] = {'.', char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    // Types shorter than four letters are padded with spaces, which no extension has: 'mp3 '
    // becomes ".mp3". The loop stops at index 1, so the dot stays.
    for (int i = 4; i >= 1 && wanted[i] == ' '; --i) wanted[i] = 0;
    char extension[16];
    grabpathextension(path, extension);
    // The extension is tried first and without regard to case, so a match needs no file on disk.
    // Only then is the stored type compared, and that comparison is exact.
    if (*extension && upper(extension) == upper(wanted)) return true;
    FSRef ref;
    if (itemof(path, &ref)) return false;
    FSCatalogInfo info;
    if (catalog(&ref, kFSCatInfoFinderInfo, &info)) return false;
    return get32(info.finderInfo) == type;
}

// --- items named by a location -------------------------------------------------------------

OSErr fscreatefile(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator, FSSpec* spec,
                   FSRef* ref) {
    HFSUniStr255 unicode;
    if (!name || name[0] == 0 || stringtounistr255(name, &unicode)) return bdNamErr;
    FSRef folder;
    // An empty name stands for the folder itself, so a failure here concerns the folder; that is
    // why a plain not-found becomes dirNFErr.
    if (OSErr err = FSMakeFSRefPlain(vref, dirid, reinterpret_cast<ConstStr255Param>("\0"), &folder))
        return err == fnfErr ? OSErr(dirNFErr) : err;
    FSCatalogInfo info{};
    put32(info.finderInfo, type ? type : unknowntype);
    put32(info.finderInfo + 4, creator ? creator : unknowntype);
    FSRef made;
    OSErr err = FSCreateFileUnicode(&folder, unicode.length, unicode.unicode, kFSCatInfoFinderInfo, &info, &made,
                                    nullptr);
    // For a name already taken, err keeps dupFNErr while made is pointed at the existing file. The
    // outputs are then filled as usual and the code is returned at the end.
    if (err == dupFNErr) {
        if (FSMakeFSRefUnicode(&folder, unicode.length, unicode.unicode, 0, &made)) return err;
    } else if (err) {
        return err;
    }
    if (spec) (void)FSGetCatalogInfo(&made, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);  // the file was just made, so it is found
    if (ref) *ref = made;
    return err;
}

OSErr fsoverwritefile(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator, FSSpec* spec,
                      FSRef* ref) {
    OSErr err = fscreatefile(vref, dirid, name, type, creator, spec, ref);
    if (err != dupFNErr) return err;
    // A failed deletion returns 227 here, with the system's code in lastsyserr, unlike the system
    // codes of the other routes.
    if (SInt16 deleted = fspdeletefile(vref, dirid, name)) return deleted;
    // The outputs still name the deleted file at this point; the second creation replaces them
    // with the new one.
    return fscreatefile(vref, dirid, name, type, creator, spec, ref);
}

SInt16 fspdeletefile(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    FSRef ref;
    if (OSErr err = FSMakeFSRef(vref, dirid, name, &ref)) return fail(err);
    return fsdeleteref(&ref);
}

SInt16 fspcreatedir(SInt16 vref, SInt32 dirid, ConstStr255Param path, UInt32* nodeid, FSRef* ref) {
    if (!path || path[0] == 0) return errfilesystem;
    std::string text(reinterpret_cast<const char*>(path + 1), path[0]);
    // A folder path may end in a colon: "Clips:" becomes "Clips". A lone ":" is left empty and
    // refused.
    if (text.back() == ':') text.pop_back();
    if (text.empty()) return errfilesystem;
    // In HFS paths a leading colon means relative. Without it "Clips:New" would be read as
    // starting at a volume named Clips; ":Clips:New" starts at the given folder.
    if (text[0] != ':') text = ":" + text;
    fsplace place;
    if (fsresolvehfs(vref, dirid, text, &place)) return fail(coreFoundationUnknownErr);
    if (place.leafmac.empty() || place.leafmac.size() > 255) return fail(coreFoundationUnknownErr);
    FSRef made;
    if (place.exists) {
        struct stat st;
        // stat follows symbolic links, so a link to a folder is accepted as an existing folder.
        if (::stat(place.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(dupFNErr);
        if (OSErr err = fsmakeref(place.path, &made, nullptr)) return fail(err);
    } else {
        FSRef folder;
        if (OSErr err = fsmakeref(place.parent, &folder, nullptr)) return fail(err);
        const std::u16string name = unicodeof(fsleafname(place.path));
        if (OSErr err = FSCreateDirectoryUnicode(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                                                 0, nullptr, &made, nullptr, nullptr))
            return fail(err);
    }
    if (nodeid) {
        FSCatalogInfo info;
        catalog(&made, kFSCatInfoNodeID, &info);
        *nodeid = info.nodeID;
    }
    if (ref) *ref = made;
    return 0;
}

OSErr fspcreatedataref(SInt16 vref, SInt32 dirid, ConstStr255Param name, Handle* dataref, OSType* type) {
    if (!name || name[0] == 0) return bdNamErr;
    Handle folder;
    // With an empty name this gives the path of the folder itself. The file is never looked up,
    // which is why it need not exist.
    if (newgetlongpath(reinterpret_cast<ConstStr255Param>("\0"), vref, dirid, &folder, 0, nullptr)) return fnfErr;
    std::string hfs(reinterpret_cast<const char*>(derefread(folder)), std::size_t(GetHandleSize(folder)));
    DisposeHandle(folder);
    std::string posix, disk;
    if (FSFolderPosixPath(vref, UInt32(dirid), &posix)) return fnfErr;
    if (!FSNameToDisk(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]), &disk)) return bdNamErr;
    // Exactly one colon must separate folder and name: "Disk:Clips" and "a.mov" give
    // "Disk:Clips:a.mov", and a path already ending in a colon gets no second one.
    if (hfs.empty() || hfs.back() != ':') hfs += ":";
    hfs.append(reinterpret_cast<const char*>(name + 1), name[0]);
    // The record is built from both spellings of the same place, the HFS path in Mac Roman and the
    // POSIX path with the name as the disk holds it.
    const std::vector<UInt8> record = FSWriteMinimalAlias(hfs, fsjoin(posix, disk));
    Handle h;
    if (PtrToHand(record.data(), &h, Size(record.size()))) return memFullErr;
    *dataref = h;
    if (type) *type = FOUR_CHAR_CODE("alis");
    return noErr;
}

SInt16 fspopenresfile(SInt16 vref, SInt32 dirid, ConstStr255Param name, SInt8 permission, SInt16* refnum) {
    FSRef ref;
    if (OSErr err = FSMakeFSRef(vref, dirid, name, &ref)) return fail(err);
    HFSUniStr255 rsrc;
    (void)FSGetResourceForkName(&rsrc);  // the name is a constant
    if (OSErr err = FSOpenResourceFile(&ref, rsrc.length, rsrc.unicode, permission, refnum)) return fail(err);
    return 0;
}

// --- references and forks -------------------------------------------------------------------

SInt16 fsrefopenfile(const FSRef* ref, SInt16* forkref) {
    // A null or invalid reference gives 227 before any system call, so lastsyserr keeps its older
    // value.
    if (!ref || !FSRefIsValidNode(ref)) return errfilesystem;
    if (OSErr err = FSOpenFork(ref, 0, nullptr, fsRdWrPerm, forkref)) return fail(err);
    return 0;
}

SInt16 fsrefdeletefile(const FSRef* ref) { return fsdeleteref(ref); }

SInt16 fsdeleteref(const FSRef* ref) {
    FSCatalogInfo info;
    if (OSErr err = catalog(ref, kFSCatInfoNodeFlags, &info)) return fail(err);
    // The lock is cleared for good: if the deletion then fails, the file stays unlocked.
    if (info.nodeFlags & kFSNodeLockedMask) {
        info.nodeFlags &= UInt16(~kFSNodeLockedMask);
        if (OSErr err = FSSetCatalogInfo(ref, kFSCatInfoNodeFlags, &info)) return fail(err);
    }
    // waits runs from 0 to 10, which gives 11 attempts with 10 pauses of 50 ms, so a busy file
    // holds the caller for about half a second. Any other error ends the loop at once.
    for (int waits = 0;; ++waits) {
        const OSErr err = FSDeleteObject(ref);
        if (err == noErr) return 0;
        if (err != fBsyErr || waits >= 10) return fail(err);
        ::usleep(50000);
    }
}

// This and myFSCloseFork hand back the system's code as it is and do not write lastsyserr.
OSErr myFSOpenFork(const FSRef* ref, UniCharCount forknamelength, const UniChar* forkname, SInt8 permission,
                   SInt16* forkref) {
    return FSOpenFork(ref, forknamelength, forkname, permission, forkref);
}

OSErr myFSCloseFork(SInt16 forkref) { return FSCloseFork(forkref); }

OSErr fslowcopy(SInt16 source, SInt16 destination, SInt64 count) {
    if (count <= 0) return noErr;
    // Data forks are copied inside the system when it can.
    if (const OSErr err = FSCopyDataForks(source, destination, count); err != unimpErr) return err;
    // A bounded buffer: large forks are copied in 4 MB passes.
    const std::size_t size = std::size_t(std::min<SInt64>(count, SInt64(4) << 20));
    // Reached only when FSCopyDataForks answered unimpErr; any other result, success included, has
    // been returned already.
    std::vector<UInt8> buffer(size);
    SInt64 done = 0;
    while (done < count) {
        // The last pass takes what is left: 10 MB go in passes of 4, 4 and 2 MB. Offsets are
        // counted from the start of each fork, so the current positions of the two forks do not
        // matter.
        const ByteCount want = ByteCount(std::min<SInt64>(count - done, SInt64(size)));
        ByteCount got = 0;
        OSErr err = FSReadFork(source, fsFromStart, done, want, buffer.data(), &got);
        if (err) return err;
        // Fewer bytes than asked for without an error means that the source ended before count.
        if (got != want) return eofErr;
        ByteCount put = 0;
        err = FSWriteFork(destination, fsFromStart, done, got, buffer.data(), &put);
        if (err) return err;
        if (put != got) return ioErr;
        done += SInt64(got);
    }
    return noErr;
}

// --- places by POSIX path --------------------------------------------------------------------

OSErr fsitempath(SInt16 vref, SInt32 dirid, ConstStr255Param name, std::string* path) {
    if (!name || name[0] == 0) return bdNamErr;
    fsplace place;
    const std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    // An unknown folder is passed on as fnfErr; other codes are returned unchanged.
    if (OSErr err = fsresolvehfs(vref, dirid, text, &place)) return err == dirNFErr ? OSErr(fnfErr) : err;
    // A name that resolves to the folder itself or to the root names no item inside the folder.
    if (place.isfolderitself || place.isroot) return bdNamErr;
    *path = place.path;
    return noErr;
}

OSErr fsfolderid(const std::string& folder, SInt16* vref, SInt32* dirid) {
    std::string resolved;
    bool exists = false;
    if (fsresolveposix(folder, &resolved, &exists) || !exists) return dirNFErr;
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    UInt32 id = 0;
    // The ID is unsigned 32 bits but travels as a signed dirid. An ID above 0x7FFFFFFF so looks
    // negative, and is cast back to UInt32 where a path is made from it, as in fsfreebytes.
    if (OSErr err = FSPosixPathIdentity(resolved, vref, &id)) return err;
    *dirid = SInt32(id);
    return noErr;
}

int fsiteminfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool* locked, OSType* type, OSType* creator) {
    std::string path;
    // Every failure counts as nothing there, including a bad name or unknown folder. The outputs
    // are written only when the result is 1, so callers must not read them after 0 or 2.
    if (fsitempath(vref, dirid, name, &path)) return 0;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return 2;
    *locked = fslocked(path, st);
    UInt8 info[32];
    (void)fsfinderinfo(path, st, info, nullptr);  // finder info that cannot be read is zero
    *type = get32(info);
    *creator = get32(info + 4);
    return 1;
}

namespace {

// Built on first use. Entries are compared as plain text, so a path must be spelt exactly as it
// was stored to be found.
std::set<std::string>& hiddenextensions() {
    static std::set<std::string> paths;
    return paths;
}

} // namespace

OSErr fssetfileinfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator,
                    bool hideextension) {
    FSRef ref;
    if (OSErr err = FSMakeFSRef(vref, dirid, name, &ref)) return err;
    FSCatalogInfo info;
    if (OSErr err = catalog(&ref, kFSCatInfoFinderInfo, &info)) return err;
    // Only the first eight bytes change; the Finder flags read above go back as they were. Unlike
    // fscreatefile, a type or creator of 0 is written as 0.
    put32(info.finderInfo, type);
    put32(info.finderInfo + 4, creator);
    if (OSErr err = FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info)) return err;
    // The key is the path made from the reference, not from the name given. The set is changed
    // only after the Finder information has been written, so a failed call leaves it alone.
    std::string path;
    (void)FSRefPosixPath(&ref, &path);  // a reference just set has a path
    if (hideextension) hiddenextensions().insert(path);
    else hiddenextensions().erase(path);
    return noErr;
}

bool fsextensionhidden(const std::string& path) { return hiddenextensions().count(path) != 0; }
void fssetextensionhidden(const std::string& path, bool hide) {
    if (hide) hiddenextensions().insert(path);
    else hiddenextensions().erase(path);
}

// A failure also gives 0, so the result cannot tell a full volume from an unknown folder.
SInt64 fsfreebytes(SInt16 vref, SInt32 dirid) {
    std::string path;
    if (FSFolderPosixPath(vref, UInt32(dirid), &path)) return 0;
    struct statvfs volume;
    if (::statvfs(path.c_str(), &volume) != 0) return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened first so that the product is made in 64 bits, and no
    // 32-bit limit is applied here.
    return SInt64(volume.f_bavail) * SInt64(volume.f_frsize);
}
