/*
 * Converts between file URLs and the other ways a file is named: FSSpecs, FSRefs, alias records,
 * path text and Apple event descriptors. The routes meet in a CFURLRef, which is built from the
 * incoming form and then written out as 'furl' bytes or as the type asked for. An FSRef can only
 * stand for an item that exists, so a file still to be created is reached through its parent
 * folder, with the last name added as text. Results are OSErr codes; a URL handed back belongs to
 * the caller, while URLs and handles made on the way are released here.
 */
#include "files/fileurls.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "platform/aliases.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/textutils.h"

#include <cstring>

namespace {

// Fills in desc only once the bytes have been copied, so a memory failure leaves the descriptor
// untouched. On success the caller owns the new handle and frees it with AEDisposeDesc.
OSErr newdesc(DescType type, const void* bytes, Size size, AEDesc* desc) {
    Handle h;
    if (PtrToHand(bytes, &h, size)) return memFullErr;
    desc->descriptorType = type;
    desc->dataHandle = h;
    return noErr;
}

std::string bytesof(const AEDesc* desc) {
    // A descriptor without a handle reads as empty text instead of being dereferenced.
    if (!desc->dataHandle) return {};
    return std::string(reinterpret_cast<const char*>(derefread(desc->dataHandle)),
                       std::size_t(GetHandleSize(desc->dataHandle)));
}

// Works byte by byte on the UTF-8: a space becomes "%20" and "é", the bytes C3 A9, becomes
// "%C3%A9". Characters such as '/', '?' and '#' pass unchanged.
std::string escaped(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a signed char, 0xC3 would be negative, and c >> 4 would index
    // before the start of hex.
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c >= 0x7F) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

// Tries the text as it stands first, so that one already escaped is not escaped twice ("%20" would
// turn into "%2520"). Only a refusal leads to the second try with escapes. The result is null when
// both fail, and otherwise the caller releases it.
CFURLRef urloftext(const std::string& utf8) {
    CFURLRef url = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                        kCFStringEncodingUTF8, nullptr);
    if (url) return url;
    const std::string e = escaped(utf8);
    return CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(e.data()), CFIndex(e.size()),
                                kCFStringEncodingUTF8, nullptr);
}

} // namespace

OSErr FURLCreateDescFromCFURL(CFURLRef url, AEDesc* desc) {
    if (!url || !desc) return paramErr;
    // Without a buffer the call only measures; the second call then fills a string of exactly that
    // length.
    const CFIndex n = CFURLGetBytes(url, nullptr, 0);
    if (n <= 0) return coreFoundationUnknownErr;
    std::string bytes(std::size_t(n), '\0');
    CFURLGetBytes(url, reinterpret_cast<UInt8*>(bytes.data()), n);
    return newdesc(FOUR_CHAR_CODE("furl"), bytes.data(), Size(bytes.size()), desc);
}

// 'furl' bytes count as a finished URL and get one try, while the text types are brought to UTF-8
// first and go through urloftext. url must not be null, since it is cleared before anything is
// checked.
OSErr FURLCreateFromAEDesc(CFAllocatorRef, const AEDesc* desc, CFURLRef* url) {
    *url = nullptr;
    const std::string bytes = bytesof(desc);
    std::string utf8;
    switch (desc->descriptorType) {
    case FOUR_CHAR_CODE("furl"):
        *url = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                    kCFStringEncodingUTF8, nullptr);
        return *url ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
    case FOUR_CHAR_CODE("TEXT"):
    case FOUR_CHAR_CODE("STXT"): utf8 = MacRomanToUtf8(bytes); break;
    case FOUR_CHAR_CODE("utxt"): {
        // A UTF-16 unit takes two bytes, so an odd length cannot be whole text. The units are then
        // read in the machine's own byte order.
        if (bytes.size() % 2) return errAECoercionFail;
        std::vector<UniChar> units(bytes.size() / 2);
        std::memcpy(units.data(), bytes.data(), bytes.size());
        utf8 = fsutf16toutf8(units.data(), units.size(), false);
        break;
    }
    default: return errAECoercionFail;
    }
    *url = urloftext(utf8);
    return *url ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
}

