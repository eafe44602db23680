// The place of one of the player's own stores in its configuration folder
// (the preferences, the consent key, the learned words, the spelling
// settings): a store is replaced by renaming a new file over it, which no
// folder standing in its place lets happen.
//
// Header only: the text-services plug-ins, which compile none of the
// player's sources, keep their stores there too.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Makes the place of one of those stores usable again when a folder stands
// there (no file can be renamed over a folder, so nothing would ever be kept
// in its place): an empty folder is removed; one with something in it is
// left, and named on standard error once a run. True when no folder stands
// at the path afterwards (a link is not followed).
inline bool ClearPrivateFilePlace(const std::filesystem::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    if (::rmdir(path.c_str()) == 0) return true;
    const int err = errno;
    static std::mutex guard;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> hold(guard);
    if (told.insert(path.string()).second)
        std::fprintf(stderr,
                     "velmoraplayer: %s is a folder where the player keeps a file (%s): nothing is kept "
                     "there until it is removed\n",
                     path.c_str(), std::strerror(err));
    return false;
}
