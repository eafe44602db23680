// The text of a dropped file: its data fork read whole and turned into Mac
// Roman text with return-separated lines.
#include "files/filetypes.h"

#include "platform/memory.h"
#include "platform/textutils.h"

#include <cstring>
#include <string>

namespace {

// The data fork of the file an item's 'hfs ' flavour names.
OSErr readfile(DragRef drag, UInt32 item, std::string* out) {
    HFSFlavor file{};
    Size size = sizeof file;
    if (OSErr err = GetFlavorData(drag, item, flavorTypeHFS, &file, &size, 0)) return err;
    if (size < 17 || size < 17 + file.name[0]) return cantGetFlavorErr;
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, 1, &fork)) return err;
    SInt64 length = 0;
    OSErr err = FSGetForkSize(fork, &length);
    if (!err) {
        try {
            out->resize(std::size_t(length));
        } catch (...) {
            err = memFullErr;
        }
    }
    ByteCount got = 0;
    if (!err && length > 0) err = FSReadFork(fork, fsFromStart, 0, ByteCount(length), out->data(), &got);
    if (!err && got != ByteCount(length)) err = eofErr;
    (void)FSCloseFork(fork);
    return err;
}

// Returns and line feeds of other systems become returns.
std::string returns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    return out;
}

} // namespace

OSErr translatehfsproc(DragRef drag, UInt32 item, FourCharCode flavor, Handle data) {
    if (!data) return paramErr;
    if (flavor != FOUR_CHAR_CODE("TEXT")) return badDragFlavorErr;
    std::string bytes;
    if (OSErr err = readfile(drag, item, &bytes)) return err;
    Handle text = NewHandle(Size(bytes.size()));
    if (!text) return memFullErr;
    if (!bytes.empty()) std::memcpy(deref(text), bytes.data(), bytes.size());
    // Unicode text (a byte-order mark removed) becomes UTF-8, then Mac Roman.
    const UInt32 encoding = sniffEncoding(text);
    OSErr err = noErr;
    if (encoding == kTextEncodingUTF16BE) err = convertextencoding(text, 4, 2);
    else if (encoding == kTextEncodingUTF16LE) err = convertextencoding(text, 5, 2);
    std::string converted(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    if (err) return err;
    if (encoding) {
        std::string roman;
        if (!Utf8ToMacRoman(converted, roman, '?')) return paramErr;
        converted = std::move(roman);
    }
    converted = returns(converted);
    SetHandleSize(data, Size(converted.size()));
    if (MemError()) return memFullErr;
    if (!converted.empty()) std::memcpy(deref(data), converted.data(), converted.size());
    return noErr;
}
