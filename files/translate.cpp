// A dragged file asked for as text: its path, or, for a file dragged alone
// with command or control held, its contents. Command alone turns the
// contents into Mac Roman text with returns (with shift too, documents into
// their plain text through the text services); control gives the bytes as
// they are.
#include "files/filetypes.h"

#include "foundation/plists.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/misc.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "richtext/conversions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr SInt16 commanddrag = 0x0100, shiftdrag = 0x0200, optiondrag = 0x0800, controldrag = 0x1000;

bool oneof(OSType type, std::initializer_list<FourCharCode> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The whole data fork of a file into the handle (resized to what was read).
OSErr readwhole(const FSRef& ref, Handle data) {
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork)) return err;
    SInt64 length = 0;
    OSErr err = FSGetForkSize(fork, &length);
    if (!err) {
        SetHandleSize(data, Size(length));
        err = MemError();
    }
    ByteCount got = 0;
    if (!err && length > 0) err = FSReadFork(fork, fsFromStart, 0, ByteCount(length), deref(data), &got);
    if (err == eofErr) err = noErr;
    if (!err || got) SetHandleSize(data, Size(got));
    (void)FSCloseFork(fork);  // the fork was only read
    return err;
}

// A ".txtn" file's Unicode text: the length at bytes 8 to 11 and that many
// bytes after it, when its first two bytes are 0 and bytes 4 to 7 'utxt'.
void unicodeoftxtn(Handle data) {
    const Size n = GetHandleSize(data);
    const UInt8* p = derefread(data);
    if (n < 12 || p[0] || p[1] || std::memcmp(p + 4, "utxt", 4) != 0) return;
    const UInt32 stated = UInt32(p[8]) << 24 | UInt32(p[9]) << 16 | UInt32(p[10]) << 8 | p[11];
    const Size count = Size(std::min<UInt32>(stated, UInt32(n - 12)));
    std::memmove(deref(data), derefread(data) + 12, std::size_t(count));
    SetHandleSize(data, count);
}

bool binaryplist(Handle data) {
    return GetHandleSize(data) >= 8 && std::memcmp(derefread(data), "bplist00", 8) == 0;
}

// The document's plain text by its type, in place. A Word, Word XML, web
// archive or PDF document the services leave as it was could not be read: it
// gives no text (-1852) rather than its bytes.
OSErr plaintext(OSType type, Handle data) {
    const std::string before(reinterpret_cast<const char*>(derefread(data)), std::size_t(GetHandleSize(data)));
    OSErr err = noErr;
    if (oneof(type, {FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("RTFD")})) err = convertrtftotext(data);
    else if (oneof(type, {FOUR_CHAR_CODE("W8BN"), FOUR_CHAR_CODE("WDBN")})) err = convertwordtotext(data);
    else if (type == FOUR_CHAR_CODE("DOCX")) err = convertwordxmltotext(data);
    else if (type == FOUR_CHAR_CODE("HTML")) err = converthtmltotext(data);
    else if (type == FOUR_CHAR_CODE("PDF ")) err = convertpdftotext(data);
    else if (type == FOUR_CHAR_CODE("weba")) err = convertwebarchivetotext(data);
    if (err) return err;
    const bool binary = oneof(type, {FOUR_CHAR_CODE("W8BN"), FOUR_CHAR_CODE("WDBN"), FOUR_CHAR_CODE("DOCX"),
                                     FOUR_CHAR_CODE("weba"), FOUR_CHAR_CODE("PDF ")});
    if (binary && !before.empty() && GetHandleSize(data) == Size(before.size()) &&
        std::memcmp(derefread(data), before.data(), before.size()) == 0) {
        SetHandleSize(data, 0);
        return badDragFlavorErr;
    }
    return noErr;
}

// The item's HFS path (POSIX with option; a package's without its trailing
// ":"), after a return unless it is the drag's first item, so that the paths
// of several items join into lines.
OSErr pathof(DragRef drag, UInt32 item, const FSRef& ref, bool package, SInt16 keys, Handle data) {
    Handle path{};
    if (FSRefMakeHFSPath(&ref, &path)) return badDragFlavorErr;
    if (keys & optiondrag) {
        hfs2posix(path);
    } else if (package) {
        const Size n = GetHandleSize(path);
        if (n > 0 && derefread(path)[n - 1] == ':') SetHandleSize(path, n - 1);
    }
    UInt16 count = 0;
    DragItemRef first;
    const bool after = CountDragItems(drag, &count) == noErr && count > 1 &&
                       GetDragItemReferenceNumber(drag, 1, &first) == noErr && first != DragItemRef(item);
    const Size n = GetHandleSize(path);
    SetHandleSize(data, n + (after ? 1 : 0));
    OSErr err = MemError();
    if (!err) {
        if (after) deref(data)[0] = 13;
        std::memcpy(deref(data) + (after ? 1 : 0), derefread(path), std::size_t(n));
    }
    DisposeHandle(path);
    return err;
}

} // namespace