// Resolves only the folder to an FSRef and appends the last part of the name as text, which is why
// the item itself need not exist.
OSErr FURLCreateFromFSSpec(CFAllocatorRef, const FSSpec* spec, CFURLRef* url) {
    *url = nullptr;
    std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
    // A colon at the end marks a folder. It has to go before the search for the last colon, or the
    // last part of the name would come out empty.
    const bool folder = !name.empty() && name.back() == ':';
    if (folder) name.pop_back();
    const std::size_t colon = name.rfind(':');
    Str255 first;
    first[0] = 0;
    std::string last = name;
    // For "a:b:c" the last colon is at 3, so first gets the 4 characters "a:b:" and last is "c".
    // Without a colon first stays empty and stands for the folder parID itself.
    if (colon != std::string::npos) {
        first[0] = UInt8(colon + 1);
        std::memcpy(first + 1, name.data(), colon + 1);
        last = name.substr(colon + 1);
    }
    FSRef ref;
    if (FSMakeFSRef(spec->vRefNum, spec->parID, first, &ref)) return fnfErr;
    CFURLRef base = CFURLCreateFromFSRef(nullptr, &ref);
    if (!base) return fnfErr;
    std::string disk;
    // base is owned by now, so this early way out must release it just as the normal end does.
    if (!FSNameToDisk(last, &disk)) {
        CFRelease(base);
        return fnfErr;
    }
    *url = CFURLCreateWithPosixPath(fsjoin(CFURLPosixPath(base), disk), folder);
    CFRelease(base);
    return *url ? OSErr(noErr) : OSErr(fnfErr);
}

// Creates the file through an FSRef of its parent, so the folder must already exist (fnfErr
// otherwise). The leaf name is turned from UTF-8 into the UTF-16 that FSCreateFileUnicode takes.
OSErr FURLCreateFileWithCFURL(CFURLRef url, UInt32 whichinfo, const FSCatalogInfo* info, FSRef* ref) {
    if (!url) return paramErr;
    const std::string path = CFURLPosixPath(url);
    // An empty path or the root has no leaf name that could be created.
    if (path.empty() || path == "/") return memFullErr;
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    if (!parent) return memFullErr;
    FSRef folder;
    const bool found = CFURLGetFSRef(parent, &folder);
    CFRelease(parent);
    if (!found) return fnfErr;
    std::u16string name;
    fsutf8toutf16(fsleafname(path), &name, true);
    return FSCreateFileUnicode(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), whichinfo, info,
                               ref, nullptr);
}

// A colon in the text decides how it is read: with one it is an HFS path and vref and dirid are
// ignored, without one it is a bare name in that folder.
OSErr FURLCreateFromComponents(CFAllocatorRef, Handle path, SInt16 vref, SInt32 dirid, CFURLRef* url) {
    *url = nullptr;
    // The handle's length may count C terminators; the loop below strips them so that they do not
    // become part of the name.
    std::string text(reinterpret_cast<const char*>(derefread(path)), std::size_t(GetHandleSize(path)));
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.find(':') != std::string::npos) return hfspath2url(text.c_str(), url) ? OSErr(fnfErr) : OSErr(noErr);
    std::string folder, disk;
    if (OSErr err = FSFolderPosixPath(vref, UInt32(dirid), &folder)) return err;
    if (!FSNameToDisk(text, &disk)) return fnfErr;
    *url = CFURLCreateWithPosixPath(fsjoin(folder, disk), false);
    return *url ? OSErr(noErr) : OSErr(fnfErr);
}

// Each source type is first made into a URL, which is written out and released in one place at the
// end. The returns inside the switch are taken while url is still null, so they have nothing to
// release.
OSErr FURLCoerceDescToFURL(const AEDesc* desc, DescType, long, AEDesc* result) {
    CFURLRef url = nullptr;
    OSErr err = noErr;
    switch (desc->descriptorType) {
    case FOUR_CHAR_CODE("fsrf"): {
        FSRef ref;
        // The exact size is checked before the copy, because a shorter handle would be read past
        // its end.
        if (GetHandleSize(desc->dataHandle) != Size(sizeof ref)) return errAECoercionFail;
        std::memcpy(&ref, derefread(desc->dataHandle), sizeof ref);
        url = CFURLCreateFromFSRef(nullptr, &ref);
        if (!url) return errAECoercionFail;
        break;
    }
    case FOUR_CHAR_CODE("fss "): {
        FSSpec spec;
        if (GetHandleSize(desc->dataHandle) != Size(sizeof spec)) return errAECoercionFail;
        std::memcpy(&spec, derefread(desc->dataHandle), sizeof spec);
        // The name field has room for 63 characters after its length byte; a larger length would
        // make the code that follows read beyond the struct.
        if (spec.name[0] > 63) return errAECoercionFail;
        FSRef ref;
        if (FSpMakeFSRef(&spec, &ref) == noErr) url = CFURLCreateFromFSRef(nullptr, &ref);
        else if ((err = FURLCreateFromFSSpec(nullptr, &spec, &url))) return err;
        break;
    }
    case FOUR_CHAR_CODE("TEXT"):
    case FOUR_CHAR_CODE("STXT"):
    case FOUR_CHAR_CODE("utxt"):
        if (FURLCreateFromAEDesc(nullptr, desc, &url) || !url) return errAECoercionFail;
        break;
    case FOUR_CHAR_CODE("alis"): {
        FSAliasTarget target;
        std::string path;
        const std::string record = bytesof(desc);
        // Errors of reading the alias and of finding its path go back as they are, unlike those of
        // the text types, which all become errAECoercionFail.
        if ((err = FSReadAliasRecord(reinterpret_cast<const UInt8*>(record.data()), record.size(), &target)))
            return err;
        if ((err = FSAliasTargetPath(target, &path))) return err;
        url = CFURLCreateWithPosixPath(path, false);
        if (!url) return errAECoercionFail;
        break;
    }
    default: return errAECoercionFail;
    }
    err = FURLCreateDescFromCFURL(url, result);
    CFRelease(url);
    return err;
}

