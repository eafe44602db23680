#include "files/deletefolder.h"

#include "files/paths.h"
#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

OSErr hosterror() { return FSErrorFromErrno(errno); }

void unlock(const std::string& path, const struct stat& st) {
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

// Deletes everything inside the folder, depth first, stopping at the first failure.
OSErr deletecontents(const std::string& folder, dev_t device) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return hosterror();
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = fsjoin(folder, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;  // a sidecar that went with its file
            return hosterror();
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device) return fBsyErr;  // another volume is mounted here
            unlock(path, st);
            if (OSErr err = deletecontents(path, device)) return err;
            if (::rmdir(path.c_str()) != 0) return hosterror();
        } else {
            unlock(path, st);
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) return hosterror();
        }
    }
    return noErr;
}

OSErr folderpath(const FSRef* ref, std::string* path, struct stat* st) {
    if (OSErr err = FSRefPosixPath(ref, path)) return err;
    if (::lstat(path->c_str(), st) != 0) return hosterror();
    if (!S_ISDIR(st->st_mode)) return dirNFErr;
    return noErr;
}

OSErr deletefolder(const std::string& path, const struct stat& st) {
    unlock(path, st);
    if (OSErr err = deletecontents(path, st.st_dev)) return err;
    const fsvolume* volume = fsvolumeofpath(path);
    if (volume && volume->mountpoint == path) return fBsyErr;
    if (::rmdir(path.c_str()) != 0) return hosterror();
    ::unlink(FSSidecarPath(path).c_str());
    return noErr;
}

} // namespace

OSErr FSDeleteContainer(const FSRef* container) {
    std::string path;
    struct stat st;
    if (OSErr err = folderpath(container, &path, &st)) return err;
    return deletefolder(path, st);
}

OSErr FSDeleteContainerContents(const FSRef* container) {
    std::string path;
    struct stat st;
    if (OSErr err = folderpath(container, &path, &st)) return err;
    unlock(path, st);
    return deletecontents(path, st.st_dev);
}

void FSDeleteContainerLevel(const FSRef* container, FSDeleteContainerState* state) {
    state->result = FSDeleteContainerContents(container);
}

OSErr DeleteDirectory(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    std::string path;
    if (!name || name[0] == 0) {
        if (OSErr err = FSFolderPosixPath(vref, UInt32(dirid), &path)) return err;
    } else {
        FSRef ref;
        if (OSErr err = FSMakeFSRef(vref, dirid, name, &ref)) return err;
        if (OSErr err = FSRefPosixPath(&ref, &path)) return err;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return hosterror();
    if (!S_ISDIR(st.st_mode)) return dirNFErr;
    return deletefolder(path, st);
}

void DeleteLevel(SInt32 dirid, SInt16 vref, DeleteLevelState* state) {
    std::string path;
    struct stat st;
    if ((state->result = FSFolderPosixPath(vref, UInt32(dirid), &path))) return;
    if (::lstat(path.c_str(), &st) != 0) {
        state->result = hosterror();
        return;
    }
    state->result = deletecontents(path, st.st_dev);
}

OSStatus FNNotifyByFolderFSSpec(const FSSpec* folder) {
    FSRef ref;
    return FSpMakeFSRef(folder, &ref);
}

OSStatus FNNotifyByFolderPath(ConstStr255Param path) {
    FSRef ref;
    return FSMakeFSRef(0, 0, path, &ref);
}

OSStatus FNNotifyByFolderID(SInt16 vref, SInt32 dirid) {
    std::string path;
    return FSFolderPosixPath(vref, UInt32(dirid), &path);
}

OSStatus FNNotifyByFileFSSpec(const FSSpec* file) { return FNNotifyByFolderID(file->vRefNum, file->parID); }

OSStatus FNNotifyByFilePath(ConstStr255Param path) {
    FSRef ref, parent;
    if (OSErr err = FSMakeFSRef(0, 0, path, &ref)) return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent);
}
