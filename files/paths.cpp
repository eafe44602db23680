/*
 * Turns path texts held in handles (HFS with colons, or POSIX beginning with "/" or "~") into a
 * volume, a folder ID and a name, and turns items back into path texts. A script's path goes
 * through decomposepath, which takes one of the roads in splitpath and then refuses sidecar names;
 * scriptpathref and scriptposixpath build on its result. Incomplete texts are completed from
 * mainglobals: a bare name from the default folder, a leading colon from the current window's
 * project. The short converters hand their work to convertPathTypeAndEncoding, which rewrites the
 * handle in place. Handles and URLs given out belong to the caller.
 */
#include "files/paths.h"

#include "files/filelayer.h"
#include "files/locate.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <cstdlib>
#include <cstring>

namespace {

// Copies the bytes out, so the text stays valid when the handle moves or is disposed of. Trailing
// zero bytes are dropped, so a null-terminated text compares and converts like a plain one; a null
// handle gives an empty text.
std::string textof(Handle h) {
    if (!h) return {};
    std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    while (!t.empty() && t.back() == '\0') t.pop_back();
    return t;
}

// Cuts at 255 bytes without reporting it, so a caller for whom a shortened name would be wrong has
// to check the size first.
void setstr(StringPtr out, std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// True at the 32nd byte in a row without a colon. splitpath uses this to keep such paths away from
// FSMakeFSSpec and send them down the long road.
bool longcomponent(std::string_view text) {
    std::size_t run = 0;
    for (char c : text) {
        run = c == ':' ? 0 : run + 1;
        if (run > 31) return true;
    }
    return false;
}

// The volume and folder of the current window's project, else the default folder.
void projectfolder(SInt16* vref, SInt32* dirid) {
    if (const starfile* p = mainglobals.curwind.proj) {
        *vref = p->vrefnum;
        *dirid = p->parentdirid;
    } else {
        *vref = mainglobals.defvol;
        *dirid = mainglobals.defdir;
    }
}

// The volume and folder ID of a folder path.
OSErr identity(const std::string& folder, SInt16* vref, SInt32* dirid) {
    // The ID goes through an unsigned local, and dirid is written only on success.
    UInt32 id;
    if (OSErr err = FSPosixPathIdentity(folder, vref, &id)) return err;
    *dirid = SInt32(id);
    return noErr;
}

// The tilde counts only alone or before a slash: "~/a" is POSIX, while "~a" is read as an HFS
// name.
bool ispositext(std::string_view t) { return !t.empty() && (t[0] == '/' || t == "~" || t.rfind("~/", 0) == 0); }

// The full HFS path of a folder, without its trailing ":".
SInt16 folderhfspath(SInt16 vref, SInt32 dirid, std::string* full) {
    Handle folder;
    // The zero length byte makes an empty Pascal name, which asks for the path of the folder
    // itself.
    if (SInt16 err = newgetlongpath(reinterpret_cast<ConstStr255Param>("\0"), vref, dirid, &folder, 0, nullptr))
        return err;
    *full = textof(folder);
    DisposeHandle(folder);
    // Callers append ":" and a name or a text that begins with a colon, so a colon left here would
    // be doubled.
    if (!full->empty() && full->back() == ':') full->pop_back();
    return 0;
}

// A POSIX path: its folder must exist; the name is its last component.
SInt16 decomposeposix(const std::string& text, StringPtr name, SInt16* vref, SInt32* dirid, CFURLRef* url) {
    Handle h;
    if (PtrToHand(text.data(), &h, Size(text.size()))) return errnomemory;
    // Expands a leading "~" and turns the Mac Roman text into UTF-8, the form in which the path is
    // resolved.
    posix2posixutf(h);
    const std::string utf8 = textof(h);
    DisposeHandle(h);
    std::string resolved;
    bool exists = false;
    // exists is not consulted, because the item itself may be missing. A bad name becomes
    // errfilesystem, every other failure errnofolder.
    if (OSErr err = fsresolveposix(utf8, &resolved, &exists)) return err == bdNamErr ? errfilesystem : errnofolder;
    // The root has no parent folder and no last component that could be returned.
    if (resolved == "/") return errfilesystem;
    std::string mac;
    if (!FSNameFromDisk(fsleafname(resolved), &mac) || mac.size() > 255) return errnotmacroman;
    // Locals take the identity first, so vref, dirid and name keep their old values when the
    // folder cannot be identified.
    SInt16 v;
    SInt32 d;
    if (identity(fsparentpath(resolved), &v, &d)) return errnofolder;
    setstr(name, mac);
    *vref = v;
    *dirid = d;
    if (url) *url = CFURLCreateWithPosixPath(resolved, false);
    return 0;
}

// decomposepath's roads, before the name is checked.
SInt16 splitpath(Handle path, StringPtr name, SInt16* vref, SInt32* dirid, CFURLRef* url) {
    // Cleared before any road is taken, so every error return leaves the caller a null URL and
    // nothing to release.
    if (url) *url = nullptr;
    const std::string text = textof(path);
    if (ispositext(text)) return decomposeposix(text, name, vref, dirid, url);
    if (text.empty() || text.find(':') == std::string::npos) {
        // A bare name in the given or default folder.
        if (text.size() > 255) return errfilesystem;
        // vref and dirid are input as well as output: a zero in either is replaced by the default,
        // each on its own. An empty text also takes this road and gives the folder with an empty
        // name.
        if (*vref == 0) *vref = mainglobals.defvol;
        if (*dirid == 0) *dirid = mainglobals.defdir;
        std::string folder;
        // Needed even when no URL is wanted, since it also rejects a volume and folder ID that
        // lead to no folder.
        if (FSFolderPosixPath(*vref, UInt32(*dirid), &folder)) return errfilesystem;
        setstr(name, text);
        if (url) {
            std::string disk;
            // The URL needs the name as it is written on disk, which can differ from the Mac Roman
            // text.
            if (!FSNameToDisk(text, &disk)) return errfilesystem;
            *url = CFURLCreateWithPosixPath(fsjoin(folder, disk), false);
        }
        return 0;
    }
    // The short road fits only a path that goes into a Str255, has no component above 31 bytes and
    // needs no URL. Everything else takes the long road below.
    if (text.size() < 256 && !url && !longcomponent(text)) {
        SInt16 v = *vref;
        SInt32 d = *dirid;
        // Without a given folder, ":src:a.c" starts at the project's folder. The IDs are stored at
        // once, so the long road starts from the same place if FSMakeFSSpec fails.
        if (text[0] == ':' && v == 0 && d == 0) {
            projectfolder(&v, &d);
            *vref = v;
            *dirid = d;
        }
        Str255 short_;
        setstr(short_, text);
        FSSpec spec;
        const OSErr err = FSMakeFSSpec(v, d, short_, &spec);
        // fnfErr is accepted because the item need not exist yet; the spec's folder and name are
        // used all the same. Any other error falls through to the long road.
        if (err == noErr || err == fnfErr) {
            *vref = spec.vRefNum;
            *dirid = spec.parID;
            std::memcpy(name, spec.name, std::size_t(spec.name[0]) + 1);
            return 0;
        }
    }
    // The long road: a full path text, its URL, folder and name.
    std::string full;
    // A partial path gets its folder in front: folder "Disk:Work" and text ":a.c" give
    // "Disk:Work:a.c". Other texts that reach this point begin with their volume.
    if (text[0] == ':') {
        SInt16 v = *vref;
        SInt32 d = *dirid;
        if (v == 0 && d == 0) projectfolder(&v, &d);
        if (SInt16 err = folderhfspath(v, d, &full)) return err;
        full += text;
    } else {
        full = text;
    }
    // Once hfspath2url has succeeded, made is owned here: each return below must either release it
    // or hand it to the caller.
    CFURLRef made = nullptr;
    if (SInt16 err = hfspath2url(full.c_str(), &made)) return err;
    const std::string posix = CFURLPosixPath(made);
    std::string mac;
    if (!FSNameFromDisk(fsleafname(posix), &mac) || mac.empty() || mac.size() > 255) {
        CFRelease(made);
        return errnotmacroman;
    }
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, made);
    FSRef folder;
    // Only the parent is looked up on disk, because its node ID and volume are the result. The
    // item itself may be missing, its folder may not.
    const bool found = parent && CFURLGetFSRef(parent, &folder);
    if (parent) CFRelease(parent);
    FSCatalogInfo info;
    if (!found || FSGetCatalogInfo(&folder, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr)) {
        CFRelease(made);
        return errnofolder;
    }
    setstr(name, mac);
    *vref = info.volume;
    *dirid = SInt32(info.nodeID);
    // The URL passes to a caller that asked for it, who then has to release it.
    if (url) *url = made;
    else CFRelease(made);
    return 0;
}

} // namespace

