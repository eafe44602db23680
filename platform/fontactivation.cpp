// Fonts of a file's resource fork: its outline fonts ('sfnt' resources) read
// out of the fork and handed to the font layer as faces in memory, named by
// the file's path.
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The path that names the file's fonts; its error when the file cannot be found.
OSErr containerof(const FSSpec* spec, std::string* path) {
    if (!spec) return paramErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    return FSRefPosixPath(&ref, path);
}

} // namespace

OSStatus FMActivateFonts(const FSSpec* container, const FMFilter*, void*, OptionBits) {
    std::string path;
    if (OSErr err = containerof(container, &path)) return err;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(container, &ref)) return err;
    // A fork of its own, read-only, closed again once the fonts are copied out.
    SInt16 fork = -1;
    if (OSErr err = FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &fork)) return err;
    const SInt16 saved = CurResFile();
    UseResFile(fork);
    std::vector<std::vector<UInt8>> faces;
    const SInt16 count = Count1Resources(FOUR_CHAR_CODE("sfnt"));
    for (SInt16 i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(FOUR_CHAR_CODE("sfnt"), i);
        if (!h) continue;
        Size size = 0;
        const UInt8* bytes = derefreadsize(h, &size);
        if (bytes && size > 0) faces.emplace_back(bytes, bytes + size);
        ReleaseResource(h);
    }
    CloseResFile(fork);
    if (saved != fork) UseResFile(saved);
    if (faces.empty()) return noErr;
    return fonts::activate(path, std::move(faces)).empty() ? OSStatus(kFMInvalidFontErr) : OSStatus(noErr);
}

OSStatus FMDeactivateFonts(const FSSpec* container, const FMFilter*, void*, OptionBits) {
    std::string path;
    if (OSErr err = containerof(container, &path)) return err;
    return fonts::deactivate(path) ? OSStatus(noErr) : OSStatus(kFMInvalidFontErr);
}