OSErr translatehfsproc(DragRef drag, UInt32 item, FourCharCode flavor, Handle data) {
    if (flavor != FOUR_CHAR_CODE("TEXT")) return badDragFlavorErr;
    HFSFlavor file{};
    Size size = sizeof file;
    if (OSErr err = GetFlavorData(drag, DragItemRef(item), flavorTypeHFS, &file, &size, 0)) return err;
    if (!data) return paramErr;
    if (!hfsflavorholdsname(file, size)) return cantGetFlavorErr;
    UInt16 count = 0;
    if (OSErr err = CountDragItems(drag, &count)) return err;
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    FSCatalogInfo info{};
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return err;
    const bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    const bool alias = !folder && ((UInt16(info.finderInfo[8]) << 8 | info.finderInfo[9]) & kIsAlias);
    const bool package = FSRefIsPackage(&ref);
    SInt16 down = 0, up = 0;
    (void)GetDragModifiers(drag, nullptr, &down, &up);  // a drag without keys: none held
    const SInt16 keys = SInt16(down | up);
    const bool command = keys & commanddrag, control = keys & controldrag, shift = keys & shiftdrag;
    if (alias || (folder && !package) || count != 1 || !(command || control))
        return pathof(drag, item, ref, package, keys, data);

    Str255 extension{};
    (void)FSTypeAndExtension(&ref, nullptr, nullptr, extension, nullptr, nullptr, false);  // none: no extension
    std::string ext(reinterpret_cast<const char*>(extension + 1), extension[0]);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    OSType type = file.fileType;
    if (type == 0 || type == FOUR_CHAR_CODE("????") || (type == FOUR_CHAR_CODE("HTML") && !shift) || package)
        type = FileTypeFromExtensionWithKeys(extension, shift, control);
    bool text = oneof(type, {FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt"), FOUR_CHAR_CODE("ttro"), FOUR_CHAR_CODE("utxt"), FOUR_CHAR_CODE("HTML")}) ||
                (command && !control && oneof(type, {FOUR_CHAR_CODE("W8BN"), FOUR_CHAR_CODE("WDBN"), FOUR_CHAR_CODE("weba"), FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("RTFD"), FOUR_CHAR_CODE("PDF "), FOUR_CHAR_CODE("DOCX")}));

    OSErr err = noErr;
    bool plist = false;
    if (package) {
        if (type != FOUR_CHAR_CODE("RTFD")) return pathof(drag, item, ref, package, keys, data);
        std::string folderpath;
        FSRef inside;
        if (FSRefPosixPath(&ref, &folderpath) ||
            FSPathMakeRef(reinterpret_cast<const UInt8*>((folderpath + "/TXT.rtf").c_str()), &inside, nullptr))
            return pathof(drag, item, ref, package, keys, data);
        SInt16 fork = 0;
        if (FSOpenFork(&inside, 0, nullptr, fsRdPerm, &fork)) return pathof(drag, item, ref, package, keys, data);
        (void)FSCloseFork(fork);  // only asked whether it opens
        err = readwhole(inside, data);
        text = true;
    } else {
        SInt16 fork = 0;
        if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork)) return pathof(drag, item, ref, package, keys, data);
        (void)FSCloseFork(fork);  // only asked whether it opens
        err = readwhole(ref, data);
        if (!err && (ext == ".plist" || (type == FOUR_CHAR_CODE("weba") && !shift))) plist = binaryplist(data);
        if (!err && ext == ".txtn" && command && !control) unicodeoftxtn(data);
    }
    if (!text || err) return err;
    if (plist && (shift || command) && type != FOUR_CHAR_CODE("weba")) {
        if (OSErr e = convertbinaryplist(data, nullptr)) return e;
    }
    if (!command || control) return noErr;
    if (shift) return plaintext(type, data);
    const UInt32 encoding = sniffEncoding(data);
    return OSErr(cfconvertextencoding(data, encoding ? CFStringEncoding(encoding) : kCFStringEncodingMacRoman,
                                      kCFStringEncodingMacRoman));
}