// vref and dirid must hold a starting folder or zeros on entry. On an error they and name may
// already have changed, so only the returned code tells whether they count.
SInt16 decomposepath(Handle path, StringPtr name, SInt16* vref, SInt32* dirid, CFURLRef* url) {
    const SInt16 err = splitpath(path, name, vref, dirid, url);
    // A sidecar's name (another file's Finder information and resource fork)
    // names no item, whichever road the text took: nothing may be written,
    // made, opened or deleted there in its place.
    if (err || !FSIsSidecarName(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]))) return err;
    // The split had succeeded, so a URL may exist; it is released and cleared to keep the rule
    // that an error hands out none.
    if (url && *url) {
        CFRelease(*url);
        *url = nullptr;
    }
    return errfilesystem;
}

// Starts with zero IDs, which lets decomposepath fill in the default folder or the project's
// folder.
SInt16 scriptpathref(Handle path, FSRef* ref) {
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (SInt16 err = decomposepath(path, name, &vref, &dirid)) return err;
    return FSMakeFSRef(vref, dirid, name, ref);
}

// Gives a full path as text. An empty path succeeds with an empty result, and a path that already
// begins with its volume is copied without looking at the disk.
SInt16 scripthfspath(Handle path, std::string* full) {
    full->clear();
    const std::string text = textof(path);
    if (text.empty()) return 0;
    if (ispositext(text)) {
        Handle h;
        if (PtrToHand(text.data(), &h, Size(text.size()))) return errnomemory;
        posix2hfs(h);
        *full = textof(h);
        DisposeHandle(h);
        return 0;
    }
    const bool bare = text.find(':') == std::string::npos;
    if (!bare && text[0] != ':') {
        *full = text;
        return 0;
    }
    SInt16 vref = mainglobals.defvol;
    SInt32 dirid = mainglobals.defdir;
    // A bare name stays with the default folder, a leading colon moves to the project's. With
    // folder "Disk:Work", "a.c" gains a colon and becomes "Disk:Work:a.c"; ":a.c" brings its own.
    if (!bare) projectfolder(&vref, &dirid);
    if (SInt16 err = folderhfspath(vref, dirid, full)) return err;
    *full += bare ? ":" + text : text;
    return 0;
}

