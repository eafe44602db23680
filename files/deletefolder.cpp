/*
 * Deletes folder trees in two full passes over the same recursive walk: the first unlocks, the
 * second removes. The entry points differ in how they name the folder and whether the folder
 * itself goes too; each turns its argument into a POSIX path and an lstat record, whose device
 * number keeps both passes on one volume. The notification functions at the end only resolve their
 * argument and return the error.
 */
#include "files/deletefolder.h"

#include "files/paths.h"
#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace {

// Call it directly after the failing call, before another library call can change errno.
OSErr hosterror() { return FSErrorFromErrno(errno); }

// Visits what a folder holds, depth first: pre for each item, then, for a
// folder, what it holds, then post for the item. Stops at the first failure;
// another volume mounted inside fails with fBsyErr.
template <class Pre, class Post>
OSErr walk(const std::string& folder, dev_t device, Pre pre, Post post) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return hosterror();
    // The names are collected and the directory closed before any item is visited, so deletions
    // cannot disturb the reading and recursion does not hold one open directory per level.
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
        // Tested before pre runs, so a mounted folder is neither unlocked nor entered. A symbolic
        // link is not a directory to lstat, so it is handled as a plain item.
        if (S_ISDIR(st.st_mode) && st.st_dev != device) return fBsyErr;  // another volume is mounted here
        if (OSErr err = pre(path, st)) return err;
        if (S_ISDIR(st.st_mode))
            if (OSErr err = walk(path, device, pre, post)) return err;
        if (OSErr err = post(path, st)) return err;
    }
    return noErr;
}

OSErr nothing(const std::string&, const struct stat&) { return noErr; }

OSErr unlockitem(const std::string& path, const struct stat& st) {
    return fslocked(path, st) ? fsunlock(path, st) : OSErr(noErr);
}

// Readies a folder for deletion: it and every item it holds unlocked. An
// item that cannot be unlocked, or another volume mounted inside, stops it,
// so that the deletion fails before anything is deleted.
OSErr unlockfolder(const std::string& path, const struct stat& st) {
    if (OSErr err = unlockitem(path, st)) return err;
    // Unlocking is the pre step, so a subfolder is unlocked before it is opened. The walk does not
    // visit its own starting folder, which is why that one is unlocked separately above.
    return walk(path, st.st_dev, unlockitem, nothing);
}

// Deletes everything inside an unlocked folder, stopping at the first failure.
OSErr deletecontents(const std::string& folder, dev_t device) {
    // Removal is the post step because rmdir needs an empty folder: for b holding c, b/c is
    // unlinked first, then b is removed.
    return walk(folder, device, nothing, [](const std::string& path, const struct stat& st) {
        if (S_ISDIR(st.st_mode)) return ::rmdir(path.c_str()) == 0 ? OSErr(noErr) : hosterror();
        // ENOENT counts as success, since the item may have vanished after the walk's lstat.
        return ::unlink(path.c_str()) == 0 || errno == ENOENT ? OSErr(noErr) : hosterror();
    });
}

// Fills both outputs for the callers; st is meaningful only when the result is noErr, and its
// st_dev becomes the device the walks must stay on.
OSErr folderpath(const FSRef* ref, std::string* path, struct stat* st) {
    if (OSErr err = FSRefPosixPath(ref, path)) return err;
    if (::lstat(path->c_str(), st) != 0) return hosterror();
    if (!S_ISDIR(st->st_mode)) return dirNFErr;
    return noErr;
}

OSErr deletefolder(const std::string& path, const struct stat& st) {
    if (OSErr err = unlockfolder(path, st)) return err;
    if (OSErr err = deletecontents(path, st.st_dev)) return err;
    // A volume's root cannot be removed like an ordinary folder, so it answers fBsyErr; by this
    // point its contents are already deleted.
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
    if (OSErr err = unlockfolder(path, st)) return err;
    return deletecontents(path, st.st_dev);
}

// Only result is written; count, info and item in the state keep their values.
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
    // lstat examines the path itself, so one that ends in a symbolic link yields dirNFErr instead
    // of deleting the link's target.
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
    // The folder itself stays, only emptied. Deletion starts only when the whole tree was
    // unlocked, and result holds the first error of either step.
    state->result = unlockfolder(path, st);
    if (!state->result) state->result = deletecontents(path, st.st_dev);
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

// Only the parent folder is looked up, so the file itself need not exist, whereas the path variant
// below must first resolve the file.
OSStatus FNNotifyByFileFSSpec(const FSSpec* file) { return FNNotifyByFolderID(file->vRefNum, file->parID); }

OSStatus FNNotifyByFilePath(ConstStr255Param path) {
    FSRef ref, parent;
    if (OSErr err = FSMakeFSRef(0, 0, path, &ref)) return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent);
}
