/*
 * Works on the files directly inside a package folder and converts pictures to and from image
 * formats. locate turns a name into a real path and refuses one that leads out of the folder; the
 * other file functions take a finished path and do not repeat that test, so locate comes first.
 * createfile makes an empty file and writefile fills one that exists already, in that order. File
 * errors are returned, while the conversions drive graphics components and throw RTFException, a
 * guard closing the component on the way out.
 */
#include "richtext/rtfattachments.h"

#include "platform/memory.h"
#include "platform/movies.h"
#include "richtext/rtf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace rtfattach {

namespace {

// The real path of an existing item; empty when it cannot be resolved.
std::string realof(const std::string& path) {
    // realpath allocates its result with malloc, so the pointer must be released with free and not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

bool validname(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

OSErr locate(const FSSpec& base, std::string_view name, std::string* path) {
    if (!validname(name)) return bdNamErr;
    std::string folder;
    if (OSErr err = FSFolderPosixPath(base.vRefNum, UInt32(base.parID), &folder)) return err;
    // The prefix test below compares resolved paths, so the folder is resolved too; one reached
    // through a link would otherwise never match its own files.
    const std::string realfolder = realof(folder);
    if (realfolder.empty()) return dirNFErr;
    *path = realfolder + "/" + std::string(name);
    // lstat looks at the item itself. A link to nothing therefore counts as existing and ends in
    // permErr below, not in fnfErr, which tells the caller that the name is free.
    struct stat info;
    if (lstat(path->c_str(), &info) != 0)
        return errno == ENOENT ? OSErr(fnfErr) : FSErrorFromErrno(errno);
    // The item itself may be a link, but only to something inside the package.
    const std::string real = realof(*path);
    if (real.empty()) return permErr; // a link that leads nowhere
    // The slash belongs to the prefix: with the folder /tmp/A, a link to /tmp/AB/x is refused,
    // where a bare /tmp/A would match it.
    if (real.compare(0, realfolder.size() + 1, realfolder + "/") != 0) return permErr;
    struct stat target;
    if (stat(real.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return notAFileErr;
    return noErr;
}

OSErr specof(const std::string& path, FSSpec* spec) {
    FSRef ref;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
}

OSType filetype(const std::string& path) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return 0;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    const UInt8* t = info.finderInfo;
    // The type is the first four bytes of the Finder info, high byte first, the same order
    // createfile stores.
    return (UInt32(t[0]) << 24) | (UInt32(t[1]) << 16) | (UInt32(t[2]) << 8) | UInt32(t[3]);
}

OSErr readfile(const std::string& path, Handle* data) {
    *data = Handle{};
    FSRef ref;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork)) return err;
    SInt64 size = 0;
    OSErr err = FSGetForkSize(fork, &size);
    // The size must fit a signed 32-bit count before it is cast to Size; a larger fork is answered
    // as a lack of memory.
    if (!err && (size < 0 || size > SInt64(INT32_MAX))) err = memFullErr;
    Handle h;
    if (!err) {
        h = NewHandle(Size(size));
        if (!h) err = memFullErr;
    }
    ByteCount got = 0;
    if (!err && size > 0) err = FSReadFork(fork, fsFromStart, 0, ByteCount(size), deref(h), &got);
    // A short read is an error, so the caller gets the whole file or a null handle. An empty file
    // skips the read and gives an empty handle.
    if (!err && got != ByteCount(size)) err = eofErr;
    (void)FSCloseFork(fork);  // the fork was only read
    if (err) {
        if (h) DisposeHandle(h);
        return err;
    }
    *data = h;
    return noErr;
}

OSErr createfile(const std::string& path, OSType type) {
    if (FSIsPrivatePath(path)) return permErr;
    // O_EXCL makes an existing item of the name, even a link, fail as dupFNErr, so nothing already
    // there is opened or followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? OSErr(dupFNErr) : FSErrorFromErrno(errno);
    close(fd);
    if (!type) return noErr;
    FSRef ref;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        return err;
    FSCatalogInfo info;
    // The present Finder info is read first so that its other bytes go back unchanged with the new
    // type.
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return err;
    // Shifts of 24, 16, 8 and 0 store the high byte first: 'JPEG' becomes the bytes J, P, E, G.
    for (int i = 0; i < 4; ++i) info.finderInfo[i] = UInt8(type >> (24 - 8 * i));
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

OSErr writefile(const std::string& path, const void* bytes, Size count) {
    FSRef ref;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork)) return err;
    // The fork is emptied first, so new contents shorter than the old leave no old bytes after
    // them.
    OSErr err = FSSetForkSize(fork, fsFromStart, 0);
    ByteCount done = 0;
    if (!err && count > 0) err = FSWriteFork(fork, fsFromStart, 0, ByteCount(count), bytes, &done);
    // The fork is closed after a failure too. An error of closing counts only when the steps
    // before it succeeded.
    const OSErr closed = FSCloseFork(fork);
    return err ? err : closed;
}

} // namespace rtfattach

