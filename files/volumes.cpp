/*
 * Keeps one shared record of the mounted volumes as a handle of packed, fixed-size entries in
 * mainglobals.volumelist, next to independent helpers for paths, file references and names. The
 * list is rebuilt by enumeration, grows at its end and shrinks by one entry at a time; its readers
 * work out its length from the handle's size and copy entries out one by one. Nearly all names
 * come from the file system as UTF-16 and leave as Mac Roman strings with a length byte, or go the
 * other way. The helpers lean on the platform's file calls and pass on their error codes where
 * they return one.
 */
#include "files/volumes.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/misc.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/aliases.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "state/mainglobals.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// The first byte is the length and must match the seven letters after it. The array is nine bytes
// in all, as the literal also brings its own terminating NUL.
const UInt8 unknown[] = "\x07Unknown";

// Writes text as a length-prefixed string: the length goes into byte 0 and the characters follow,
// without a terminator. Text beyond 255 characters is cut, since one byte can't count further, so
// out needs room for up to 256 bytes. A null out is accepted, which lets callers pass on an
// optional name unchecked.
void setname(StringPtr out, std::string_view text) {
    if (!out) return;
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// The volume's locked flag and Mac Roman name (empty when it does not convert).
OSErr readvolume(SInt16 volume, ItemCount index, volumeentry* entry) {
    FSVolumeInfo info;
    HFSUniStr255 name;
    SInt16 actual = 0;
    // An index of 0 asks for the volume given by number, while an index from 1 up asks for the
    // volume at that position. On failure the entry has not been touched yet.
    if (OSErr err = FSGetVolumeInfo(volume, index, &actual, kFSVolInfoFlags, &info, &name, nullptr)) return err;
    entry->volume = actual;
    // Either kind of lock counts, and the two flags are folded into a plain 1 or 0.
    entry->locked = info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask) ? 1 : 0;
    std::string mac;
    if (!Utf16ToMacRoman(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length), mac))
        mac.clear();
    setname(entry->name, mac);
    return noErr;
}

// The handle's size is the only record of the list's length, so entries must be added and removed
// whole: 520 bytes are two entries of 260. A list that does not exist counts as empty.
SInt32 count() { return mainglobals.volumelist ? GetHandleSize(mainglobals.volumelist) / SInt32(sizeof(volumeentry)) : 0; }

// Answers a copy rather than a pointer into the handle, so the entry stays valid when a later call
// resizes or moves the list. The index is not checked; callers keep it from 0 to count() - 1.
volumeentry entryat(SInt32 i) {
    volumeentry e;
    std::memcpy(&e, derefread(mainglobals.volumelist) + std::size_t(i) * sizeof e, sizeof e);
    return e;
}

} // namespace

// Starts from an empty handle and asks for the volumes at positions 1, 2, 3 and so on until a
// lookup fails, which is the normal end of the loop. When an append fails, the entries gathered so
// far stay in the list.
OSErr buildvolumelist() {
    if (mainglobals.volumelist) DisposeHandle(mainglobals.volumelist);
    mainglobals.volumelist = NewHandle(0);
    if (!mainglobals.volumelist) return errnomemory;
    for (ItemCount index = 1;; ++index) {
        // Zeroed because all 260 bytes go into the list, including those behind a short name.
        volumeentry e{};
        if (readvolume(0, index, &e)) break;
        if (PtrAndHand(&e, mainglobals.volumelist, sizeof e)) return errnomemory;
    }
    return noErr;
}

OSErr addVolumeToList(SInt16 volume, StringPtr name) {
    volumeentry e{};
    if (readvolume(volume, 0, &e)) {
        setname(name, "Unknown");
        return 0;
    }
    if (e.name[0] == 0) std::memcpy(e.name, unknown, sizeof unknown);
    if (name) std::memcpy(name, e.name, std::size_t(e.name[0]) + 1);
    // The list is made on demand, so a volume can be added before buildvolumelist has run.
    if (!mainglobals.volumelist) mainglobals.volumelist = NewHandle(0);
    if (mainglobals.volumelist) (void)PtrAndHand(&e, mainglobals.volumelist, sizeof e);  // short of memory the list lacks the volume
    return 1;
}

SInt16 removeVolumeFromList(SInt16 volume, StringPtr name) {
    // The answer for a volume that is not listed is written first, and a match overwrites it.
    setname(name, "Unknown");
    const SInt32 n = count();
    for (SInt32 i = 0; i < n; ++i) {
        const volumeentry e = entryat(i);
        if (e.volume != volume) continue;
        if (name) std::memcpy(name, e.name, std::size_t(e.name[0]) + 1);
        qdelete(mainglobals.volumelist, SInt16(i), SInt16(sizeof e));
        // Leaves at the first match, because n and i no longer fit the list once an entry is gone.
        return 1;
    }
    return 0;
}