// Returns UTF-8, with an empty string as the only sign of failure.
std::string scriptposixpath(Handle path) {
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    CFURLRef url = nullptr;
    const SInt16 err = decomposepath(path, name, &vref, &dirid, &url);
    if (!err && url) {
        std::string posix = CFURLPosixPath(url);
        CFRelease(url);
        return posix;
    }
    // A full path whose folder is missing stays as written, so that writing
    // there fails as it would.
    const std::string text = textof(path);
    // Only a missing folder is forgiven, and only for a full path; a text beginning with a colon
    // gives an empty result.
    if (err != errnofolder || text.empty() || text[0] == ':') return {};
    Handle copy;
    if (PtrToHand(text.data(), &copy, Size(text.size()))) return {};
    const SInt16 style = ispositext(text) ? pathstyleposix : pathstylehfs;
    convertPathTypeAndEncoding(copy, style, encodingmacroman, pathstyleposix, encodingutf8);
    std::string written = textof(copy);
    DisposeHandle(copy);
    // A failed conversion leaves the copy in its old form, so a result that does not begin with a
    // slash is treated as a failure.
    return written.empty() || written[0] != '/' ? std::string() : written;
}

OSErr FSMakeLongFSSpec(SInt16 vref, SInt32 dirid, Handle path, FSSpec* spec, void*, Boolean* flag1, Boolean* flag2) {
    // Both flags get these fixed values before any check, whatever the result turns out to be.
    if (flag1) *flag1 = true;
    if (flag2) *flag2 = false;
    std::string text = textof(path);
    // With both IDs given, the text is taken relative to that folder, and one leading colon is
    // dropped: "Disk:Work" with ":a.c" or "a.c" gives "Disk:Work:a.c". Otherwise the text has to
    // be a path with a colon in it.
    if (vref != 0 && dirid != 0) {
        FSRef folder;
        Handle hfs;
        if (FSMakeFSRef(vref, dirid, reinterpret_cast<ConstStr255Param>("\0"), &folder) ||
            FSRefMakeHFSPath(&folder, &hfs))
            return fnfErr;
        std::string base = textof(hfs);
        DisposeHandle(hfs);
        if (!base.empty() && base.back() == ':') base.pop_back();
        if (!text.empty() && text[0] == ':') text.erase(0, 1);
        text = base + ":" + text;
    }
    if (text.find(':') == std::string::npos) return fnfErr;
    CFURLRef url = nullptr;
    if (hfspath2url(text.c_str(), &url)) return fnfErr;
    const std::string posix = CFURLPosixPath(url);
    CFRelease(url);
    std::string parent;
    bool exists;
    // The folder must exist, or the result is dirNFErr. The last component is left to
    // FSMakeFSSpec, whose answer is returned as it is.
    if (fsresolveposix(fsparentpath(posix), &parent, &exists) || !exists) return dirNFErr;
    SInt16 v;
    SInt32 d;
    if (identity(parent, &v, &d)) return dirNFErr;
    std::string mac;
    if (!FSNameFromDisk(fsleafname(posix), &mac)) return bdNamErr;
    Str255 leaf;
    setstr(leaf, mac);
    return FSMakeFSSpec(v, d, leaf, spec);
}

