// Fonts of a file's resource fork: its outline fonts ('sfnt' resources) and
// the bitmap strikes ('NFNT', else 'FONT') its family records ('FOND') name,
// read out of the fork and handed to the font layer.
#include "platform/bitmapfonts.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The name the file's fonts go by: its volume, folder and name, so that they
// are found again to be deactivated even after the file moved.
std::string containerof(const FSSpec& spec) {
    return std::to_string(spec.vRefNum) + ":" + std::to_string(spec.parID) + ":" +
           std::string(reinterpret_cast<const char*>(spec.name + 1), std::min<std::size_t>(spec.name[0], 63));
}

} // namespace

OSStatus FMActivateFonts(const FSSpec* container, const FMFilter*, void*, OptionBits) {
    if (!container) return paramErr;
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
    std::vector<fonts::BitmapFamily> bitmaps;
    const SInt16 families = Count1Resources(FOUR_CHAR_CODE("FOND"));
    for (SInt16 i = 1; i <= families; ++i) {
        Handle h = Get1IndResource(FOUR_CHAR_CODE("FOND"), i);
        if (!h) continue;
        Str255 name{};
        SInt16 id;
        ResType type;
        GetResInfo(h, &id, &type, name);
        Size size = 0;
        const UInt8* bytes = derefreadsize(h, &size);
        FontFamilyRecord record;
        // A damaged record, like a damaged strike, is left out.
        const bool ok = bytes && ParseFontFamily(std::span<const UInt8>(bytes, std::size_t(std::max<Size>(0, size))),
                                                 &record) == noErr;
        ReleaseResource(h);
        if (!ok || !name[0]) continue;
        fonts::BitmapFamily family;
        family.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        for (const FontAssociation& a : record.associations) {
            if (a.size <= 0) continue;  // an outline font: its 'sfnt' is read above
            Handle strike = Get1Resource(FOUR_CHAR_CODE("NFNT"), a.id);
            if (!strike) strike = Get1Resource(FOUR_CHAR_CODE("FONT"), a.id);
            if (!strike) continue;
            Size length = 0;
            const UInt8* data = derefreadsize(strike, &length);
            fonts::BitmapFamily::Member m;
            m.size = a.size;
            m.style = a.style;
            if (data && ParseBitmapStrike(std::span<const UInt8>(data, std::size_t(std::max<Size>(0, length))),
                                          &m.strike) == noErr)
                family.members.push_back(std::move(m));
            ReleaseResource(strike);
        }
        if (!family.members.empty()) bitmaps.push_back(std::move(family));
    }
    CloseResFile(fork);
    if (saved != fork) UseResFile(saved);
    if (faces.empty() && bitmaps.empty()) return noErr;
    return fonts::activate(containerof(*container), std::move(faces), std::move(bitmaps)).empty() ? OSStatus(kFMInvalidFontErr)
                                                                              : OSStatus(noErr);
}

OSStatus FMDeactivateFonts(const FSSpec* container, const FMFilter*, void*, OptionBits) {
    if (!container) return paramErr;
    return fonts::deactivate(containerof(*container)) ? OSStatus(noErr) : OSStatus(kFMInvalidFontErr);
}
