#include "files/projectfile.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "platform/filesystem.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "shell/mainglobals.h"
#include "storage/star.h"

#include <algorithm>
#include <cstring>

SInt16 fsinit(const char* path, starfile* sf) {
    if (!sf) return errfilesystem;
    std::string posix;
    if (path && *path) {
        Handle h;
        if (PtrToHand(path, &h, Size(std::strlen(path)))) return errfilesystem;
        Str255 name;
        SInt16 vref = 0;
        SInt32 dirid = 0;
        const SInt16 err = decomposepath(h, name, &vref, &dirid);
        DisposeHandle(h);
        if (err || fsitempath(vref, dirid, name, &posix)) return errfilesystem;
    } else if (!sf->path.empty()) {
        posix = sf->path;
    } else if (sf->name[0]) {
        if (fsitempath(sf->vrefnum, sf->parentdirid, sf->name, &posix)) return errfilesystem;
    } else {
        return errfilesystem;
    }
    std::string mac;
    if (!FSNameFromDisk(fsleafname(posix), &mac) || mac.empty() || mac.size() > 255) return errfilesystem;
    SInt16 vref;
    UInt32 folder;
    if (FSPosixPathIdentity(fsparentpath(posix), &vref, &folder)) return errfilesystem;
    sf->vrefnum = vref;
    sf->parentdirid = SInt32(folder);
    sf->path = posix;
    sf->name[0] = UInt8(mac.size());
    std::memcpy(sf->name + 1, mac.data(), mac.size());
    DisposeHandle(sf->namehandle);
    DisposeHandle(sf->pathhandle);
    Handle h;
    sf->namehandle = PtrToHand(mac.data(), &h, Size(mac.size())) == noErr ? h : Handle{};
    sf->pathhandle = PtrToHand(posix.data(), &h, Size(posix.size())) == noErr ? h : Handle{};
    return 0;
}

namespace {

FSSpec specof(const starfile& sf) {
    FSSpec spec{};
    spec.vRefNum = sf.vrefnum;
    spec.parID = sf.parentdirid;
    const std::size_t n = std::min<std::size_t>(sf.name[0], 63);
    spec.name[0] = UInt8(n);
    std::memcpy(spec.name + 1, sf.name + 1, n);
    return spec;
}

// The font menu lists the families active now.
void rebuildfontmenu() {
    if (!mainglobals.fontmenu) return;
    UInt32 count = 0;
    (void)UpdateStandardFontMenu(*mainglobals.fontmenu, &count);  // a menu that cannot be built stays as it was
    mainglobals.wysiwygshown = 0;
}

} // namespace

SInt16 doresources(starfile* sf, bool opening) {
    if (!sf || sf->isapp) return 0;
    if (opening) {
        if (sf->resfork != 0) {
            UseResFile(sf->resfork);
            return 0;
        }
        FSRef ref;
        if (sf->path.empty() ||
            FSPathMakeRef(reinterpret_cast<const UInt8*>(sf->path.c_str()), &ref, nullptr) != noErr)
            return 0;
        HFSUniStr255 fork;
        FSGetResourceForkName(&fork);
        SInt16 refnum = -1;
        if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refnum) || refnum == -1)
            if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdPerm, &refnum) || refnum == -1) return 0;
        sf->resfork = refnum;
        // The project's fonts are active before its windows are drawn again.
        const FSSpec spec = specof(*sf);
        (void)FMActivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext);  // a fork without fonts is usual
        rebuildfontmenu();
        return 0;
    }
    if (sf->resfork != 0) {
        // The fonts go before the fork; the fork closes unless that closed it already.
        const SInt16 before = countresfiles();
        const FSSpec spec = specof(*sf);
        (void)FMDeactivateFonts(&spec, nullptr, nullptr, kFMLocalActivationContext);  // none may have been active
        if (countresfiles() == before) CloseResFile(sf->resfork);
        sf->resfork = 0;
        rebuildfontmenu();
    }
    return 0;
}

Boolean canclosefile(SInt16 refnum) {
    const SInt16 n = countresfiles();
    return n == 0 ? refnum != 0 : refnum != n;
}