OSErr FSMakeFSRef(SInt16 vref, SInt32 dirid, ConstStr255Param name, FSRef* ref) {
    if (!ref) return paramErr;
    static const UInt8 empty[1] = {0};
    if (!name) name = empty;
    // Without a folder the name has to carry its own location: "Disk:a.c" and ":a.c" pass on,
    // while "a.c" or an empty name gives fnfErr. A null name was replaced by an empty one above.
    if (vref == 0 && dirid == 0) {
        if (name[0] == 0) return fnfErr;
        const std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
        if (text[0] != ':' && text.find(':') == std::string_view::npos) return fnfErr;
    }
    return FSMakeFSRefPlain(vref, dirid, name, ref);
}

OSErr FSMakePath(SInt16 vref, SInt32 dirid, ConstStr255Param name, UInt8* path, UInt32 maxsize) {
    if (!path) return paramErr;
    FSRef ref;
    // The rules of FSMakeFSRef for names apply here, and path stays unwritten when they reject the
    // name.
    if (OSErr err = FSMakeFSRef(vref, dirid, name, &ref)) return err;
    return FSRefMakePath(&ref, path, maxsize);
}

OSErr FSRefMakeFSSpec(const FSRef* ref, FSSpec* spec) {
    if (!spec) return paramErr;
    // kFSCatInfoNone with a null info block requests no catalog data, only the spec.
    return FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
}

OSErr FSRefGetFileName(const FSRef* ref, StringPtr name) {
    // Emptied first, so each error return leaves a valid empty Pascal string.
    name[0] = 0;
    std::string path;
    if (FSRefPosixPath(ref, &path)) return errnomemory;
    std::string mac;
    const fsvolume* volume = fsvolumeofpath(path);
    // At a mount point the last path component is not the volume's name, as with "/", so the name
    // comes from the volume record.
    const std::string leaf = volume && volume->mountpoint == path ? volume->name : fsleafname(path);
    if (leaf.empty()) return errnomemory;
    if (!FSNameFromDisk(leaf, &mac) || mac.size() > 255) return errnotmacroman;
    setstr(name, mac);
    return 0;
}

