// File Manager of the desktop layer on Linux: names, node table, references,
// catalog facts, sidecars and forks. Volumes are in volumes.cpp.
#include "platform/files.h"

#include "platform/atomicfile.h"
#include "platform/cfprefs.h"
#include "platform/filesystem.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "platform/volumemarks.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// --- byte order helpers ---------------------------------------------------------

UInt32 get32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 get16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
void put32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24), p[1] = UInt8(v >> 16), p[2] = UInt8(v >> 8), p[3] = UInt8(v);
}
void put16(UInt8* p, UInt16 v) { p[0] = UInt8(v >> 8), p[1] = UInt8(v); }

constexpr OSType unknowntype = 0x3F3F3F3F; // '????'

// --- UTF-8 and UTF-16 ---------------------------------------------------------------

bool decodeutf8(std::string_view s, std::u32string* out) {
    out->clear();
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 c = UInt8(s[i]);
        char32_t u;
        int n;
        if (c < 0x80) u = c, n = 1;
        else if ((c & 0xE0) == 0xC0) u = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) u = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0) u = c & 0x07, n = 4;
        else return false;
        if (i + std::size_t(n) > s.size()) return false;
        for (int k = 1; k < n; ++k) {
            const UInt8 d = UInt8(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            u = (u << 6) | (d & 0x3F);
        }
        out->push_back(u);
        i += std::size_t(n);
    }
    return true;
}

void encodeutf8(char32_t u, std::string* out) {
    if (u < 0x80) {
        out->push_back(char(u));
    } else if (u < 0x800) {
        out->push_back(char(0xC0 | (u >> 6)));
        out->push_back(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out->push_back(char(0xE0 | (u >> 12)));
        out->push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(char(0x80 | (u & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (u >> 18)));
        out->push_back(char(0x80 | ((u >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(char(0x80 | (u & 0x3F)));
    }
}

// The compositions Mac Roman needs: base, combining mark, composed character.
struct composition {
    char32_t base, mark, composed;
};
constexpr composition compositions[] = {
    {0x41, 0x308, 0xC4}, {0x41, 0x30A, 0xC5}, {0x43, 0x327, 0xC7}, {0x45, 0x301, 0xC9}, {0x4E, 0x303, 0xD1},
    {0x4F, 0x308, 0xD6}, {0x55, 0x308, 0xDC}, {0x61, 0x301, 0xE1}, {0x61, 0x300, 0xE0}, {0x61, 0x302, 0xE2},
    {0x61, 0x308, 0xE4}, {0x61, 0x303, 0xE3}, {0x61, 0x30A, 0xE5}, {0x63, 0x327, 0xE7}, {0x65, 0x301, 0xE9},
    {0x65, 0x300, 0xE8}, {0x65, 0x302, 0xEA}, {0x65, 0x308, 0xEB}, {0x69, 0x301, 0xED}, {0x69, 0x300, 0xEC},
    {0x69, 0x302, 0xEE}, {0x69, 0x308, 0xEF}, {0x6E, 0x303, 0xF1}, {0x6F, 0x301, 0xF3}, {0x6F, 0x300, 0xF2},
    {0x6F, 0x302, 0xF4}, {0x6F, 0x308, 0xF6}, {0x6F, 0x303, 0xF5}, {0x75, 0x301, 0xFA}, {0x75, 0x300, 0xF9},
    {0x75, 0x302, 0xFB}, {0x75, 0x308, 0xFC}, {0x3D, 0x338, 0x2260}, {0x41, 0x300, 0xC0}, {0x41, 0x303, 0xC3},
    {0x4F, 0x303, 0xD5}, {0x79, 0x308, 0xFF}, {0x59, 0x308, 0x178}, {0x41, 0x302, 0xC2}, {0x45, 0x302, 0xCA},
    {0x41, 0x301, 0xC1}, {0x45, 0x308, 0xCB}, {0x45, 0x300, 0xC8}, {0x49, 0x301, 0xCD}, {0x49, 0x302, 0xCE},
    {0x49, 0x308, 0xCF}, {0x49, 0x300, 0xCC}, {0x4F, 0x301, 0xD3}, {0x4F, 0x302, 0xD4}, {0x4F, 0x300, 0xD2},
    {0x55, 0x301, 0xDA}, {0x55, 0x302, 0xDB}, {0x55, 0x300, 0xD9},
};

// Composes the pairs a decomposed (NFD) name holds into the characters Mac
// Roman has.
void compose(std::u32string* text) {
    std::u32string out;
    out.reserve(text->size());
    for (char32_t u : *text) {
        if (!out.empty() && u >= 0x300 && u <= 0x36F) {
            bool done = false;
            for (const composition& c : compositions)
                if (c.base == out.back() && c.mark == u) {
                    out.back() = c.composed;
                    done = true;
                    break;
                }
            if (done) continue;
        }
        out.push_back(u);
    }
    *text = std::move(out);
}

} // namespace

std::string fsutf16toutf8(const UniChar* units, std::size_t n, bool swapseparators) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (swapseparators && u == '/') u = ':';
        encodeutf8(u, &out);
    }
    return out;
}

bool fsutf8toutf16(std::string_view utf8, std::u16string* out, bool swapseparators) {
    std::u32string code;
    if (!decodeutf8(utf8, &code)) return false;
    compose(&code);
    out->clear();
    for (char32_t u : code) {
        if (swapseparators && u == ':') u = '/';
        if (u >= 0x10000) {
            out->push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
            out->push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else {
            out->push_back(char16_t(u));
        }
    }
    return true;
}

// --- errors and names -------------------------------------------------------------------

OSErr FSErrorFromErrno(int error, OSErr notfound, OSErr denied) {
    switch (error) {
    case 0: return noErr;
    case ENOENT: return notfound;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return denied;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY: return fBsyErr;
    case ENAMETOOLONG: return bdNamErr;
    case EINVAL: return paramErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EISDIR: return notAFileErr;
    case EXDEV: return diffVolErr;
    case ENOMEM: return memFullErr;
    case EFBIG: return fsDataTooBigErr;
    case ELOOP: return fnfErr;
    default: return ioErr;
    }
}

bool FSNameToDisk(std::string_view macroman, std::string* disk) {
    if (macroman.empty() || macroman == "." || macroman == ".." || macroman.find('\0') != std::string_view::npos)
        return false;
    std::string text = MacRomanToUtf8(macroman);
    for (char& c : text)
        if (c == '/') c = ':';
    *disk = std::move(text);
    return true;
}

bool FSNameFromDisk(std::string_view disk, std::string* macroman) {
    std::u32string code;
    if (!decodeutf8(disk, &code)) return false;
    compose(&code);
    std::string out;
    out.reserve(code.size());
    for (char32_t u : code) {
        if (u == ':') u = '/';
        UInt8 b;
        if (!UnicodeToMacRoman(u, &b)) return false;
        out.push_back(char(b));
    }
    *macroman = std::move(out);
    return true;
}

bool FSIsSidecarName(std::string_view disk) { return disk.size() > 2 && disk[0] == '.' && disk[1] == '_'; }

std::string FSSidecarPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "._" + path;
    return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

namespace {

// Case folding for lookups: the Mac Roman upper case of the name when it has a
// Mac Roman form, else ASCII upper case of its UTF-8 bytes.
std::string foldname(std::string_view disk) {
    std::string mac;
    if (FSNameFromDisk(disk, &mac)) {
        const UInt8* upper = MacRomanUpperTable();
        for (char& c : mac) c = char(upper[UInt8(c)]);
        return "R" + mac;
    }
    std::string out(disk);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return "U" + out;
}

// One folder's names by folded name, valid while the folder's change time is
// the one noted (a folder changed within the same clock tick is read again
// when a name is missing).
struct foldercache {
    struct timespec mtime {};
    dev_t dev = 0;
    ino_t ino = 0;
    bool settled = false;  // read more than a second after its last change
    std::unordered_map<std::string, std::string> names;
};

std::unordered_map<std::string, foldercache>& foldercaches() {
    static std::unordered_map<std::string, foldercache> caches;
    return caches;
}

bool readfolder(const std::string& folder, const struct stat& st, foldercache* cache) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    cache->names.clear();
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || FSIsSidecarName(name)) continue;
        // Two names folding alike: neither is found by folding.
        auto [it, fresh] = cache->names.emplace(foldname(name), std::string(name));
        if (!fresh) it->second.clear();
    }
    ::closedir(dir);
    cache->mtime = st.st_mtim;
    cache->dev = st.st_dev;
    cache->ino = st.st_ino;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    cache->settled = now.tv_sec > st.st_mtim.tv_sec + 1;
    return true;
}

} // namespace

OSErr FSLookupName(const std::string& folder, const std::string& name, std::string* actual) {
    if (name.empty() || name.find('/') != std::string::npos) return bdNamErr;
    // A sidecar's name names no item: it is neither found nor given as the
    // place of a new one, so no script writes, opens or deletes a sidecar.
    if (FSIsSidecarName(name)) return bdNamErr;
    const std::string exact = (folder == "/" ? folder : folder + "/") + name;
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0) {
        *actual = name;
        return noErr;
    }
    struct stat dirst;
    if (::stat(folder.c_str(), &dirst) != 0 || !S_ISDIR(dirst.st_mode)) return dirNFErr;
    if (foldercaches().size() > 4096) foldercaches().clear();
    foldercache& cache = foldercaches()[folder];
    const bool same = cache.dev == dirst.st_dev && cache.ino == dirst.st_ino &&
                      cache.mtime.tv_sec == dirst.st_mtim.tv_sec && cache.mtime.tv_nsec == dirst.st_mtim.tv_nsec;
    bool fresh = false;
    if (!same) {
        if (!readfolder(folder, dirst, &cache)) return dirNFErr;
        fresh = true;
    }
    const std::string key = foldname(name);
    for (;;) {
        auto found = cache.names.find(key);
        if (found != cache.names.end() && !found->second.empty()) {
            const std::string candidate = (folder == "/" ? folder : folder + "/") + found->second;
            if (::lstat(candidate.c_str(), &st) == 0) {
                *actual = found->second;
                return noErr;
            }
        } else if (cache.settled) {
            // Read more than a second after the folder last changed: a miss is a miss.
            return fnfErr;
        }
        if (fresh) return fnfErr;
        if (!readfolder(folder, dirst, &cache)) return dirNFErr;
        fresh = true;
    }
}

