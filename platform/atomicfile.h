// Replacing a file's contents atomically: the bytes go to a new file in the
// same folder, are flushed, and the new file is renamed over the old one, so
// a reader sees either the old or the new contents, never a mix.
#pragma once

#include "platform/mactypes.h"
#include "platform/privateplace.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

// noErr, or ioErr / dskFulErr / permErr / dirNFErr from the host's failure.
// A file that exists keeps its permissions; a new one gets newFileMode. A
// path into the player's configuration folder is refused with permErr
// (FSIsPrivatePath): the files the scripts ask for never go there.
[[nodiscard]] OSErr WriteFileAtomically(const std::filesystem::path& path, std::span<const UInt8> bytes,
                          unsigned newFileMode = 0644);
// Puts new contents in the place of the file at a path (absolute, UTF-8),
// leaving what deleting it and creating it anew would leave: an existing
// file's lock is cleared first, as deleting clears it; the bytes go in whole
// or not at all, as above (on failure the old contents stay; the replaced
// file's permissions are kept); the file then has the type and creator
// ('????' for 0) and no other Finder information or resource fork. noErr,
// the status of clearing the lock, or of writing.
[[nodiscard]] OSErr FSReplaceFile(const std::filesystem::path& path, std::span<const UInt8> bytes, OSType type,
                                  OSType creator);
// Puts new contents into the file at a path (absolute, UTF-8) as writing its
// data fork would, where the file is written into rather than made anew: a
// file that is there keeps its Finder information, resource fork and
// permissions, and a locked one is not written (fLckdErr, nothing changed);
// where none is, the file is made as FSReplaceFile makes it, with the type
// and creator exactly as given (0 stays 0). The bytes go in whole or not at all, as above. noErr,
// fLckdErr, or the status of writing.
[[nodiscard]] OSErr FSRewriteFile(const std::filesystem::path& path, std::span<const UInt8> bytes, OSType type,
                                  OSType creator);
// The same for the player's own stores in its configuration folder (the
// preferences, the learned words), which only the player writes.
[[nodiscard]] OSErr WritePrivateFileAtomically(const std::filesystem::path& path, std::span<const UInt8> bytes,
                                 unsigned newFileMode = 0600);
// ClearPrivateFilePlace (platform/privateplace.h) makes the place of one of
// those stores usable again when a folder stands there.
// Reads one of those stores whole, as FSReadPlainFile reads a file (no
// waiting, a plain file only, no more than its size at the open):
// fsDataTooBigErr past limit bytes, fnfErr when it is not there.
[[nodiscard]] OSErr ReadPrivateFile(const std::filesystem::path& path, std::size_t limit, std::vector<UInt8>* out);
