// Alias Manager of the desktop layer: alias records read and written, and
// alias files resolved. An alias file is a symbolic link, or a file whose
// Finder flags carry the alias bit and whose resource fork holds 'alis' 0.
// The full paths inside a record are mapped onto the mounted volumes.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <string>
#include <vector>

// What an alias record names: its full HFS path (Mac Roman) and, when the
// record carries one, its POSIX path. mapReadErr for a damaged record.
struct FSAliasTarget {
    std::string hfspath;
    std::string posixpath;
    std::string volumename;  // Mac Roman
    std::string filename;    // Mac Roman
};
[[nodiscard]] OSErr FSReadAliasRecord(const UInt8* bytes, std::size_t size, FSAliasTarget* out);
// A minimal record (version 2) of a full HFS path, with its POSIX path.
std::vector<UInt8> FSWriteMinimalAlias(const std::string& hfspath, const std::string& posixpath);
// The POSIX path an alias target names on this machine: its POSIX path when
// that exists, else its HFS path on the volume of its name, else on each
// mounted volume in turn. fnfErr when nothing is there.
[[nodiscard]] OSErr FSAliasTargetPath(const FSAliasTarget& target, std::string* path);
// Follows a chain of alias files from a POSIX path (at most 16 links):
// isalias tells whether the item was an alias; path receives the target.
[[nodiscard]] OSErr FSResolveAliasPath(const std::string& item, std::string* path, bool* isalias);