// --- node table and references ------------------------------------------------------------

namespace {

constexpr UInt32 refmagic = 0x766C6672; // 'vlfr'
constexpr UInt32 firstnode = 16;

#pragma pack(push, 1)
struct refdata {
    UInt32 magic;
    SInt16 vref;
    UInt32 node;
    UInt64 dev;
    UInt64 ino;
};
#pragma pack(pop)

struct nodeentry {
    UInt64 dev;
    UInt64 ino;
    std::string path;
};

struct nodetable {
    std::vector<nodeentry> nodes;
    std::map<std::pair<UInt64, UInt64>, UInt32> byinode;
};

nodetable& table() {
    static nodetable t;
    return t;
}

} // namespace

std::string fsparentpath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fsleafname(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fsjoin(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

namespace {

// The path with every link of its longest existing part resolved (the rest
// as written): where it leads, also for an item not made yet.
std::string realpathof(const std::string& path) {
    std::string head = fslexicalpath(path), tail;
    while (true) {
        if (char* real = ::realpath(head.c_str(), nullptr)) {
            std::string out = real;
            std::free(real);
            return tail.empty() ? out : fsjoin(out, tail);
        }
        if (head == "/") return path;
        const std::string leaf = fsleafname(head);
        tail = tail.empty() ? leaf : leaf + "/" + tail;
        head = fsparentpath(head);
    }
}

} // namespace

bool FSIsPrivatePath(const std::string& path) {
    if (path.empty()) return false;
    std::string absolute = path;
    if (absolute[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return true;  // cannot tell: refuse
        absolute = std::string(cwd) + "/" + absolute;
    }
    // The folder's own resolution is kept while it is named alike: this
    // check stands before every reference the File Manager makes.
    static std::mutex guard;
    static std::string named, resolved;
    const std::string now = prefs::folder().string();
    std::string folder;
    {
        const std::lock_guard<std::mutex> hold(guard);
        if (now != named || resolved.empty()) {
            resolved = realpathof(now);
            named = now;
        }
        folder = resolved;
    }
    const std::string real = realpathof(absolute);
    return real == folder || (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
                              real[folder.size()] == '/');
}

UInt32 fsregisternode(const std::string& path, const struct stat& st, SInt16* vref) {
    const fsvolume* volume = fsvolumeofpath(path);
    *vref = volume ? volume->vref : SInt16(-1);
    if (volume && volume->mountpoint == path) return 2;
    nodetable& t = table();
    const auto key = std::make_pair(UInt64(st.st_dev), UInt64(st.st_ino));
    auto found = t.byinode.find(key);
    if (found != t.byinode.end()) {
        t.nodes[found->second - firstnode].path = path;
        return found->second;
    }
    const UInt32 id = firstnode + UInt32(t.nodes.size());
    t.nodes.push_back({key.first, key.second, path});
    t.byinode.emplace(key, id);
    return id;
}

OSErr fsmakeref(const std::string& path, FSRef* ref, struct stat* out) {
    if (FSIsPrivatePath(path)) return permErr;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    refdata d{};
    d.magic = refmagic;
    d.node = fsregisternode(path, st, &d.vref);
    d.dev = st.st_dev;
    d.ino = st.st_ino;
    std::memset(ref, 0, sizeof *ref);
    std::memcpy(ref->hidden, &d, sizeof d);
    if (out) *out = st;
    return noErr;
}

OSErr FSRefPosixPath(const FSRef* ref, std::string* path) {
    if (!ref) return paramErr;
    refdata d;
    std::memcpy(&d, ref->hidden, sizeof d);
    if (d.magic != refmagic) return errFSBadFSRef;
    std::string candidate;
    if (d.node == 2) {
        const fsvolume* volume = fsvolumebyref(d.vref);
        if (!volume) return nsvErr;
        candidate = volume->mountpoint;
    } else {
        const nodetable& t = table();
        if (d.node < firstnode || d.node - firstnode >= t.nodes.size()) return errFSBadFSRef;
        candidate = t.nodes[d.node - firstnode].path;
    }
    struct stat st;
    if (::lstat(candidate.c_str(), &st) != 0 || UInt64(st.st_dev) != d.dev || UInt64(st.st_ino) != d.ino)
        return fnfErr;
    *path = std::move(candidate);
    return noErr;
}

bool FSRefIsValidNode(const FSRef* ref) {
    std::string path;
    return FSRefPosixPath(ref, &path) == noErr;
}

OSErr FSFolderPosixPath(SInt16 vRefNum, UInt32 dirID, std::string* path) {
    if (dirID == 0 || dirID == 2) {
        const fsvolume* volume = fsvolumebyref(vRefNum == 0 ? SInt16(-1) : vRefNum);
        if (!volume) return nsvErr;
        *path = volume->mountpoint;
        return noErr;
    }
    if (dirID == 1) return dirNFErr;
    const nodetable& t = table();
    if (dirID < firstnode || dirID - firstnode >= t.nodes.size()) return dirNFErr;
    const nodeentry& e = t.nodes[dirID - firstnode];
    struct stat st;
    if (::stat(e.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    struct stat lst;
    if (::lstat(e.path.c_str(), &lst) != 0 || UInt64(lst.st_dev) != e.dev || UInt64(lst.st_ino) != e.ino)
        return dirNFErr;
    if (vRefNum != 0) {
        const fsvolume* volume = fsvolumeofpath(e.path);
        if (volume && volume->vref != vRefNum) return nsvErr;
    }
    if (FSIsPrivatePath(e.path)) return permErr;
    *path = e.path;
    return noErr;
}

OSErr FSPosixPathIdentity(const std::string& path, SInt16* vRefNum, UInt32* nodeID) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    SInt16 vref;
    const UInt32 id = fsregisternode(path, st, &vref);
    if (vRefNum) *vRefNum = vref;
    if (nodeID) *nodeID = id;
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b) {
    std::string pa, pb;
    if (FSRefPosixPath(a, &pa) || FSRefPosixPath(b, &pb)) return errFSBadFSRef;
    refdata da, db;
    std::memcpy(&da, a->hidden, sizeof da);
    std::memcpy(&db, b->hidden, sizeof db);
    if (da.dev != db.dev) return diffVolErr;
    return da.ino == db.ino ? OSErr(noErr) : OSErr(-1420); // errFSRefsDifferent
}

// --- paths ---------------------------------------------------------------------------------

std::string fslexicalpath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

OSErr fsresolveposix(const std::string& given, std::string* out, bool* exists) {
    std::string path = given;
    if (path.empty()) return bdNamErr;
    if (path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return ioErr;
        path = std::string(cwd) + "/" + path;
    }
    path = fslexicalpath(path);
    if (path == "/") {
        *out = path;
        *exists = true;
        return noErr;
    }
    // Walk the components: exact name, else case-folded; links inside the path
    // are followed by the system when the next component is looked up.
    std::string current = "/";
    std::size_t i = 1;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        const bool last = j == std::string::npos;
        if (last) j = path.size();
        const std::string part = path.substr(i, j - i);
        std::string actual;
        OSErr err = FSLookupName(current, part, &actual);
        if (err == fnfErr && last) {
            *out = fsjoin(current, part);
            *exists = false;
            return FSIsPrivatePath(*out) ? OSErr(permErr) : OSErr(noErr);
        }
        if (err) return err == fnfErr ? OSErr(dirNFErr) : err;
        current = fsjoin(current, actual);
        if (!last) {
            struct stat st;
            if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
        }
        i = j + 1;
    }
    if (FSIsPrivatePath(current)) return permErr;
    *out = current;
    *exists = true;
    return noErr;
}

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (!path || !ref) return paramErr;
    std::string resolved;
    bool exists = false;
    if (OSErr err = fsresolveposix(reinterpret_cast<const char*>(path), &resolved, &exists))
        return err == dirNFErr ? OSErr(fnfErr) : err;
    if (!exists) return fnfErr;
    struct stat st;
    if (OSErr err = fsmakeref(resolved, ref, &st)) return err;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return noErr;
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (!path || maxPathSize == 0) return paramErr;
    std::string p;
    if (OSErr err = FSRefPosixPath(ref, &p)) return err;
    if (p.size() + 1 > maxPathSize) return bdNamErr;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

namespace {
OSErr resolvehfs(SInt16 vref, SInt32 dirid, std::string_view name, fsplace* place);
} // namespace

OSErr fsresolvehfs(SInt16 vref, SInt32 dirid, std::string_view name, fsplace* place) {
    const OSErr err = resolvehfs(vref, dirid, name, place);
    if (err == noErr && FSIsPrivatePath(place->path)) {
        *place = fsplace{};
        return permErr;
    }
    return err;
}

namespace {

OSErr resolvehfs(SInt16 vref, SInt32 dirid, std::string_view name, fsplace* place) {
    *place = fsplace{};
    std::string folder;
    std::string_view rest = name;
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos && colon != 0) {
        // A full path: its first component names the volume.
        const fsvolume* volume = fsvolumebyname(name.substr(0, colon));
        if (!volume) return nsvErr;
        folder = volume->mountpoint;
        rest = name.substr(colon + 1);
        if (rest.empty()) {
            place->path = folder;
            place->parent = fsparentpath(folder);
            place->exists = true;
            place->isroot = true;
            place->vref = volume->vref;
            return noErr;
        }
    } else if (dirid == 1) {
        // The parent of the volumes' root folders: the first component names
        // the volume (the one given, when one is).
        if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
        const std::size_t end = rest.find(':');
        const fsvolume* named = fsvolumebyname(rest.substr(0, end));
        const fsvolume* volume = vref != 0 ? fsvolumebyref(vref) : named;
        if (!named || !volume || named->name != volume->name) return nsvErr;
        folder = volume->mountpoint;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    } else {
        if (vref == 0 && dirid == 0) {
            char cwd[4096];
            if (!::getcwd(cwd, sizeof cwd)) return ioErr;
            folder = cwd;
        } else if (OSErr err = FSFolderPosixPath(vref, UInt32(dirid), &folder)) {
            return err;
        }
        if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    }
    bool trailing = false;
    if (!rest.empty() && rest.back() == ':') {
        trailing = true;
        rest.remove_suffix(1);
    }
    // Components; each empty one goes up a folder.
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = rest.find(':', i);
        parts.push_back(rest.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    if (parts.size() == 1 && parts[0].empty()) {
        // The folder itself.
        place->path = folder;
        place->parent = fsparentpath(folder);
        place->exists = true;
        place->isfolderitself = true;
        const fsvolume* volume = fsvolumeofpath(folder);
        place->vref = volume ? volume->vref : SInt16(-1);
        place->isroot = volume && volume->mountpoint == folder;
        return noErr;
    }
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (parts[k].empty()) {
            folder = fsparentpath(folder);
            continue;
        }
        std::string disk, actual;
        if (!FSNameToDisk(parts[k], &disk)) return bdNamErr;
        if (FSLookupName(folder, disk, &actual)) return dirNFErr;
        folder = fsjoin(folder, actual);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
    }
    std::string_view leaf = parts.back();
    if (leaf.empty()) {
        // "a::" names the parent of a.
        folder = fsparentpath(folder);
        place->path = folder;
        place->parent = fsparentpath(folder);
        place->exists = true;
        place->isfolderitself = true;
        return noErr;
    }
    std::string disk, actual;
    if (!FSNameToDisk(leaf, &disk)) return bdNamErr;
    if (disk.size() > 1023) return bdNamErr;
    const OSErr found = FSLookupName(folder, disk, &actual);
    if (found == bdNamErr) return found;  // a sidecar's name: no place of an item
    place->parent = folder;
    place->leafmac = std::string(leaf);
    if (found == noErr) {
        place->path = fsjoin(folder, actual);
        place->exists = true;
        FSNameFromDisk(actual, &place->leafmac);
    } else {
        place->path = fsjoin(folder, disk);
        place->exists = false;
    }
    place->trailingcolon = trailing;
    const fsvolume* volume = fsvolumeofpath(folder);
    place->vref = volume ? volume->vref : SInt16(-1);
    return noErr;
}

} // namespace

// --- Finder information -----------------------------------------------------------------------

namespace {

// The file types of extensions. A row marked named gives a file of that
// extension its type when the file carries none (FSDefaultFileType); one
// marked image names a format a graphics importer reads by its extension.
struct extensionrow {
    const char* extension;
    OSType type;
    bool named;
    bool image;
};
constexpr extensionrow extensions[] = {
    {"vl45", FOUR_CHAR_CODE("MDOx"), true, false},  {"vp45", FOUR_CHAR_CODE("MDOx"), true, false},
    {"proj", FOUR_CHAR_CODE("MDOx"), true, false},  {"project", FOUR_CHAR_CODE("MDOx"), true, false},
    {"txt", FOUR_CHAR_CODE("TEXT"), true, false},   {"text", FOUR_CHAR_CODE("TEXT"), true, false},
    {"log", FOUR_CHAR_CODE("TEXT"), true, false},   {"utxt", FOUR_CHAR_CODE("utxt"), true, false},
    {"rtf", FOUR_CHAR_CODE("RTF "), true, false},   {"htm", FOUR_CHAR_CODE("HTML"), true, false},
    {"html", FOUR_CHAR_CODE("HTML"), true, false},  {"pict", FOUR_CHAR_CODE("PICT"), true, true},
    {"pct", FOUR_CHAR_CODE("PICT"), true, true},    {"pic", FOUR_CHAR_CODE("PICT"), false, true},
    {"doc", FOUR_CHAR_CODE("W8BN"), true, false},   {"docx", FOUR_CHAR_CODE("DOCX"), true, false},
    {"pdf", FOUR_CHAR_CODE("PDF "), true, false},   {"rtfd", FOUR_CHAR_CODE("RTFD"), true, false},
    {"webarchive", FOUR_CHAR_CODE("weba"), true, false},
    {"png", FOUR_CHAR_CODE("PNGf"), true, true},    {"jpg", FOUR_CHAR_CODE("JPEG"), true, true},
    {"jpeg", FOUR_CHAR_CODE("JPEG"), true, true},   {"jpe", FOUR_CHAR_CODE("JPEG"), false, true},
    {"gif", FOUR_CHAR_CODE("GIFf"), true, true},    {"tif", FOUR_CHAR_CODE("TIFF"), true, true},
    {"tiff", FOUR_CHAR_CODE("TIFF"), true, true},   {"bmp", FOUR_CHAR_CODE("BMPf"), true, true},
    {"psd", FOUR_CHAR_CODE("8BPS"), false, true},   {"tga", FOUR_CHAR_CODE("TPIC"), false, true},
    {"mac", FOUR_CHAR_CODE("PNTG"), false, true},   {"pntg", FOUR_CHAR_CODE("PNTG"), false, true},
    {"qtif", FOUR_CHAR_CODE("qtif"), false, true},  {"qti", FOUR_CHAR_CODE("qtif"), false, true},
    {"aif", FOUR_CHAR_CODE("AIFF"), true, false},   {"aiff", FOUR_CHAR_CODE("AIFF"), true, false},
    {"wav", FOUR_CHAR_CODE("WAVE"), true, false},   {"mov", FOUR_CHAR_CODE("MooV"), true, false},
    {"mp3", FOUR_CHAR_CODE("MPG3"), true, false},   {"xml", FOUR_CHAR_CODE("TEXT"), true, false},
    {"plist", FOUR_CHAR_CODE("TEXT"), true, false}, {"app", FOUR_CHAR_CODE("APPL"), true, false},
};

// The row of the name's extension (after its last dot, letters of either
// case) among the rows marked by the member, or null.
const extensionrow* extensionof(std::string_view name, bool extensionrow::*marked) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= name.size()) return nullptr;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    for (const extensionrow& row : extensions)
        if (row.*marked && ext == row.extension) return &row;
    return nullptr;
}

} // namespace