namespace {

// An open component, closed on every path.
struct ComponentGuard {
    ComponentInstance ci;
    ~ComponentGuard() {
        if (ci) CloseComponent(ci);
    }
};

// Both selectors are tested before use: the caller's way of setting the data and the making of a
// picture. The caller owns the instance returned; on failure it is closed here, since no guard
// holds it yet.
GraphicsImportComponent importer(unsigned long type, SInt16 setselector) {
    const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, OSType(type));
    if (!ci) throw RTFException(rtfNoImporter);
    if (!ComponentFunctionImplemented(ci, setselector) ||
        !ComponentFunctionImplemented(ci, kGraphicsImportGetAsPictureSelect)) {
        CloseComponent(ci);
        throw RTFException(rtfNoImporter);
    }
    return ci;
}

} // namespace

Handle ConvertGraphicsToPICT(Handle data, unsigned long type) {
    // The guard holds the component from here on, so an exception from any later step still closes
    // it.
    ComponentGuard guard{importer(type, kGraphicsImportSetDataHandleSelect)};
    RTFException::ThrowIfError(GraphicsImportSetDataHandle(guard.ci, data));
    PicHandle picture;
    RTFException::ThrowIfError(GraphicsImportGetAsPicture(guard.ci, &picture));
    return picture;
}

Handle ConvertGraphicsToPICT(const FSSpec& file, unsigned long type) {
    ComponentGuard guard{importer(type, kGraphicsImportSetDataFileSelect)};
    RTFException::ThrowIfError(GraphicsImportSetDataFile(guard.ci, &file));
    PicHandle picture;
    RTFException::ThrowIfError(GraphicsImportGetAsPicture(guard.ci, &picture));
    return picture;
}

Handle ConvertGraphicsToPICT(const FSRef& file, unsigned long type) {
    // The importer takes its file as an FSSpec, so the reference is converted and the overload
    // above does the work.
    FSSpec spec;
    RTFException::ThrowIfError(
        FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr));
    return ConvertGraphicsToPICT(spec, type);
}

void ConvertPICTToGraphics(Handle picture, FSSpec file, unsigned long format) {
    const ComponentInstance ci =
        OpenDefaultComponent(GraphicsExporterComponentType, OSType(format));
    if (!ci) throw RTFException(rtfNoExporter);
    // The guard comes before the selector tests, because both the tests and the export steps leave
    // by throwing.
    ComponentGuard guard{ci};
    if (!ComponentFunctionImplemented(ci, kGraphicsExportDoExportSelect) ||
        !ComponentFunctionImplemented(ci, kGraphicsExportSetInputPictureSelect))
        throw RTFException(rtfNoExporter);
    RTFException::ThrowIfError(GraphicsExportSetInputPicture(ci, PicHandle(picture)));
    RTFException::ThrowIfError(GraphicsExportSetOutputFile(ci, &file));
    UInt32 written = 0;
    RTFException::ThrowIfError(GraphicsExportDoExport(ci, &written));
}