// Parses the bytes once and writes the type asked for from that URL. err starts as the answer for
// a type without a case; the cases set it and break instead of returning, so that the CFRelease at
// the end is always reached.
OSErr FURLCoerceFURLPtrToDesc(DescType, const void* bytes, Size size, DescType totype, long, AEDesc* result) {
    if (!bytes || size <= 0) return coreFoundationUnknownErr;
    CFURLRef url = CFURLCreateWithBytes(nullptr, static_cast<const UInt8*>(bytes), size, kCFStringEncodingUTF8, nullptr);
    if (!url) return coreFoundationUnknownErr;
    OSErr err = errAECoercionFail;
    const std::string path = CFURLPosixPath(url);
    switch (totype) {
    case FOUR_CHAR_CODE("TEXT"): {
        std::string mac;
        // The text given is the URL itself with its escapes, not the path.
        const CFIndex n = CFURLGetBytes(url, nullptr, 0);
        std::string text(std::size_t(n), '\0');
        CFURLGetBytes(url, reinterpret_cast<UInt8*>(text.data()), n);
        Utf8ToMacRoman(text, mac, '?');
        err = newdesc(totype, mac.data(), Size(mac.size()), result);
        break;
    }
    case FOUR_CHAR_CODE("utxt"): {
        const CFIndex n = CFURLGetBytes(url, nullptr, 0);
        std::string text(std::size_t(n), '\0');
        CFURLGetBytes(url, reinterpret_cast<UInt8*>(text.data()), n);
        std::u16string u;
        fsutf8toutf16(text, &u, false);
        // Two bytes a unit and no terminator: a URL of 20 ASCII characters gives 40 bytes.
        err = newdesc(totype, u.data(), Size(u.size() * 2), result);
        break;
    }
    case FOUR_CHAR_CODE("fsrf"): {
        FSRef ref;
        // A missing file ends in fnfErr here, whereas 'alis' and 'fss ' fall back on its folder.
        err = CFURLGetFSRef(url, &ref) ? newdesc(totype, &ref, sizeof ref, result) : OSErr(fnfErr);
        break;
    }
    case FOUR_CHAR_CODE("alis"): {
        // An existing item by its own path; a missing one by its folder's path and its name.
        FSRef ref;
        Handle hfs = Handle();
        std::string full, mac;
        if (CFURLGetFSRef(url, &ref) && FSRefMakeHFSPath(&ref, &hfs) == noErr) {
            full.assign(reinterpret_cast<const char*>(derefread(hfs)), std::size_t(GetHandleSize(hfs)));
            // A folder's HFS path ends in a colon, which is taken off. A lone ":" is kept, because
            // an empty path counts as failure below.
            if (full.size() > 1 && full.back() == ':') full.pop_back();
        } else {
            CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
            FSRef folder;
            if (parent && CFURLGetFSRef(parent, &folder) && FSRefMakeHFSPath(&folder, &hfs) == noErr &&
                FSNameFromDisk(fsleafname(path), &mac)) {
                full.assign(reinterpret_cast<const char*>(derefread(hfs)), std::size_t(GetHandleSize(hfs)));
                // The colon is added only where the folder's path lacks it, so "Disk:dir" and
                // "Disk:dir:" both lead to "Disk:dir:file".
                if (full.empty() || full.back() != ':') full += ":";
                full += mac;
                // As for an FSSpec: a full path has at most 255 characters.
                if (full.size() > 255) full.clear();
            }
            if (parent) CFRelease(parent);
        }
        if (hfs) DisposeHandle(hfs);
        // Neither route gave a path. A missing folder, a name that cannot be converted and a path
        // that is too long all end in this one code.
        if (full.empty()) {
            err = errFSPathTooLong;
            break;
        }
        const std::vector<UInt8> record = FSWriteMinimalAlias(full, path);
        err = newdesc(totype, record.data(), Size(record.size()), result);
        break;
    }
    case FOUR_CHAR_CODE("fss "):
    case FOUR_CHAR_CODE("file"): {
        FSRef ref;
        FSSpec spec{};
        if (CFURLGetFSRef(url, &ref)) {
            err = FSRefMakeFSSpec(&ref, &spec);
        } else {
            // A missing file: its folder's HFS path, ":" and the name, at most 255 characters.
            CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
            FSRef folder;
            Handle hfs = Handle();
            std::string mac;
            if (!parent || !CFURLGetFSRef(parent, &folder) || FSRefMakeHFSPath(&folder, &hfs)) {
                err = fnfErr;
            } else if (!FSNameFromDisk(fsleafname(path), &mac)) {
                err = errFSPathTooLong;
            } else {
                std::string full(reinterpret_cast<const char*>(derefread(hfs)), std::size_t(GetHandleSize(hfs)));
                if (full.empty() || full.back() != ':') full += ":";
                full += mac;
                // The length goes into the single byte p[0], where 256 would wrap to 0.
                if (full.size() > 255) {
                    err = errFSPathTooLong;
                } else {
                    Str255 p;
                    p[0] = UInt8(full.size());
                    std::memcpy(p + 1, full.data(), full.size());
                    err = FSMakeFSSpec(0, 0, p, &spec);
                    // FSMakeFSSpec reports fnfErr for a missing file in an existing folder but
                    // still fills in the spec, which is the result wanted here.
                    if (err == fnfErr) err = noErr;
                }
            }
            if (hfs) DisposeHandle(hfs);
            if (parent) CFRelease(parent);
        }
        // A request for 'file' is answered with an 'fss ' descriptor too, not with one of type
        // totype.
        if (!err) err = newdesc(FOUR_CHAR_CODE("fss "), &spec, sizeof spec, result);
        break;
    }
    default: break;
    }
    CFRelease(url);
    return err;
}