OSType FSDefaultFileType(std::string_view name) {
    const extensionrow* row = extensionof(name, &extensionrow::named);
    return row ? row->type : unknowntype;
}

namespace velfiles {
OSType imagetype(std::string_view name) {
    const extensionrow* row = extensionof(name, &extensionrow::image);
    return row ? row->type : 0;
}
} // namespace velfiles

OSErr FSReadSidecarBytes(const UInt8* bytes, std::size_t size, FSSidecar* out) {
    *out = FSSidecar{};
    if (size < 26 || get32(bytes) != 0x00051607) return mapReadErr;
    const UInt32 version = get32(bytes + 4);
    if (version != 0x00020000 && version != 0x00010000) return mapReadErr;
    const std::size_t count = get16(bytes + 24);
    if (26 + count * 12 > size) return mapReadErr;
    FSSidecar s;
    for (std::size_t i = 0; i < count; ++i) {
        const UInt8* e = bytes + 26 + i * 12;
        const UInt32 id = get32(e), offset = get32(e + 4), length = get32(e + 8);
        if (std::uint64_t(offset) + length > size) return mapReadErr;
        if (id == 9) {
            s.hasfinderinfo = true;
            std::memcpy(s.finderinfo, bytes + offset, std::min<std::size_t>(length, 32));
        } else if (id == 2) {
            s.hasresourcefork = true;
            s.resourcefork.assign(bytes + offset, bytes + offset + length);
        }
    }
    *out = std::move(s);
    return noErr;
}

