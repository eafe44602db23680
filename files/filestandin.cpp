// Stand-in: the file layer (folder table, dialogs, logging) replaces this module.
#include "files/filestandin.h"

#include "platform/standins.h"
#include "platform/textutils.h"
#include "shell/mainglobals.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr SInt16 onevolume = -1;
constexpr SInt32 rootfolder = 2;
constexpr SInt32 firstfolder = 100;

// Two-way table between folder paths and IDs. Both members must grow together: the path at index i
// has ID 100 + i, so removing or reordering entries in paths would make IDs already handed out
// name other folders. The root has no entry.
struct foldertable {
    std::map<std::string, SInt32> ids;
    std::vector<std::string> paths;  // folder firstfolder + i
};

foldertable& folders() {
    static foldertable t;
    return t;
}

int messages = 0;

// The POSIX path of a folder; false for an unknown one.
bool folderpath(SInt16 vref, SInt32 dirid, std::string* path) {
    if (vref != onevolume) return false;
    if (dirid == rootfolder) {
        *path = "/";
        return true;
    }
    const foldertable& t = folders();
    SInt32 index = dirid - firstfolder;
    // ID 102 is index 2; an ID below 100 gives a negative index and is refused before the cast to
    // size_t.
    if (index < 0 || index >= SInt32(t.paths.size())) return false;
    *path = t.paths[size_t(index)];
    return true;
}

// Folds every fsitempath error into an empty string. A path that was built has at least a slash
// and a name, so empty can only mean failure.
std::string itempath(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    std::string path;
    return fsitempath(vref, dirid, name, &path) ? std::string() : path;
}

} // namespace

OSErr fsfolderid(const std::string& folder, SInt16* vref, SInt32* dirid) {
    VELMORA_STANDIN();
    std::error_code ec;
    // Resolving links and dot parts gives one key per folder, so two spellings of a path share an
    // ID.
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(p, ec)) return dirNFErr;
    std::string key = p.string();
    *vref = onevolume;
    if (key == "/") {
        *dirid = rootfolder;
        return noErr;
    }
    foldertable& t = folders();
    auto found = t.ids.find(key);
    if (found == t.ids.end()) {
        // The ID is taken from the size before push_back: with two folders known, the new one gets
        // 102 and lands at index 2.
        found = t.ids.emplace(key, firstfolder + SInt32(t.paths.size())).first;
        t.paths.push_back(key);
    }
    *dirid = found->second;
    return noErr;
}

OSErr fsitempath(SInt16 vref, SInt32 dirid, ConstStr255Param name, std::string* path) {
    VELMORA_STANDIN();
    if (!name || name[0] == 0) return bdNamErr;
    if (vref != onevolume) return nsvErr;
    std::string folder;
    if (dirid == rootfolder) {
        folder = "";
    } else {
        const foldertable& t = folders();
        SInt32 index = dirid - firstfolder;
        if (index < 0 || index >= SInt32(t.paths.size())) return fnfErr;
        folder = t.paths[size_t(index)];
    }
    std::string leaf(reinterpret_cast<const char*>(name + 1), name[0]);
    // A slash is legal in an HFS name but separates folders in POSIX, so a/b becomes a:b and stays
    // one item.
    for (char& c : leaf)
        if (c == '/') c = ':';
    leaf = MacRomanToUtf8(leaf);
    if (leaf == "." || leaf == "..") return bdNamErr;
    *path = folder + "/" + leaf;
    return noErr;
}

void domessage(SInt16, SInt16, SInt16) { VELMORA_STANDIN(); ++messages; }

void doresources(starfile*, bool) { VELMORA_STANDIN(); }
int fsmessagecount() { VELMORA_STANDIN(); return messages; }

void VLDebugMsg(ConstStr255Param message) {
    VELMORA_STANDIN();
    if (!message) return;
    // The string has no terminating zero; the precision taken from its length byte stops the
    // output.
    std::fprintf(stderr, "%.*s\n", int(message[0]), reinterpret_cast<const char*>(message + 1));
}

int fsiteminfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool* locked, OSType* type, OSType* creator) {
    VELMORA_STANDIN();
    const std::string path = itempath(vref, dirid, name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return 0;
    // The outputs are written for a file only; with 0 or 2 the caller's values stay as they were.
    if (std::filesystem::is_directory(path, ec)) return 2;
    *locked = ::access(path.c_str(), W_OK) != 0;
    *type = 0;
    *creator = 0;
    // The match is case-sensitive, and a file without one of these extensions keeps type and
    // creator 0.
    const std::string extension = std::filesystem::path(path).extension().string();
    for (const char* e : {".vl45", ".vp45", ".proj", ".project"})
        if (extension == e) {
            *type = FOUR_CHAR_CODE("MDOx");
            *creator = mainglobals.creator;
        }
    return 1;
}

OSErr fssetfileinfo(SInt16, SInt32, ConstStr255Param, OSType, OSType, bool) { VELMORA_STANDIN(); return noErr; }

OSErr fscreatedir(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    VELMORA_STANDIN();
    const std::string path = itempath(vref, dirid, name);
    if (path.empty()) return dirNFErr;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return noErr;
    if (std::filesystem::exists(path, ec)) return dupFNErr;
    if (std::filesystem::create_directory(path, ec)) return noErr;
    return ec == std::errc::no_such_file_or_directory ? dirNFErr : ioErr;
}

SInt64 fsfreebytes(SInt16 vref, SInt32 dirid) {
    VELMORA_STANDIN();
    std::string path;
    if (!folderpath(vref, dirid, &path)) return 0;
    struct statvfs volume;
    if (::statvfs(path.c_str(), &volume) != 0) return 0;
    // f_bavail counts the blocks open to ordinary users in units of f_frsize; widening both first
    // keeps the product in 64 bits.
    return SInt64(volume.f_bavail) * SInt64(volume.f_frsize);
}
