// Stand-in: the file layer's path handling and file location replace this file.
#include "files/locate_standin.h"

#include "files/filestandin.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "shell/mainglobals.h"
#include "storage/star.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A colon path becomes a POSIX path: its first component is the volume,
// which on this system is the root.
std::string posix(const char* path) {
    std::string p(path);
    // Text with a slash counts as POSIX already and a text without a colon as a plain name; both
    // come back unchanged.
    if (p.empty() || p.find('/') != std::string::npos || p.find(':') == std::string::npos) return p;
    std::string out = "/";
    // The copy starts after the volume name, or after a leading colon: "Disk:Work:a.c" starts at
    // index 5 and gives "/Work/a.c", and ":a.c" gives "/a.c".
    std::size_t start = p[0] == ':' ? 1 : p.find(':') + 1;
    for (std::size_t i = start; i < p.size(); ++i) out += p[i] == ':' ? '/' : p[i];
    return out;
}

// Writes a Pascal string, the length byte and then the characters. An empty leaf or one above 255
// bytes gives false and leaves name untouched.
bool tostr255(const std::string& leaf, Str255 name) {
    if (leaf.empty() || leaf.size() > 255) return false;
    name[0] = UInt8(leaf.size());
    std::memcpy(name + 1, leaf.data(), leaf.size());
    return true;
}

// The entry of the folder named like leaf: the exact name, else one that
// differs only in case.
bool findin(const fs::path& folder, const std::string& leaf, std::string* found) {
    std::error_code ec;
    if (fs::is_regular_file(folder / leaf, ec)) {
        *found = leaf;
        return true;
    }
    // A folder that cannot be opened sets ec and gives an empty range, so the result is false and
    // the caller can try its next folder.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() == leaf.size() && strcasecmp(name.c_str(), leaf.c_str()) == 0 && entry.is_regular_file(ec)) {
            *found = name;
            return true;
        }
    }
    return false;
}

// name receives the spelling found in the folder, not the one asked for. It is written before the
// folder ID is looked up, so it counts only when the result is true.
bool place(const fs::path& folder, const std::string& leaf, SInt16* vref, SInt32* dirid, Str255 name) {
    std::string found;
    if (!findin(folder, leaf, &found) || !tostr255(found, name)) return false;
    return fsfolderid(folder.string(), vref, dirid) == noErr;
}

// The folders searched for a plain name, in order.
std::vector<fs::path> searchfolders() {
    std::vector<fs::path> folders;
    for (starfile* p = mainglobals.projlist; p; p = p->next) folders.push_back(fs::path(p->path).parent_path());
    if (Handle q = mainglobals.dirqueue) {
        const SInt32 n = GetHandleSize(q) / SInt32(sizeof(dirqueueentry));
        for (SInt32 i = 0; i < n; ++i) {
            // The entry is a copy, so it stays valid if the handle's block moves during
            // fsitempath.
            dirqueueentry e = derefas<dirqueueentry>(q)[i];
            std::string path;
            // "\001x" is a Pascal string holding the one letter x. The path of such an item is
            // requested only so that parent_path can strip it again, leaving the folder's own
            // path.
            if (fsitempath(e.volume, SInt32(e.folder), reinterpret_cast<const unsigned char*>("\001x"), &path) == noErr)
                folders.push_back(fs::path(path).parent_path());
        }
    }
    std::string path;
    if (fsitempath(mainglobals.defvol, mainglobals.defdir, reinterpret_cast<const unsigned char*>("\001x"), &path) ==
        noErr)
        folders.push_back(fs::path(path).parent_path());
    return folders;
}

} // namespace

OSErr decomposepath(const char* path, SInt16* vref, SInt32* dirid, Str255 name) {
    VELMORA_STANDIN();
    // Only the folder is looked up, so the file itself may be missing. A plain name has no parent
    // path and is placed in the process's current folder.
    fs::path p(posix(path));
    if (!tostr255(p.filename().string(), name)) return errfilesystem;
    fs::path folder = p.has_parent_path() ? p.parent_path() : fs::current_path();
    return fsfolderid(folder.string(), vref, dirid) == noErr ? 0 : errfilesystem;
}

int findfile(const char* path, SInt16* vref, SInt32* dirid, Str255 name) {
    VELMORA_STANDIN();
    std::string p = posix(path);
    // A path is tried in its own folder alone, with no fallback to the search folders. For a plain
    // name the first folder that holds it wins.
    if (p.find('/') != std::string::npos) {
        fs::path full(p);
        return place(full.parent_path(), full.filename().string(), vref, dirid, name);
    }
    for (const fs::path& folder : searchfolders())
        if (place(folder, p, vref, dirid, name)) return 1;
    return 0;
}

int shortfindfile(const char* path, SInt16* vref, SInt32* dirid, Str255 name) {
    VELMORA_STANDIN();
    return findfile(path, vref, dirid, name);
}

void resolvepath(Handle path) {
    VELMORA_STANDIN();
    std::string p(reinterpret_cast<const char*>(deref(path)), std::size_t(GetHandleSize(path)));
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so a
    // missing file is no error. On an error the handle keeps its text.
    fs::path resolved = fs::weakly_canonical(posix(p.c_str()), ec);
    if (ec) return;
    std::string r = resolved.string();
    SetHandleSize(path, Size(r.size()));
    // The handle is dereferenced again after resizing, which may move its block. The stored text
    // has no terminating zero.
    if (MemError() == noErr) std::memcpy(deref(path), r.data(), r.size());
}

std::string projectrelative(const std::string& path) {
    VELMORA_STANDIN();
    const starfile* project = mainglobals.curwind.proj;
    if (path.empty() || path[0] != ':' || !project) return path;
    std::string rest = path.substr(1);
    for (char& c : rest)
        if (c == ':') c = '/';
    // With a project at "/work/p.prj", ":src:a.c" becomes rest "src/a.c"; the cut at the last
    // slash leaves "/work", and the result is "/work/src/a.c".
    const std::size_t slash = project->path.rfind('/');
    return (slash == std::string::npos ? std::string() : project->path.substr(0, slash)) + "/" + rest;
}

int handispath(Handle text) {
    VELMORA_STANDIN();
    const UInt8* t = deref(text);
    const Size n = GetHandleSize(text);
    return t && (std::memchr(t, ':', std::size_t(n)) || std::memchr(t, '/', std::size_t(n)));
}

int pathHasLongComponent(const char* path) {
    VELMORA_STANDIN();
    std::size_t run = 0;
    for (const char* c = path; *c; ++c) {
        // Either separator restarts the count, so a component of 31 bytes passes and the 32nd byte
        // returns 1.
        run = (*c == ':' || *c == '/') ? 0 : run + 1;
        if (run > 31) return 1;
    }
    return 0;
}