std::vector<UInt8> FSWriteSidecarBytes(const FSSidecar& s) {
    const UInt16 count = UInt16((s.hasfinderinfo ? 1 : 0) + (s.hasresourcefork ? 1 : 0));
    std::vector<UInt8> out(26 + std::size_t(count) * 12);
    put32(out.data(), 0x00051607);
    put32(out.data() + 4, 0x00020000);
    put16(out.data() + 24, count);
    std::size_t entry = 26;
    auto add = [&](UInt32 id, const UInt8* data, std::size_t length) {
        put32(out.data() + entry, id);
        put32(out.data() + entry + 4, UInt32(out.size()));
        put32(out.data() + entry + 8, UInt32(length));
        entry += 12;
        out.insert(out.end(), data, data + length);
    };
    if (s.hasfinderinfo) add(9, s.finderinfo, 32);
    if (s.hasresourcefork) add(2, s.resourcefork.data(), s.resourcefork.size());
    return out;
}

namespace {

// FSOpenPlainFile without the refusal of the configuration folder.
int openplain(const std::string& path, int flags, OSErr* err) {
    // Without O_NONBLOCK, opening a named pipe waits for its other end, and
    // a device may wait for its line; with it nothing waits.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        // A pipe with no reader refuses a writer (ENXIO): it is no file either.
        *err = error == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? OSErr(notAFileErr)
                                                                                          : FSErrorFromErrno(error);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *err = notAFileErr;
        return -1;
    }
    // A plain file's reads and writes behave as ever.
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode != -1) (void)::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
    *err = noErr;
    return fd;
}

