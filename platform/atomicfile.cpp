// Atomic replacement of a file: temporary file, flush, rename.
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/filesystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OSErr hosterror(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOENT:
    case ENOTDIR:
        return dirNFErr;
    case ENAMETOOLONG:
        return bdNamErr;
    default:
        return ioErr;
    }
}

// The pattern of the temporary file written beside a file: a hidden name
// that begins with the file's own, cut (between characters) so that the
// whole is no longer than a folder takes a name to be; its random end keeps
// it apart from every other.
std::string temporaryname(std::string leaf) {
    constexpr std::size_t longest = NAME_MAX - std::char_traits<char>::length("..XXXXXX");
    if (leaf.size() > longest) {
        std::size_t cut = longest;
        while (cut > 0 && (UInt8(leaf[cut]) & 0xC0) == 0x80) --cut;
        leaf.resize(cut);
    }
    return "." + leaf + ".XXXXXX";
}

} // namespace

OSErr WriteFileAtomically(const std::filesystem::path& path, std::span<const UInt8> bytes,
                          unsigned newFileMode) {
    if (FSIsPrivatePath(path.string())) return permErr;
    return WritePrivateFileAtomically(path, bytes, newFileMode);
}

OSErr WritePrivateFileAtomically(const std::filesystem::path& path, std::span<const UInt8> bytes,
                                 unsigned newFileMode) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp = (folder / temporaryname(path.filename().string())).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) return hosterror(errno);
    // Keep the permissions of the file being replaced.
    struct stat old {};
    mode_t mode = mode_t(newFileMode);
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    fchmod(fd, mode);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            OSErr err = hosterror(errno);
            close(fd);
            unlink(temp.c_str());
            return err;
        }
        done += size_t(n);
    }
    int synced = fsync(fd) == 0 ? 0 : errno;
    int closed = close(fd) == 0 ? 0 : errno;
    if (synced || closed) {
        unlink(temp.c_str());
        return hosterror(synced ? synced : closed);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        OSErr err = hosterror(errno);
        unlink(temp.c_str());
        return err;
    }
    return noErr;
}

namespace {

// Writes the file anew with exactly the type and creator given.
OSErr replacewith(const std::filesystem::path& path, std::span<const UInt8> bytes, OSType type, OSType creator) {
    const std::string file = path.string();
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fslocked(file, st))
        if (OSErr err = fsunlock(file, st)) return err;
    if (OSErr err = WriteFileAtomically(path, bytes)) return err;
    // The Finder information and resource fork of the file replaced went with it.
    ::unlink(FSSidecarPath(file).c_str());
    FSRef ref;
    if (OSErr err = fsmakeref(file, &ref, nullptr)) return err;
    FSCatalogInfo info{};
    for (int i = 0; i < 4; ++i) {
        info.finderInfo[i] = UInt8(type >> (24 - 8 * i));
        info.finderInfo[4 + i] = UInt8(creator >> (24 - 8 * i));
    }
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

} // namespace

OSErr FSReplaceFile(const std::filesystem::path& path, std::span<const UInt8> bytes, OSType type, OSType creator) {
    constexpr OSType unknown = FOUR_CHAR_CODE("????");
    return replacewith(path, bytes, type ? type : unknown, creator ? creator : unknown);
}

OSErr FSRewriteFile(const std::filesystem::path& path, std::span<const UInt8> bytes, OSType type, OSType creator) {
    const std::string file = path.string();
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0) return replacewith(path, bytes, type, creator);
    if (S_ISREG(st.st_mode) && fslocked(file, st)) return fLckdErr;
    return WriteFileAtomically(path, bytes);
}
