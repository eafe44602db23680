// What lies within the user's reach, and so within the reach of a project's
// scripts, which write wherever the user can: a program there may be one a
// script wrote. The programs the player runs on its own (the
// document converters, the print preview's opener, the tools that unmount a
// volume, the system profiler) are the system's: found only out of that
// reach, and given a search path of the system's folders alone, so that
// nothing they run by name comes from there either.
//
// Header only: the text-services plug-ins, which compile none of the
// player's sources, find their converters by the same rule.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace userreach {

// Whether what is at the path can be changed by someone it should not be,
// by a step of its real path from the item up to the root: changes(at, st,
// item) answers for one step (its lstat; item is the item itself, the
// others are folders on the way). So is what cannot be resolved or looked at.
template <class Changes> bool changeable(const std::string& path, Changes changes) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return true;
    std::filesystem::path at = real;
    std::free(real);
    for (bool item = true;; item = false) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || changes(at, st, item)) return true;
        if (at == at.root_path()) return false;
        at = at.parent_path();
    }
}

} // namespace userreach

// Whether what is at the path, every link followed, lies within the user's
// reach (and so within a script's): the item or a folder above it is the
// user's own, or the user may write it; a sticky folder lets the user
// replace only the user's own entries. Everything is within the reach of a
// player running as root, and so is what cannot be looked at.
inline bool withinusersreach(const std::string& path) {
    const uid_t me = ::geteuid();
    if (me == 0) return true;
    return userreach::changeable(path, [me](const std::filesystem::path& at, const struct stat& st, bool item) {
        if (st.st_uid == me) return true;
        if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) == 0) {
            // The item itself, or a folder whose entry on the way can be
            // replaced: the entry is not the user's (it was looked at
            // first), so a sticky folder keeps it.
            return item || !(st.st_mode & S_ISVTX);
        }
        return errno != EACCES && errno != EROFS && errno != EPERM;
    });
}

// Whether only the system can change what is at the path, every link
// followed: it lies out of the user's reach. For root, whose reach is
// everything, it is root's, and so is every folder above it, and no one else
// may write them (a sticky folder keeps root's entries); a script of a
// player running as root can change that too, but so it can every other
// program of the system.
inline bool systemsown(const std::string& path) {
    if (::geteuid() != 0) return !withinusersreach(path);
    return !userreach::changeable(path, [](const std::filesystem::path&, const struct stat& st, bool item) {
        return st.st_uid != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && (item || !(st.st_mode & S_ISVTX)));
    });
}

namespace userreach {

// The folders of $PATH in posix_spawnp's order: its default when PATH is
// unset, an empty entry the current folder.
inline std::vector<std::string> pathfolders() {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        out.push_back(end > at ? folders.substr(at, end - at) : ".");
        at = end + 1;
    }
    return out;
}

// A plain file the user may run.
inline bool isprogram(const std::filesystem::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, p.c_str(), X_OK, AT_EACCESS) == 0;
}

// The folders of $PATH that are the system's own: written the same way
// (absolute paths; a relative one names the current folder of the moment,
// and is left out).
inline std::vector<std::string> systemfolders() {
    std::vector<std::string> out;
    for (const std::string& folder : pathfolders())
        if (folder[0] == '/' && systemsown(folder)) out.push_back(folder);
    return out;
}

} // namespace userreach

// The program a word names: a word with a slash as it is, a bare name looked
// for in the folders of $PATH as posix_spawnp would. Empty when there is none.
inline std::string programpath(const std::string& word) {
    namespace fs = std::filesystem;
    if (word.empty()) return {};
    std::error_code ec;
    if (word.find('/') != std::string::npos) {
        const fs::path p = fs::absolute(word, ec);
        return !ec && userreach::isprogram(p) ? p.string() : std::string();
    }
    for (const std::string& folder : userreach::pathfolders()) {
        const fs::path p = fs::absolute(fs::path(folder) / word, ec);
        if (!ec && userreach::isprogram(p)) return p.string();
    }
    return {};
}

// The system's program of a name: the first found in the system's folders of
// $PATH that is the system's own too (a link there into the user's reach is
// passed over), as its real path. Empty when there is none, as when the
// program is not installed.
inline std::string systemprogram(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || name.find('/') != std::string::npos) return {};
    for (const std::string& folder : userreach::systemfolders()) {
        std::error_code ec;
        const fs::path p = fs::canonical(fs::path(folder) / name, ec);
        if (!ec && userreach::isprogram(p) && systemsown(p.string())) return p.string();
    }
    return {};
}

// The environment of a program the player runs on its own: the player's,
// with PATH the system's folders of its PATH alone.
class systemenvironment {
public:
    systemenvironment() {
        std::string path;
        for (const std::string& folder : userreach::systemfolders()) path += (path.empty() ? "" : ":") + folder;
        for (char** e = environ; e && *e; ++e)
            if (std::strncmp(*e, "PATH=", 5) != 0) entries.emplace_back(*e);
        // With none, none is named: an empty entry would be the current folder.
        if (!path.empty()) entries.push_back("PATH=" + path);
        for (std::string& e : entries) pointers.push_back(e.data());
        pointers.push_back(nullptr);
    }
    systemenvironment(const systemenvironment&) = delete;
    systemenvironment& operator=(const systemenvironment&) = delete;
    char** get() { return pointers.data(); }

private:
    std::vector<std::string> entries;
    std::vector<char*> pointers;
};