// FSReadPlainFile without the refusal of the configuration folder.
OSErr readplain(const std::string& path, std::size_t limit, std::vector<UInt8>* out, int flags) {
    out->clear();
    OSErr err = noErr;
    const int fd = openplain(path, O_RDONLY | flags, &err);
    if (fd < 0) return err;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        err = FSErrorFromErrno(errno);
    } else if (std::uint64_t(st.st_size) > limit) {
        err = fsDataTooBigErr;
    } else {
        try {
            out->resize(std::size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            err = memFullErr;
        }
        // No more than the size read at the open, whatever the file does meanwhile.
        std::size_t done = 0;
        while (!err && done < out->size()) {
            const ssize_t n = ::pread(fd, out->data() + done, out->size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = FSErrorFromErrno(errno);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (!err) out->resize(done);
    }
    ::close(fd);
    if (err) out->clear();
    return err;
}

} // namespace

int FSOpenPlainFile(const std::string& path, int flags, OSErr* err) {
    if (FSIsPrivatePath(path)) {
        *err = permErr;
        return -1;
    }
    return openplain(path, flags, err);
}

OSErr FSReadPlainFile(const std::string& path, std::size_t limit, std::vector<UInt8>* out, int flags) {
    if (FSIsPrivatePath(path)) {
        out->clear();
        return permErr;
    }
    return readplain(path, limit, out, flags);
}

OSErr ReadPrivateFile(const std::filesystem::path& path, std::size_t limit, std::vector<UInt8>* out) {
    return readplain(path.string(), limit, out, 0);
}

OSErr fsreadsidecar(const std::string& path, FSSidecar* out, bool* present) {
    *out = FSSidecar{};
    *present = false;
    const std::string side = FSSidecarPath(path);
    OSErr err = noErr;
    const int fd = FSOpenPlainFile(side, O_RDONLY | O_NOFOLLOW, &err);
    if (fd < 0 && err == fnfErr && errno == ENOENT) return noErr;
    if (fd < 0) return err == notAFileErr ? OSErr(mapReadErr) : err;
    std::vector<UInt8> bytes;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size > (off_t(1) << 30)) {
        err = mapReadErr;
    } else {
        try {
            bytes.resize(std::size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            err = memFullErr;
        }
        std::size_t done = 0;
        while (!err && done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? FSErrorFromErrno(errno) : OSErr(mapReadErr);
                break;
            }
            done += std::size_t(n);
        }
    }
    ::close(fd);
    if (err) return err;
    *present = true;
    return FSReadSidecarBytes(bytes.data(), bytes.size(), out);
}

namespace {

// The Finder information a name gives when no sidecar says otherwise.
void defaultfinderinfo(const std::string& path, const struct stat& st, UInt8 info[32]) {
    std::memset(info, 0, 32);
    std::string mac;
    if (!FSNameFromDisk(fsleafname(path), &mac)) mac = fsleafname(path);
    if (!S_ISDIR(st.st_mode)) {
        put32(info, FSDefaultFileType(mac));
        put32(info + 4, unknowntype);
    }
}

bool isdefault(const std::string& path, const struct stat& st, const UInt8 info[32]) {
    UInt8 d[32];
    defaultfinderinfo(path, st, d);
    return std::memcmp(d, info, 32) == 0;
}

} // namespace

OSErr fsfinderinfo(const std::string& path, const struct stat& st, UInt8 info[32], UInt64* rsrcsize) {
    FSSidecar s;
    bool present;
    defaultfinderinfo(path, st, info);
    if (rsrcsize) *rsrcsize = 0;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        // A damaged sidecar is read as none here; writing refuses to replace it.
        if (fsreadsidecar(path, &s, &present) == noErr && present) {
            if (s.hasfinderinfo) std::memcpy(info, s.finderinfo, 32);
            if (rsrcsize) *rsrcsize = s.resourcefork.size();
        }
    }
    UInt16 flags = get16(info + 8);
    if (S_ISLNK(st.st_mode)) flags |= kIsAlias;
    const std::string leaf = fsleafname(path);
    if (!leaf.empty() && leaf[0] == '.') flags |= kIsInvisible;
    put16(info + 8, flags);
    return noErr;
}

OSErr fswritesidecar(const std::string& path, const struct stat& st, const UInt8* finderinfo,
                     const std::vector<UInt8>* fork) {
    FSSidecar s;
    bool present;
    if (OSErr err = fsreadsidecar(path, &s, &present)) return err;
    if (finderinfo) {
        std::memcpy(s.finderinfo, finderinfo, 32);
        s.hasfinderinfo = true;
    }
    if (fork) {
        s.resourcefork = *fork;
        s.hasresourcefork = !fork->empty();
    }
    if (s.hasfinderinfo && isdefault(path, st, s.finderinfo)) s.hasfinderinfo = false;
    const std::string side = FSSidecarPath(path);
    if (!s.hasfinderinfo && !s.hasresourcefork) {
        if (present && ::unlink(side.c_str()) != 0 && errno != ENOENT) return FSErrorFromErrno(errno);
        return noErr;
    }
    const std::vector<UInt8> bytes = FSWriteSidecarBytes(s);
    return WriteFileAtomically(side, bytes);
}

// --- catalog --------------------------------------------------------------------------------

namespace {

void setname(const std::string& path, HFSUniStr255* out) {
    std::u16string u;
    std::string leaf = fsleafname(path);
    if (!fsutf8toutf16(leaf, &u, true)) u.clear();
    out->length = UInt16(std::min<std::size_t>(u.size(), 255));
    std::memcpy(out->unicode, u.data(), out->length * sizeof(UniChar));
}

bool immutable(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) != 0) return false;
    return sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_IMMUTABLE;
}

// Clears the immutable attribute of a file or folder that has it.
OSErr clearimmutable(const std::string& path, const struct stat& st) {
    if (!immutable(path, st)) return noErr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FSErrorFromErrno(errno);
    int flags = 0;
    OSErr err = noErr;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        err = FSErrorFromErrno(errno);
    } else if (flags & FS_IMMUTABLE_FL) {
        flags &= ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) err = FSErrorFromErrno(errno);
    }
    ::close(fd);
    return err;
}

} // namespace

bool fslocked(const std::string& path, const struct stat& st) {
    return !S_ISLNK(st.st_mode) && ((st.st_mode & 0222) == 0 || immutable(path, st));
}