OSErr FURLCreateFromNavReply(CFAllocatorRef, const NavReplyRecord* reply, CFURLRef* url) {
    if (!url) return paramErr;
    *url = nullptr;
    if (!reply) return paramErr;
    if (!reply->validRecord || reply->selections.empty()) return errAEDescNotFound;
    // Only the first selection is used; the test for an empty list above is what makes front()
    // valid.
    CFURLRef folder = CFURLCreateFromFSRef(nullptr, &reply->selections.front());
    if (!folder) return coreFoundationUnknownErr;
    // The typed name is UTF-8 of a name of ours: a "/" in it is a ":" on disk.
    std::string name = reply->saveFileName;
    for (char& c : name)
        if (c == '/') c = ':';
    // An empty name or "." would mean the folder itself and ".." its parent. For these *url stays
    // null and the last line turns that into an error.
    if (!name.empty() && name != "." && name != "..")
        *url = CFURLCreateWithPosixPath(fsjoin(CFURLPosixPath(folder), name), false);
    CFRelease(folder);
    return *url ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
}

OSErr FURLPutParamCFURL(AppleEvent* event, AEKeyword keyword, CFURLRef url) {
    if (!event || !url) return paramErr;
    AEDesc desc{typeNull, Handle()};
    if (OSErr err = FURLCreateDescFromCFURL(url, &desc)) return err;
    // The event gets its own copy of the descriptor, so ours is disposed whether or not the call
    // worked.
    const OSErr err = AEPutParamDesc(event, keyword, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSErr FURLCreateFromAppleEventParam(CFAllocatorRef alloc, const AppleEvent* event, AEKeyword keyword, CFURLRef* url) {
    if (!url) return paramErr;
    *url = nullptr;
    AEDesc desc{typeNull, Handle()};
    // Asking for 'furl' makes the Apple Event Manager convert a parameter of another type, so
    // FURLCreateFromAEDesc is given URL bytes.
    if (OSErr err = AEGetParamDesc(event, keyword, FOUR_CHAR_CODE("furl"), &desc)) return err;
    const OSErr err = FURLCreateFromAEDesc(alloc, &desc, url);
    AEDisposeDesc(&desc);
    if (err) return err;
    return *url ? OSErr(noErr) : OSErr(coreFoundationUnknownErr);
}