namespace {

// Gives a Mac Roman path in either style. out is written only on success, and the new handle
// carries no terminating zero.
OSErr makepath(const FSRef* ref, Handle* out, CFURLPathStyle style) {
    CFURLRef url = CFURLCreateFromFSRef(nullptr, ref);
    if (!url) return errnomemory;
    CFStringRef text = CFURLCopyFileSystemPath(url, style);
    // Read before the URL is released; the flag is needed further down for the closing separator.
    const bool folder = CFURLHasDirectoryPath(url);
    CFRelease(url);
    if (!text) return errnomemory;
    const CFIndex length = CFStringGetLength(text);
    const CFStringEncoding encoding = kCFStringEncodingMacRoman;
    std::string bytes(std::size_t(CFStringGetMaximumSizeForEncoding(length, encoding)) + 1, '\0');
    CFIndex used = 0;
    const CFIndex converted =
        CFStringGetBytes(text, CFRangeMake(0, length), encoding, 0, false,
                         reinterpret_cast<UInt8*>(bytes.data()), CFIndex(bytes.size()), &used);
    CFRelease(text);
    // With a loss byte of 0, CFStringGetBytes stops at the first character that Mac Roman lacks. A
    // count below length therefore means a partial path, which is refused.
    if (converted != length) return errnotmacroman;
    bytes.resize(std::size_t(used));
    // A folder's path ends with its separator, added only when absent: "Disk:Work" becomes
    // "Disk:Work:", while "/" stays a single slash.
    if (folder) {
        const char end = style == kCFURLHFSPathStyle ? ':' : '/';
        if (bytes.empty() || bytes.back() != end) bytes.push_back(end);
    }
    Handle h;
    if (PtrToHand(bytes.data(), &h, Size(bytes.size()))) return errnomemory;
    *out = h;
    return noErr;
}

} // namespace

OSErr FSRefMakeHFSPath(const FSRef* ref, Handle* path) { return makepath(ref, path, kCFURLHFSPathStyle); }
OSErr FSRefMakePOSIXPath(const FSRef* ref, Handle* path) { return makepath(ref, path, kCFURLPOSIXPathStyle); }

// Works like makepath in HFS style, but starts from a URL, which stays the caller's to release. A
// null URL gives errfilesystem.
SInt16 furltonewpath(CFURLRef url, Handle* path) {
    if (!url) return errfilesystem;
    CFStringRef text = CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle);
    if (!text) return errfilesystem;
    const CFIndex length = CFStringGetLength(text);
    std::string bytes(std::size_t(length) * 3 + 2, '\0');
    CFIndex used = 0;
    const CFIndex converted = CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false,
                                               reinterpret_cast<UInt8*>(bytes.data()), CFIndex(bytes.size()), &used);
    CFRelease(text);
    if (converted != length) return errnotmacroman;
    bytes.resize(std::size_t(used));
    // CFURLHasDirectoryPath judges the URL's own text, so the colon depends on how the URL was
    // made and not on what is on disk.
    if (CFURLHasDirectoryPath(url) && (bytes.empty() || bytes.back() != ':')) bytes.push_back(':');
    Handle h;
    if (PtrToHand(bytes.data(), &h, Size(bytes.size()))) return errnomemory;
    *path = h;
    return 0;
}

OSErr FSPosixPathMakeFSSpec(const char* path, FSSpec* spec, Boolean* isfolder) {
    if (!spec) return paramErr;
    FSRef ref;
    const OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, isfolder);
    // An existing item needs no splitting. What follows handles a missing one by resolving its
    // folder and naming the last component in it.
    if (!err) return FSRefMakeFSSpec(&ref, spec);
    const char* slash = std::strrchr(path, '/');
    if (!slash) return err;
    // The slash stays with the folder: "/work/new.c" gives "/work/", and "/new.c" gives "/"
    // instead of an empty path.
    const std::string folder(path, std::size_t(slash - path + 1));
    FSRef parent;
    if (OSErr perr = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &parent, nullptr)) return perr;
    FSCatalogInfo info;
    if (OSErr cerr = FSGetCatalogInfo(&parent, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr, nullptr))
        return cerr;
    std::string mac;
    if (!FSNameFromDisk(slash + 1, &mac) || mac.size() > 255) return bdNamErr;
    Str255 leaf;
    setstr(leaf, mac);
    return FSMakeFSSpec(info.volume, SInt32(info.nodeID), leaf, spec);
}