OSErr fsunlock(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return noErr;
    if (OSErr err = clearimmutable(path, st)) return err;
    if (!(st.st_mode & S_IWUSR) && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return FSErrorFromErrno(errno, fnfErr, afpAccessDenied);
    return noErr;
}

OSErr fsspecofpath(const std::string& path, FSSpec* spec) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    SInt16 vref;
    const UInt32 id = fsregisternode(path, st, &vref);
    FSSpec s{};
    s.vRefNum = vref;
    std::string mac;
    if (id == 2) {
        s.parID = 1;
        const fsvolume* volume = fsvolumebyref(vref);
        if (volume) FSNameFromDisk(volume->name, &mac);
    } else {
        struct stat pst;
        const std::string parent = fsparentpath(path);
        if (::lstat(parent.c_str(), &pst) != 0) return FSErrorFromErrno(errno);
        SInt16 pv;
        s.parID = SInt32(fsregisternode(parent, pst, &pv));
        if (!FSNameFromDisk(fsleafname(path), &mac)) return bdNamErr;
    }
    if (mac.size() > 63) return bdNamErr;
    s.name[0] = UInt8(mac.size());
    std::memcpy(s.name + 1, mac.data(), mac.size());
    *spec = s;
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, UInt32 which, FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* spec,
                       FSRef* parentRef) {
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    if (info) {
        FSCatalogInfo c{};
        SInt16 vref;
        c.nodeID = fsregisternode(path, st, &vref);
        c.volume = vref;
        c.nodeFlags =
            UInt16((S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0) | (fslocked(path, st) ? kFSNodeLockedMask : 0));
        if (c.nodeID == 2) {
            c.parentDirID = 1;
        } else {
            struct stat pst;
            const std::string parent = fsparentpath(path);
            if (::lstat(parent.c_str(), &pst) == 0) {
                SInt16 pv;
                c.parentDirID = fsregisternode(parent, pst, &pv);
            }
        }
        UInt8 fi[32];
        UInt64 rsrc = 0;
        if (which & (kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes)) (void)fsfinderinfo(path, st, fi, &rsrc);  // finder info that cannot be read is zero
        if (which & kFSCatInfoFinderInfo) std::memcpy(c.finderInfo, fi, 16);
        if (S_ISREG(st.st_mode)) c.dataLogicalSize = UInt64(st.st_size);
        c.rsrcLogicalSize = rsrc;
        *info = c;
    }
    if (outName) {
        const fsvolume* volume = fsvolumeofpath(path);
        if (volume && volume->mountpoint == path) {
            std::u16string u;
            fsutf8toutf16(volume->name, &u, true);
            outName->length = UInt16(std::min<std::size_t>(u.size(), 255));
            std::memcpy(outName->unicode, u.data(), outName->length * sizeof(UniChar));
        } else {
            setname(path, outName);
        }
    }
    if (spec)
        if (OSErr err = fsspecofpath(path, spec)) return err;
    if (parentRef)
        if (OSErr err = fsmakeref(fsparentpath(path), parentRef, nullptr)) return err;
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, UInt32 which, const FSCatalogInfo* info) {
    if (!info) return paramErr;
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    if (which & kFSCatInfoFinderInfo) {
        UInt8 fi[32];
        (void)fsfinderinfo(path, st, fi, nullptr);  // finder info that cannot be read is zero
        std::memcpy(fi, info->finderInfo, 16);
        // What the name and place give is not stored.
        UInt16 flags = get16(fi + 8);
        if (S_ISLNK(st.st_mode)) flags &= UInt16(~kIsAlias);
        const std::string leaf = fsleafname(path);
        if (!leaf.empty() && leaf[0] == '.') flags &= UInt16(~kIsInvisible);
        put16(fi + 8, flags);
        if (!S_ISLNK(st.st_mode))
            if (OSErr err = fswritesidecar(path, st, fi, nullptr)) return err;
    }
    if ((which & kFSCatInfoNodeFlags) && !S_ISLNK(st.st_mode)) {
        const bool lock = info->nodeFlags & kFSNodeLockedMask;
        if (lock != fslocked(path, st)) {
            if (lock) {
                if (::chmod(path.c_str(), st.st_mode & 07777 & ~mode_t(0222)) != 0)
                    return FSErrorFromErrno(errno, fnfErr, afpAccessDenied);
            } else if (OSErr err = fsunlock(path, st)) {
                return err;
            }
            fsmarkvolumechange();
        }
    }
    return noErr;
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* spec) {
    if (!spec) return paramErr;
    std::string_view text = name ? std::string_view(reinterpret_cast<const char*>(name + 1), name[0])
                                 : std::string_view();
    fsplace place;
    if (OSErr err = fsresolvehfs(vRefNum, dirID, text, &place)) return err;
    if (place.exists) return fsspecofpath(place.path, spec);
    FSSpec s{};
    struct stat pst;
    if (::lstat(place.parent.c_str(), &pst) != 0) return dirNFErr;
    SInt16 vref;
    s.parID = SInt32(fsregisternode(place.parent, pst, &vref));
    s.vRefNum = vref;
    if (place.leafmac.size() > 63) return bdNamErr;
    s.name[0] = UInt8(place.leafmac.size());
    std::memcpy(s.name + 1, place.leafmac.data(), place.leafmac.size());
    *spec = s;
    return fnfErr;
}

OSErr FSMakeFSRefPlain(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSRef* ref) {
    if (!ref) return paramErr;
    std::string_view text = name ? std::string_view(reinterpret_cast<const char*>(name + 1), name[0])
                                 : std::string_view();
    fsplace place;
    if (OSErr err = fsresolvehfs(vRefNum, dirID, text, &place)) return err == dirNFErr ? OSErr(fnfErr) : err;
    if (!place.exists) return fnfErr;
    return fsmakeref(place.path, ref, nullptr);
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref) {
    if (!spec) return paramErr;
    return FSMakeFSRefPlain(spec->vRefNum, spec->parID, spec->name, ref);
}

namespace {

OSErr unicodename(UniCharCount length, const UniChar* name, std::string* disk) {
    if (length == 0 || !name) return errFSMissingName;
    if (length > 255) return errFSNameTooLong;
    std::string text = fsutf16toutf8(name, std::size_t(length), true);
    if (text == "." || text == ".." || text.find('\0') != std::string::npos) return bdNamErr;
    *disk = std::move(text);
    return noErr;
}

} // namespace

OSErr FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* ref) {
    std::string folder, disk, actual;
    if (OSErr err = FSRefPosixPath(parent, &folder)) return err;
    if (OSErr err = unicodename(nameLength, name, &disk)) return err;
    if (OSErr err = FSLookupName(folder, disk, &actual)) return err;
    return fsmakeref(fsjoin(folder, actual), ref, nullptr);
}