// Puts a return between names but not after the last: volumes "A" and "Bc" append "A", a return
// and "Bc". An entry with an empty name still gets its separator, so lines keep step with entries.
// When memory runs short, the names appended before that remain in the text.
SInt16 buildvolumes(Handle text) {
    if (!text) return 0;
    const SInt32 n = count();
    for (SInt32 i = 0; i < n; ++i) {
        const volumeentry e = entryat(i);
        // The extra byte covers the return that may follow the name.
        if (nomemory(e.name[0] + 1)) return 1;
        if (e.name[0] && PtrAndHand(e.name + 1, text, e.name[0])) return 1;
        if (i + 1 < n) {
            const UInt8 cr = 13;
            if (PtrAndHand(&cr, text, 1)) return 1;
        }
    }
    return 0;
}

// A listed volume answers with the flag stored when its entry was read; only a volume missing from
// the list is looked up afresh.
Boolean isvolocked(SInt16 volume) {
    const SInt32 n = count();
    for (SInt32 i = 0; i < n; ++i) {
        const volumeentry e = entryat(i);
        if (e.volume == volume) return e.locked != 0;
    }
    FSVolumeInfo info;
    if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr)) return true;
    return (info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) != 0;
}

OSErr UnmountAndEject(SInt16 volume) {
    SInt32 holder = 0;
    const OSErr err = FSEjectVolume(volume, &holder);
    // Without a holding process there is nobody to name, so success and other failures go straight
    // back to the caller.
    if (!err || holder == 0) return err;
    std::string process;
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    // The process may have ended since the eject failed, and its comm entry is then gone; the
    // eject's error is returned instead of a message.
    if (!std::getline(comm, process)) return err;
    std::string mac;
    Utf8ToMacRoman(process, mac, '?');
    char text[300];
    // The name is held to 255 characters and the fixed words take 39, so with the NUL at most 295
    // of the 300 bytes are used. setname then cuts the whole sentence to 255.
    std::snprintf(text, sizeof text, "Process %.*s is currently using that volume", int(std::min<std::size_t>(mac.size(), 255)),
                  mac.c_str());
    Str255 s;
    setname(s, text);
    if (!mainglobals.result) mainglobals.result = NewHandle(0);
    (void)stringtohand(s, mainglobals.result);  // short of memory the result keeps its earlier text
    return 0;
}

// Each of name, volume and parent may be null when the caller does not want it. A name that has no
// Mac Roman form comes back empty, without an error.
OSErr decomposefsref(const FSRef* ref, StringPtr name, SInt16* volume, UInt32* parent) {
    FSCatalogInfo info;
    HFSUniStr255 unicode;
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, &unicode, nullptr, nullptr))
        return err;
    if (name) {
        std::string mac;
        if (!Utf16ToMacRoman(std::u16string_view(reinterpret_cast<const char16_t*>(unicode.unicode), unicode.length),
                             mac))
            mac.clear();
        setname(name, mac);
    }
    if (volume) *volume = info.volume;
    if (parent) *parent = info.parentDirID;
    return noErr;
}

// Works on a copy that is turned into a UTF-8 POSIX path, and writes to the caller's handle only
// once a target has been found and converted. If the item can't be found, is no alias or can't be
// resolved, the text stays as it was.
void resolvepath(Handle path) {
    if (!path || GetHandleSize(path) <= 0) return;
    Handle copy = path;
    if (HandToHand(&copy)) return;
    // A leading "/" or "~" marks a POSIX path; anything else is taken as a colon-separated one.
    if (derefread(copy)[0] != '/' && derefread(copy)[0] != '~') hfs2posixutf(copy);
    else posix2posixutf(copy);
    std::string posix(reinterpret_cast<const char*>(derefread(copy)), std::size_t(GetHandleSize(copy)));
    DisposeHandle(copy);
    while (!posix.empty() && posix.back() == '\0') posix.pop_back();
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(posix.c_str()), &ref, nullptr)) return;
    std::string item, resolved;
    bool alias = false;
    if (FSRefPosixPath(&ref, &item) || FSResolveAliasPath(item, &resolved, &alias) || !alias) return;
    const char* target = resolved.c_str();
    // Read from the untouched original, so that the target is written back in the style the caller
    // used.
    const bool hfs = derefread(path)[0] != '/' && derefread(path)[0] != '~';
    Handle out;
    if (PtrToHand(target, &out, Size(std::strlen(target)))) return;
    if (hfs) posixutf2hfs(out);
    else posixutf2posix(out);
    const Size n = GetHandleSize(out);
    // The size is changed before deref, since resizing may move the block, and MemError is read at
    // once, while it still reports on this call. If the handle can't grow, nothing is copied into
    // it.
    SetHandleSize(path, n);
    if (!MemError()) std::memcpy(deref(path), derefread(out), std::size_t(n));
    DisposeHandle(out);
}

// Counts by stepping from the top resource file to the next until the lookup fails. The limit of
// 32767 keeps the count within SInt16.
SInt16 countresfiles() {
    SInt16 n = 0, ref = 0;
    if (GetTopResourceFile(&ref)) return 0;
    do {
        ++n;
    } while (GetNextResourceFile(ref, &ref) == noErr && n < 32767);
    return n;
}

