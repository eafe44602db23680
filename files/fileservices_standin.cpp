// Stand-in: the file layer's folders, volumes and dialogs replace these; special folders are the
// usual ones of the user's home, one volume holds everything, and no dialog is ever up.
#include "files/fileservices.h"

#include "files/filestandin.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "platform/textutils.h"
#include "shell/mainglobals.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Writes a length-prefixed string. The text is cut at 255 bytes so that its length fits the first
// byte; out needs room for up to 256.
void setname(StringPtr out, std::string_view text) {
    if (!out) return;
    std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

fs::path home() {
    const char* h = std::getenv("HOME");
    return h && *h ? fs::path(h) : fs::path("/");
}

fs::path folderof(OSType type) {
    switch (type) {
    case kTemporaryFolderType: {
        // The error_code overload reports a failure in ec where the plain one would throw; /tmp is
        // then used.
        std::error_code ec;
        fs::path t = fs::temp_directory_path(ec);
        return ec ? fs::path("/tmp") : t;
    }
    case kDesktopFolderType: return home() / "Desktop";
    // /home/user gives /home, and / is its own parent, so an unset HOME still gives a path.
    case kUsersFolderType: return home().parent_path();
    case kMovieDocumentsFolderType: return home() / "Videos";
    case kMusicDocumentsFolderType: return home() / "Music";
    case kDocumentsFolderType: return home() / "Documents";
    case kPictureDocumentsFolderType: return home() / "Pictures";
    default: return {};
    }
}

} // namespace

OSErr FindFolder(SInt16, OSType folderType, Boolean create, SInt16* volume, SInt32* folder) {
    VELMORA_STANDIN();
    fs::path p = folderof(folderType);
    if (p.empty()) return fnfErr;
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        // create_directories also makes missing parents. It returns false when it made nothing, as
        // when a plain file holds the name, and that ends in fnfErr.
        if (!create || !fs::create_directories(p, ec)) return fnfErr;
    }
    return fsfolderid(p.string(), volume, folder) == noErr ? OSErr(noErr) : OSErr(fnfErr);
}

void getpath(StringPtr buffer, SInt16 length, SInt16 volume, SInt32 folder) {
    VELMORA_STANDIN();
    static const UInt8 dot[] = {1, '.'};
    std::string posix;
    if (fsitempath(volume, folder, dot, &posix) != noErr) {
        setname(buffer, "");
        return;
    }
    fs::path p = fs::path(posix).parent_path();
    std::string hfs = "Linux:";
    for (const fs::path& part : p.relative_path()) hfs += part.string() + ":";
    std::string macroman;
    Utf8ToMacRoman(hfs, macroman, '?');
    setname(buffer, std::string_view(macroman).substr(0, std::size_t(std::max<SInt16>(length, 0))));
}

OSErr buildvolumelist() {
    VELMORA_STANDIN();
    // The empty handle is made on the first call and kept afterwards, so a repeated call does not
    // replace it or drop what it holds; 37 means NewHandle gave none.
    if (!mainglobals.volumelist) mainglobals.volumelist = NewHandle(0);
    return mainglobals.volumelist ? OSErr(noErr) : OSErr(37);
}

// Ignores the volume, overwrites the caller's name and reports success; name may be null, as
// setname checks for it.
OSErr addVolumeToList(SInt16, StringPtr name) {
    VELMORA_STANDIN();
    setname(name, "Unknown");
    return noErr;
}

SInt16 removeVolumeFromList(SInt16, StringPtr name) {
    VELMORA_STANDIN();
    setname(name, "Unknown");
    return 0;
}

void checkdialogs() { VELMORA_STANDIN(); }