OSErr FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name, UInt32 whichInfo,
                          const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec) {
    std::string folder, disk, actual;
    if (OSErr err = FSRefPosixPath(parent, &folder)) return err;
    if (OSErr err = unicodename(nameLength, name, &disk)) return err;
    if (FSIsSidecarName(disk)) return bdNamErr;
    if (FSLookupName(folder, disk, &actual) == noErr) return dupFNErr;
    const std::string path = fsjoin(folder, disk);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return FSErrorFromErrno(errno, dirNFErr, afpAccessDenied);
    ::close(fd);
    // A sidecar left behind by another program belongs to no file now.
    ::unlink(FSSidecarPath(path).c_str());
    FSRef ref;
    if (OSErr err = fsmakeref(path, &ref, nullptr)) return err;
    // A file whose type and creator cannot be kept is not made.
    if (info && (whichInfo & kFSCatInfoFinderInfo))
        if (OSErr err = FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, info)) {
            ::unlink(path.c_str());
            return err;
        }
    if (newRef) *newRef = ref;
    if (newSpec) (void)fsspecofpath(path, newSpec);  // the file was just made, so it is found
    return noErr;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name, UInt32 whichInfo,
                               const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec, UInt32* newDirID) {
    std::string folder, disk, actual;
    if (OSErr err = FSRefPosixPath(parent, &folder)) return err;
    if (OSErr err = unicodename(nameLength, name, &disk)) return err;
    if (FSIsSidecarName(disk)) return bdNamErr;
    if (FSLookupName(folder, disk, &actual) == noErr) return dupFNErr;
    const std::string path = fsjoin(folder, disk);
    if (::mkdir(path.c_str(), 0777) != 0) return FSErrorFromErrno(errno, dirNFErr, afpAccessDenied);
    FSRef ref;
    if (OSErr err = fsmakeref(path, &ref, nullptr)) return err;
    // A folder whose finder information cannot be kept is not made.
    if (info && (whichInfo & kFSCatInfoFinderInfo))
        if (OSErr err = FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, info)) {
            ::rmdir(path.c_str());
            return err;
        }
    if (newRef) *newRef = ref;
    if (newSpec) (void)fsspecofpath(path, newSpec);  // the folder was just made, so it is found
    if (newDirID) (void)FSPosixPathIdentity(path, nullptr, newDirID);  // the folder was just made, so it has an identity
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref) {
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    const fsvolume* volume = fsvolumeofpath(path);
    if (volume && volume->mountpoint == path) return fBsyErr;
    if (S_ISDIR(st.st_mode)) {
        // A folder's own sidecar goes with it; a folder holding only
        // sidecars counts as empty.
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::string> sidecars;
            bool empty = true;
            while (dirent* e = ::readdir(dir)) {
                std::string_view n(e->d_name);
                if (n == "." || n == "..") continue;
                if (FSIsSidecarName(n)) sidecars.emplace_back(n);
                else empty = false;
            }
            ::closedir(dir);
            if (!empty) return fBsyErr;
            for (const std::string& s : sidecars) ::unlink(fsjoin(path, s).c_str());
        }
        if (::rmdir(path.c_str()) != 0) return FSErrorFromErrno(errno);
    } else {
        if (fslocked(path, st)) return fLckdErr;
        if (::unlink(path.c_str()) != 0) return FSErrorFromErrno(errno);
    }
    if (!S_ISLNK(st.st_mode)) ::unlink(FSSidecarPath(path).c_str());
    return noErr;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
    std::string path, disk, actual;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    if (OSErr err = unicodename(nameLength, name, &disk)) return err;
    if (FSIsSidecarName(disk)) return bdNamErr;
    const std::string folder = fsparentpath(path);
    const std::string target = fsjoin(folder, disk);
    if (target == path) {
        if (newRef) *newRef = *ref;
        return noErr;
    }
    // The new name must be free, or name this very item (a change of case on
    // a folder that ignores case).
    struct stat st, tst;
    if (::lstat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    const bool sameitem = ::lstat(target.c_str(), &tst) == 0;
    if (sameitem && !(tst.st_dev == st.st_dev && tst.st_ino == st.st_ino)) return dupFNErr;
    if (FSLookupName(folder, disk, &actual) == noErr && actual != fsleafname(path) && actual != disk) return dupFNErr;
    if (sameitem) {
        // A folder that ignores case: the new spelling names this very item.
        if (::rename(path.c_str(), target.c_str()) != 0) return FSErrorFromErrno(errno, fnfErr, afpAccessDenied);
    } else if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return FSErrorFromErrno(errno, fnfErr, afpAccessDenied);
        if (::link(path.c_str(), target.c_str()) != 0) return FSErrorFromErrno(errno, fnfErr, afpAccessDenied);
        ::unlink(path.c_str());
    }
    if (!S_ISLNK(st.st_mode)) {
        const std::string side = FSSidecarPath(path);
        if (::access(side.c_str(), F_OK) == 0) ::rename(side.c_str(), FSSidecarPath(target).c_str());
    }
    FSRef made;
    if (OSErr err = fsmakeref(target, &made, nullptr)) return err;
    if (newRef) *newRef = made;
    return noErr;
}

// --- forks ------------------------------------------------------------------------------------