OSErr hideFileExtension(const FSSpec* spec, Boolean hide) {
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    std::string path;
    if (OSErr err = FSRefPosixPath(&ref, &path)) return err;
    fssetextensionhidden(path, hide);
    return noErr;
}

// A spec with an empty name identifies a folder by parID alone. It is rebuilt from that folder's
// path; a spec that already has a name is left alone.
OSErr MakeCanonFSSpec(FSSpec* spec) {
    if (spec->name[0] != 0) return noErr;
    std::string folder;
    if (OSErr err = FSFolderPosixPath(spec->vRefNum, UInt32(spec->parID), &folder)) return err;
    return fsspecofpath(folder, spec);
}

Boolean pathHasLongComponent(const char* path) {
    if (!path) return false;
    std::size_t rest = std::strlen(path);
    if (rest < 32) return false;
    const char* p = path;
    // rest is the number of characters from p to the end, so once it drops below 32 no remaining
    // component can be too long. For 31 characters, a colon and "a", rest goes from 33 to 1 and
    // the answer is false.
    while (rest >= 32) {
        const char* colon = std::strchr(p, ':');
        if (!colon) return true;  // a last component of 32 or more
        if (colon - p > 31) return true;
        rest -= std::size_t(colon - p) + 1;
        p = colon + 1;
    }
    return false;
}

OSErr FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isfolder) {
    if (!spec) return paramErr;
    FSRef ref;
    if (OSErr err = FSPathMakeRef(path, &ref, isfolder)) return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
}

// The encoding argument is ignored and the name is read as Mac Roman. The length is set to 0
// first, so a null or empty name gives an empty result with noErr, and a name too long for the 255
// units also leaves it empty.
OSErr HFSNameGetUnicodeName(ConstStr255Param name, TextEncoding, HFSUniStr255* unicode) {
    if (!unicode) return paramErr;
    unicode->length = 0;
    if (!name || name[0] == 0) return noErr;
    const std::u16string u = MacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
    if (u.size() > 255) return bdNamErr;
    unicode->length = UInt16(u.size());
    std::memcpy(unicode->unicode, u.data(), u.size() * sizeof(UniChar));
    return noErr;
}

OSErr stringtounistr255(ConstStr255Param name, HFSUniStr255* unicode) {
    return HFSNameGetUnicodeName(name, 0, unicode);
}

// Tries the counter's value as a name and adds one for as long as the name is taken. A counter of
// 26 gives "0000001A". Only fnfErr means the name is free; other errors end the search. The
// counter is left at the value of the free name, so a later call tests that name again and moves
// on if it is now in use.
OSErr GenerateUniqueHFSUniStr(UInt32* counter, const FSRef* folder, HFSUniStr255* name) {
    static const char digits[] = "0123456789ABCDEF";
    for (;;) {
        // Takes four bits at a time from the top: shifts of 28, 24 and so on down to 0, which
        // keeps the leading zeros.
        for (int i = 0; i < 8; ++i) name->unicode[i] = UniChar(digits[(*counter >> (28 - 4 * i)) & 15]);
        name->length = 8;
        FSRef ref;
        const OSErr err = FSMakeFSRefUnicode(folder, 8, name->unicode, 0, &ref);
        if (err == fnfErr) return noErr;
        if (err) return err;
        ++*counter;
    }
}

Boolean FSRefValid(const FSRef* ref) { return FSRefIsValidNode(ref); }

void appendchar(unsigned char c, unsigned char* string) {
    // A full string of 255 characters drops the new one, as the length byte would otherwise wrap
    // to 0.
    if (string[0] < 255) string[++string[0]] = c;
}

// Short text is stored inside the value and longer text in a new handle, with format telling
// which. A null string counts as empty text. Both failures return before the value is changed.
SInt16 CFStringtofred(CFStringRef string, fred* value) {
    const CFIndex length = string ? CFStringGetLength(string) : 0;
    std::string mac(std::size_t(length) + 1, '\0');
    CFIndex used = 0;
    // Mac Roman takes one byte per character, so a buffer of the string's length is enough. With a
    // loss byte of 0 the conversion stops at the first character it can't express, and the count
    // then falls short of length.
    if (length && CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false,
                                   reinterpret_cast<UInt8*>(mac.data()), CFIndex(mac.size()), &used) != length)
        return errnotmacroman;
    mac.resize(std::size_t(used));
    if (mac.size() <= std::size_t(fredinlinemax)) {
        value->format = fredstring;
        value->str[0] = UInt8(mac.size());
        std::memcpy(value->str + 1, mac.data(), mac.size());
        return 0;
    }
    Handle h;
    if (PtrToHand(mac.data(), &h, Size(mac.size()))) return errnomemory;
    // The old text is released only after the new handle exists, so running out of memory leaves
    // the value with its former text.
    if (value->text) DisposeHandle(value->text);
    value->text = h;
    value->format = fredhand;
    return 0;
}
