/*
 * Turns a folder selector into a POSIX path, checks that a directory is there, making it on
 * request, and passes the path to fsfolderid for a volume and folder ID. Nothing is cached here,
 * so a changed HOME takes effect at the next call. FindFolder reports each kind of failure as
 * fnfErr.
 */
#include "files/fileservices.h"

#include "files/filelayer.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string home() {
    const std::string h = userhomefolder();
    return h.empty() ? std::string("/") : h;
}

std::string folderof(OSType type) {
    switch (type) {
    case kTemporaryFolderType: return FSTemporaryFolder();
    case kDesktopFolderType: return home() + "/Desktop";
    case kUsersFolderType: {
        // The parent of the home folder: /home/user gives /home, while /root has its only slash at
        // 0 and gives / instead of an empty path.
        const std::string h = home();
        const std::size_t slash = h.rfind('/');
        return slash == 0 || slash == std::string::npos ? std::string("/") : h.substr(0, slash);
    }
    case kMovieDocumentsFolderType: return home() + "/Videos";
    case kMusicDocumentsFolderType: return home() + "/Music";
    case kDocumentsFolderType: return home() + "/Documents";
    case kPictureDocumentsFolderType: return home() + "/Pictures";
    default: return {};
    }
}

} // namespace

std::string userhomefolder() {
    const char* h = std::getenv("HOME");
    if (h && *h == '/') return h;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir && *pw->pw_dir == '/' ? std::string(pw->pw_dir) : std::string();
}

OSErr FindFolder(SInt16, OSType folderType, Boolean create, SInt16* volume, SInt32* folder) {
    const std::string path = folderof(folderType);
    if (path.empty()) return fnfErr;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // mkdir makes one level only, so a missing parent fails, and so does a plain file already
        // holding the name.
        if (!create || ::mkdir(path.c_str(), 0777) != 0) return fnfErr;
    }
    return fsfolderid(path, volume, folder) == noErr ? OSErr(noErr) : OSErr(fnfErr);
}