namespace {

const UniChar resourceforkname[] = {'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '_', 'F', 'O', 'R', 'K'};

struct openfork {
    bool resource = false;
    int fd = -1;
    std::string path;
    FSRef ref{};
    bool writable = false;
    bool dirty = false;
    std::vector<UInt8> bytes;  // the resource fork
    SInt64 mark = 0;
    UInt64 dev = 0, ino = 0;
};

SInt64 writelimit = -1;

std::map<SInt16, std::unique_ptr<openfork>>& forks() {
    static std::map<SInt16, std::unique_ptr<openfork>> table;
    return table;
}

openfork* forkof(SInt16 refnum) {
    auto found = forks().find(refnum);
    return found == forks().end() ? nullptr : found->second.get();
}

bool isresourcefork(UniCharCount length, const UniChar* name) {
    return length == std::size(resourceforkname) && name &&
           std::equal(name, name + length, resourceforkname);
}

OSErr position(openfork* f, UInt16 mode, SInt64 offset, SInt64 size, SInt64* at) {
    SInt64 p;
    switch (mode & 3) {
    case fsAtMark: p = f->mark; break;
    case fsFromStart: p = offset; break;
    case fsFromLEOF: p = size + offset; break;
    default: p = f->mark + offset; break;
    }
    if (p < 0) return posErr;
    *at = p;
    return noErr;
}

SInt64 forksize(const openfork* f) {
    if (f->resource) return SInt64(f->bytes.size());
    struct stat st;
    return ::fstat(f->fd, &st) == 0 ? SInt64(st.st_size) : 0;
}

OSErr writebackfork(openfork* f) {
    if (!f->resource || !f->dirty) return noErr;
    struct stat st;
    if (::lstat(f->path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    if (OSErr err = fswritesidecar(f->path, st, nullptr, &f->bytes)) return err;
    f->dirty = false;
    return noErr;
}

} // namespace

OSErr FSGetDataForkName(HFSUniStr255* name) {
    if (!name) return paramErr;
    name->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* name) {
    if (!name) return paramErr;
    name->length = UInt16(std::size(resourceforkname));
    std::memcpy(name->unicode, resourceforkname, sizeof resourceforkname);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 SInt16* forkRefNum) {
    if (!forkRefNum) return paramErr;
    *forkRefNum = 0;
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    // Folders, named pipes, sockets and devices have no forks to read.
    if (!S_ISREG(st.st_mode)) return notAFileErr;
    const bool resource = isresourcefork(forkNameLength, forkName);
    if (!resource && forkNameLength != 0) return errFSForkNotFound;
    bool write = permissions == 3 || permissions == 2;
    // The current permission: writing too where the file may be written (it
    // is not locked and the process may write it), else reading alone. A
    // fork open for writing already stays busy.
    if (permissions == 0) write = !fslocked(path, st) && ::access(path.c_str(), W_OK) == 0;
    if (write) {
        const bool openforwriting = std::any_of(forks().begin(), forks().end(), [&](const auto& open) {
            const openfork& f = *open.second;
            return f.writable && f.resource == resource && f.dev == UInt64(st.st_dev) &&
                   f.ino == UInt64(st.st_ino);
        });
        if (openforwriting) return opWrErr;
        if (fslocked(path, st)) return permErr;
    }
    auto f = std::make_unique<openfork>();
    f->resource = resource;
    f->path = path;
    f->ref = *ref;
    f->writable = write;
    f->dev = UInt64(st.st_dev);
    f->ino = UInt64(st.st_ino);
    if (resource) {
        FSSidecar s;
        bool present;
        if (OSErr err = fsreadsidecar(path, &s, &present)) return err;
        f->bytes = std::move(s.resourcefork);
    } else {
        // The item may have changed since the look above: what is opened is
        // checked again, and never waited on.
        OSErr err = noErr;
        f->fd = FSOpenPlainFile(path, write ? O_RDWR : O_RDONLY, &err);
        if (f->fd < 0) return err;
    }
    SInt16 refnum = 1;
    while (forks().count(refnum)) ++refnum;
    if (refnum <= 0) {
        if (f->fd >= 0) ::close(f->fd);
        return tmfoErr;
    }
    forks().emplace(refnum, std::move(f));
    *forkRefNum = refnum;
    return noErr;
}

OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount, void* buffer,
                 ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    openfork* f = forkof(forkRefNum);
    if (!f) return -51; // rfNumErr
    SInt64 at;
    if (OSErr err = position(f, positionMode, positionOffset, forksize(f), &at)) return err;
    ByteCount done = 0;
    OSErr err = noErr;
    if (f->resource) {
        const UInt64 size = f->bytes.size();
        const UInt64 n = UInt64(at) >= size ? 0 : std::min<UInt64>(requestCount, size - UInt64(at));
        if (n) std::memcpy(buffer, f->bytes.data() + at, n);
        done = n;
    } else {
        while (done < requestCount) {
            const ssize_t n = ::pread(f->fd, static_cast<UInt8*>(buffer) + done,
                                      std::min<ByteCount>(requestCount - done, 1u << 30), off_t(at + SInt64(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = FSErrorFromErrno(errno);
                break;
            }
            if (n == 0) break;
            done += ByteCount(n);
        }
    }
    f->mark = at + SInt64(done);
    if (actualCount) *actualCount = done;
    if (!err && done < requestCount) err = eofErr;
    return err;
}

OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    if (!f->writable) return wrPermErr;
    SInt64 at;
    if (OSErr err = position(f, positionMode, positionOffset, forksize(f), &at)) return err;
    ByteCount done = 0;
    OSErr err = noErr;
    if (f->resource) {
        if (UInt64(at) + requestCount > (UInt64(1) << 30)) return dskFulErr;
        if (f->bytes.size() < UInt64(at) + requestCount) f->bytes.resize(std::size_t(at + SInt64(requestCount)));
        if (requestCount) std::memcpy(f->bytes.data() + at, buffer, requestCount);
        f->dirty = true;
        done = requestCount;
    } else {
        while (done < requestCount) {
            ByteCount chunk = std::min<ByteCount>(requestCount - done, 1u << 30);
            if (writelimit >= 0) {
                if (writelimit == 0) {
                    err = dskFulErr;
                    break;
                }
                chunk = std::min<ByteCount>(chunk, ByteCount(writelimit));
            }
            const ssize_t n = ::pwrite(f->fd, static_cast<const UInt8*>(buffer) + done, chunk, off_t(at + SInt64(done)));
            if (n > 0 && writelimit >= 0) writelimit -= n;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? FSErrorFromErrno(errno) : OSErr(ioErr);
                break;
            }
            done += ByteCount(n);
        }
    }
    f->mark = at + SInt64(done);
    if (actualCount) *actualCount = done;
    return err;
}

void SetForkWriteLimitForTesting(SInt64 bytes) { writelimit = bytes; }

OSErr FSCopyDataForks(SInt16 source, SInt16 destination, SInt64 count) {
    openfork* in = forkof(source);
    openfork* out = forkof(destination);
    if (!in || !out) return -51;
    if (in->resource || out->resource || writelimit >= 0) return unimpErr;
    if (!out->writable) return wrPermErr;
    loff_t from = 0, to = 0;
    while (from < count) {
        const ssize_t n = ::copy_file_range(in->fd, &from, out->fd, &to, std::size_t(std::min<SInt64>(count - from, SInt64(1) << 30)), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Nothing copied yet on a file system that cannot: the caller copies by hand.
            if (from == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return unimpErr;
            return FSErrorFromErrno(errno);
        }
        if (n == 0) return eofErr;
    }
    in->mark = from;
    out->mark = to;
    return noErr;
}

OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize) {
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    if (forkSize) *forkSize = forksize(f);
    return noErr;
}

OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    if (!f->writable) return wrPermErr;
    SInt64 at;
    if (OSErr err = position(f, positionMode, positionOffset, forksize(f), &at)) return err;
    if (f->resource) {
        if (at > (SInt64(1) << 30)) return dskFulErr;
        f->bytes.resize(std::size_t(at));
        f->dirty = true;
    } else if (::ftruncate(f->fd, off_t(at)) != 0) {
        return FSErrorFromErrno(errno);
    }
    if (f->mark > at) f->mark = at;
    return noErr;
}

OSErr FSFlushFork(SInt16 forkRefNum) {
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    if (f->resource) return writebackfork(f);
    return ::fsync(f->fd) == 0 ? OSErr(noErr) : FSErrorFromErrno(errno);
}

OSErr FSCloseFork(SInt16 forkRefNum) {
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    OSErr err = writebackfork(f);
    if (f->fd >= 0 && ::close(f->fd) != 0 && !err) err = FSErrorFromErrno(errno);
    forks().erase(forkRefNum);
    return err;
}

OSErr FSGetForkRef(SInt16 forkRefNum, FSRef* ref) {
    openfork* f = forkof(forkRefNum);
    if (!f) return -51;
    if (ref) *ref = f->ref;
    return noErr;
}

OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32) {
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return notAFileErr;
    if (forkNameLength != 0 && !isresourcefork(forkNameLength, forkName)) return errFSForkNotFound;
    FSSidecar s;
    bool present;
    if (OSErr err = fsreadsidecar(path, &s, &present)) return err;
    if (s.hasresourcefork) return errFSForkExists;
    std::vector<UInt8> fork;
    if (OSErr err = WriteResourceFork(ResourceForkContents{}, fork)) return err;
    return fswritesidecar(path, st, nullptr, &fork);
}

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                         SInt16* refNum) {
    if (!refNum) return paramErr;
    *refNum = -1;
    std::string path;
    if (OSErr err = FSRefPosixPath(ref, &path)) return err;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FSErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return notAFileErr;
    if (forkNameLength != 0 && !isresourcefork(forkNameLength, forkName)) return errFSForkNotFound;
    FSSidecar s;
    bool present;
    if (OSErr err = fsreadsidecar(path, &s, &present)) return err;
    if (!s.hasresourcefork) return eofErr;
    const bool write = permissions != fsRdPerm;
    ResourceWriteBack writeback;
    if (write)
        writeback = [path](std::span<const UInt8> bytes) -> OSErr {
            struct stat now;
            if (::lstat(path.c_str(), &now) != 0) return FSErrorFromErrno(errno);
            std::vector<UInt8> fork(bytes.begin(), bytes.end());
            return fswritesidecar(path, now, nullptr, &fork);
        };
    const SInt16 n = OpenResFileFromBytes(s.resourcefork, write ? SInt8(fsRdWrPerm) : SInt8(fsRdPerm), writeback);
    if (n == -1) return ResError() ? ResError() : OSErr(mapReadErr);
    *refNum = n;
    return noErr;
}