OSErr FSHFSPathMakeFSSpec(const char* path, FSSpec* spec, Boolean* isfolder) {
    Handle h;
    if (OSErr err = PtrToHand(path, &h, Size(std::strlen(path)))) return err;
    // FSPathMakeRef, which the next routine calls, takes UTF-8 POSIX paths, so both style and
    // encoding change here.
    convertPathTypeAndEncoding(h, pathstylehfs, encodingmacroman, pathstyleposix, encodingutf8);
    const std::string posix = textof(h);
    DisposeHandle(h);
    return FSPosixPathMakeFSSpec(posix.c_str(), spec, isfolder);
}

// Rewrites the handle in place and reports nothing. When a step fails the text stays unconverted,
// so a caller that must know has to inspect the result, as scriptposixpath does.
void convertPathTypeAndEncoding(Handle h, SInt16 fromstyle, UInt32 fromencoding, SInt16 tostyle,
                                UInt32 toencoding) {
    if (!h || GetHandleSize(h) <= 0) return;
    std::string text(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    // Trailing zeros are counted, kept out of the conversion and put back afterwards, so a
    // null-terminated text stays null-terminated.
    std::size_t nuls = 0;
    while (!text.empty() && text.back() == '\0') text.pop_back(), ++nuls;
    // The home folder replaces the tilde alone: with HOME "/home/u", "~/a" becomes "/home/u/a".
    if (fromstyle == pathstyleposix && !text.empty() && text[0] == '~') {
        const char* home = std::getenv("HOME");
        std::string replaced = (home ? std::string(home) : std::string()) + text.substr(1);
        if (fromencoding == encodingmacroman) {
            std::string mac;
            // The home path is converted before joining, so that the text does not mix UTF-8 and
            // Mac Roman bytes. If that fails, the bytes of HOME are used unchanged.
            if (Utf8ToMacRoman(home ? home : "", mac)) replaced = mac + text.substr(1);
        }
        text = replaced;
        // The expanded text is stored right away and so remains in the handle even if a later step
        // gives up.
        std::string stored = text + std::string(nuls, '\0');
        SetHandleSize(h, Size(stored.size()));
        if (MemError()) return;
        std::memcpy(deref(h), stored.data(), stored.size());
    }
    if (text.empty()) return;
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                fromencoding == encodingutf8 ? kCFStringEncodingUTF8 : kCFStringEncodingMacRoman, false);
    if (!string) return;
    CFURLRef url = CFURLCreateWithFileSystemPath(
        nullptr, string, fromstyle == pathstylehfs ? kCFURLHFSPathStyle : kCFURLPOSIXPathStyle, false);
    CFRelease(string);
    if (!url) return;
    // A relative path is resolved against the URL's base here, so the output is a full path.
    CFURLRef absolute = CFURLCopyAbsoluteURL(url);
    CFRelease(url);
    if (!absolute) return;
    CFStringRef out =
        CFURLCopyFileSystemPath(absolute, tostyle == pathstylehfs ? kCFURLHFSPathStyle : kCFURLPOSIXPathStyle);
    CFRelease(absolute);
    if (!out) return;
    const CFIndex length = CFStringGetLength(out);
    const CFStringEncoding encoding = toencoding == encodingutf8 ? kCFStringEncodingUTF8 : kCFStringEncodingMacRoman;
    std::string bytes(std::size_t(CFStringGetMaximumSizeForEncoding(length, encoding)) + 1, '\0');
    CFIndex used = 0;
    const CFIndex converted = CFStringGetBytes(out, CFRangeMake(0, length), encoding, 0, false,
                                               reinterpret_cast<UInt8*>(bytes.data()), CFIndex(bytes.size()), &used);
    CFRelease(out);
    // A path that cannot be written whole leaves the handle as it was.
    if (converted != length) return;
    bytes.resize(std::size_t(used));
    bytes.append(nuls, '\0');
    // Resizing can move the block, so the handle is dereferenced only afterwards; if it fails,
    // nothing is copied.
    SetHandleSize(h, Size(bytes.size()));
    if (MemError()) return;
    std::memcpy(deref(h), bytes.data(), bytes.size());
}

