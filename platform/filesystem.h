// The Linux side of the File Manager, for the file layer above it: POSIX
// paths of volumes, folders and items, HFS path resolution, sidecars and the
// node table. Paths here are absolute, lexically normal and UTF-8.
#pragma once

#include "platform/files.h"

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

struct fsvolume {
    SInt16 vref = 0;
    std::string mountpoint;
    std::string name;  // UTF-8
    std::string fstype;
    std::string source;
    bool readonly = false;
};

// An absolute path normalised lexically: no ".", "..", empty components or
// trailing slash ("/" for the root).
std::string fslexicalpath(const std::string& path);

// The deepest mounted volume holding the path (the root volume at least).
const fsvolume* fsvolumeofpath(const std::string& path);
const fsvolume* fsvolumebyref(SInt16 vref);
// The volume of a Mac Roman name, compared without regard to case.
const fsvolume* fsvolumebyname(std::string_view macname);

// Where an HFS path leads: the item's path (actual names where they exist),
// its folder, and whether it exists.
struct fsplace {
    std::string path;
    std::string parent;
    std::string leafmac;       // the last component, Mac Roman
    SInt16 vref = 0;
    bool exists = false;
    bool isroot = false;       // the path names a volume
    bool isfolderitself = false;
    bool trailingcolon = false;
};
// Resolves a name or HFS path (full "Vol:a:b", relative ":a:b" or a bare
// name) against a folder (volume and folder 0: the current directory).
// dirNFErr/nsvErr when a folder on the way is missing; a missing last
// component is not an error (exists false); bdNamErr when the last component
// is a sidecar's name (FSLookupName).
[[nodiscard]] OSErr fsresolvehfs(SInt16 vref, SInt32 dirid, std::string_view macpath, fsplace* place);
// Resolves a POSIX path (relative to the current directory) the same way,
// each component exact then case-folded; dirNFErr when a folder is missing,
// bdNamErr for a sidecar's name.
[[nodiscard]] OSErr fsresolveposix(const std::string& path, std::string* resolved, bool* exists);

[[nodiscard]] OSErr fsmakeref(const std::string& path, FSRef* ref, struct stat* st);
UInt32 fsregisternode(const std::string& path, const struct stat& st, SInt16* vref);
[[nodiscard]] OSErr fsspecofpath(const std::string& path, FSSpec* spec);
std::string fsjoin(const std::string& folder, const std::string& name);
std::string fsparentpath(const std::string& path);
std::string fsleafname(const std::string& path);

// The item's 32 bytes of Finder information (from its sidecar, else what its
// name gives) and its resource fork's size.
[[nodiscard]] OSErr fsfinderinfo(const std::string& path, const struct stat& st, UInt8 info[32], UInt64* rsrcsize);
[[nodiscard]] OSErr fsreadsidecar(const std::string& path, FSSidecar* out, bool* present);
// Rewrites the sidecar atomically with new Finder information and/or fork
// (null keeps it); removes it when nothing differs from what the name gives.
[[nodiscard]] OSErr fswritesidecar(const std::string& path, const struct stat& st, const UInt8* finderinfo,
                     const std::vector<UInt8>* fork);

// A locked item (node flag kFSNodeLockedMask): nobody may write it (no write
// bit), or it has the immutable attribute. Unlocking clears the attribute
// (which takes the privilege to: permErr without it; nothing else changes
// then) and gives the owner write permission. Symbolic links are never locked.
bool fslocked(const std::string& path, const struct stat& st);
[[nodiscard]] OSErr fsunlock(const std::string& path, const struct stat& st);

std::string fsutf16toutf8(const UniChar* units, std::size_t n, bool swapseparators);
bool fsutf8toutf16(std::string_view utf8, std::u16string* out, bool swapseparators);