// In these names "utf" marks a UTF-8 side; a side without it is Mac Roman. Even with the same form
// on both sides the call has an effect: it expands "~" and makes the path absolute.
void posixutf2posixutf(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingutf8, pathstyleposix, encodingutf8); }
void posix2posixutf(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingmacroman, pathstyleposix, encodingutf8); }
void posixutf2posix(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingutf8, pathstyleposix, encodingmacroman); }
void posix2posix(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingmacroman, pathstyleposix, encodingmacroman); }
void posixutf2hfs(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingutf8, pathstylehfs, encodingmacroman); }
void posix2hfs(Handle h) { convertPathTypeAndEncoding(h, pathstyleposix, encodingmacroman, pathstylehfs, encodingmacroman); }
void hfs2posix(Handle h) { convertPathTypeAndEncoding(h, pathstylehfs, encodingmacroman, pathstyleposix, encodingmacroman); }
void hfs2posixutf(Handle h) { convertPathTypeAndEncoding(h, pathstylehfs, encodingmacroman, pathstyleposix, encodingutf8); }

Boolean handispath(Handle text) {
    if (!text) return false;
    const Size n = GetHandleSize(text);
    if (n <= 0) return false;
    const UInt8* t = derefread(text);
    if (std::memchr(t, ':', std::size_t(n))) return true;
    // A slash counts only at the front, so "a/b" is a plain name, as HFS names may contain
    // slashes. The size test guards the read of t[1].
    return t[0] == '/' || (n >= 2 && t[0] == '~' && t[1] == '/');
}

namespace {

// Appends c unless it is already the last byte, so repeated calls add nothing. A null handle
// succeeds without change, and an empty one receives c.
SInt16 terminate(Handle h, UInt8 c) {
    if (!h) return 0;
    const Size n = GetHandleSize(h);
    if (n > 0 && derefread(h)[n - 1] == c) return 0;
    return PtrAndHand(&c, h, 1) ? errnomemory : SInt16(0);
}

} // namespace

SInt16 crterminate(Handle h) { return terminate(h, 13); }
SInt16 nullterminate(Handle h) { return terminate(h, 0); }

// extension needs room for 6 bytes: the dot, up to 4 characters and the zero. It is empty whenever
// no extension is accepted.
void grabpathextension(const char* path, char* extension) {
    extension[0] = 0;
    if (!path) return;
    const std::size_t n = std::strlen(path);
    if (n < 1 || n > 8181) return;
    const char* dot = std::strrchr(path, '.');
    if (!dot) return;
    const std::size_t after = n - std::size_t(dot - path) - 1;
    if (after < 1 || after > 4) return;
    // An ending made of digits alone, such as ".2", is not taken as an extension.
    bool digits = true;
    for (const char* c = dot + 1; *c; ++c) digits = digits && *c >= '0' && *c <= '9';
    if (digits) return;
    // Copies the dot, the characters and the closing zero: for "main.c" after is 1, and the 3
    // bytes are ".c" and the zero.
    std::memcpy(extension, dot, after + 2);
}

void grabfilextension(ConstStr255Param name, StringPtr extension) {
    extension[0] = 0;
    if (!name || name[0] == 0) return;
    // Searches backwards for the last dot. Unlike grabpathextension it accepts any length and
    // digits, so extension must have room for a full Str255.
    for (int i = name[0]; i >= 1; --i)
        if (name[i] == '.') {
            // A dot at the very end has nothing after it, so the extension stays empty.
            if (i == name[0]) return;
            // The length includes the dot: "main.c" has length 6 and its dot at 5, so 2 bytes,
            // ".c", are copied.
            extension[0] = UInt8(name[0] - i + 1);
            std::memcpy(extension + 1, name + i, extension[0]);
            return;
        }
}
