// The text of a dropped file: its data fork read whole and turned into Mac
// Roman text with return-separated lines; documents (Word, Word XML, HTML,
// web archives, PDF, RTF and RTFD packages) as their plain text through the
// text services, unless the control key asks for the raw bytes.
#include "files/filetypes.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "richtext/conversions.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The documents the text services turn into plain text.
enum class document { none, rtf, word, wordxml, html, webarchive, pdf };

// By the file's type, and by its extension for the HTML and web archives
// the extension table calls rich text.
document documentkind(OSType type, const std::string& extension) {
    if (type == FOUR_CHAR_CODE("W8BN") || type == FOUR_CHAR_CODE("WDBN") || extension == ".doc") return document::word;
    if (type == FOUR_CHAR_CODE("DOCX") || extension == ".docx") return document::wordxml;
    if (type == FOUR_CHAR_CODE("HTML") || extension == ".htm" || extension == ".html") return document::html;
    if (type == FOUR_CHAR_CODE("weba") || extension == ".webarchive") return document::webarchive;
    if (type == FOUR_CHAR_CODE("PDF ") || extension == ".pdf") return document::pdf;
    if (type == FOUR_CHAR_CODE("RTF ") || type == FOUR_CHAR_CODE("RTFD") || extension == ".rtf" ||
        extension == ".rtfd")
        return document::rtf;
    return document::none;
}

// The data fork of the file an item's 'hfs ' flavour names (an RTFD
// package's "TXT.rtf"), and the kind of document it is.
OSErr readfile(DragRef drag, UInt32 item, std::string* out, document* kind) {
    HFSFlavor file{};
    Size size = sizeof file;
    if (OSErr err = GetFlavorData(drag, DragItemRef(item), flavorTypeHFS, &file, &size, 0)) return err;
    if (size < 17 || size < 17 + file.name[0]) return cantGetFlavorErr;
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    Str255 ext{};
    (void)FSTypeAndExtension(&ref, nullptr, nullptr, ext, nullptr, nullptr, false);
    std::string extension(reinterpret_cast<const char*>(ext + 1), ext[0]);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    OSType type = file.fileType;
    if (type == 0 || type == FOUR_CHAR_CODE("????")) type = FileTypeFromExtension(ext);
    *kind = documentkind(type, extension);
    if (extension == ".rtfd") {
        std::string folder;
        if (OSErr err = FSRefPosixPath(&ref, &folder)) return err;
        const std::string text = folder + "/TXT.rtf";
        if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), &ref, nullptr)) return err;
    }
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

// A document's plain text (Mac Roman, returns) into data; text is disposed
// of. A Word, Word XML, web archive or PDF file the services leave as it
// was could not be read: it gives no text (-1852) rather than its bytes.
OSErr documenttext(Handle text, document kind, Handle data) {
    const std::string before(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    OSErr err = noErr;
    switch (kind) {
    case document::rtf: err = convertrtftotext(text); break;
    case document::word: err = convertwordtotext(text); break;
    case document::wordxml: err = convertwordxmltotext(text); break;
    case document::html: err = converthtmltotext(text); break;
    case document::webarchive: err = convertwebarchivetotext(text); break;
    case document::pdf: err = convertpdftotext(text); break;
    case document::none: break;
    }
    std::string converted(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    if (err) return err;
    const bool binary = kind == document::word || kind == document::wordxml || kind == document::webarchive ||
                        kind == document::pdf;
    if (binary && converted == before && !before.empty()) return badDragFlavorErr;
    SetHandleSize(data, Size(converted.size()));
    if (MemError()) return memFullErr;
    if (!converted.empty()) std::memcpy(deref(data), converted.data(), converted.size());
    return noErr;
}

} // namespace

OSErr translatehfsproc(DragRef drag, UInt32 item, FourCharCode flavor, Handle data) {
    if (!data) return paramErr;
    if (flavor != FOUR_CHAR_CODE("TEXT")) return badDragFlavorErr;
    std::string bytes;
    document kind = document::none;
    if (OSErr err = readfile(drag, item, &bytes, &kind)) return err;
    Handle text = NewHandle(Size(bytes.size()));
    if (!text) return memFullErr;
    if (!bytes.empty()) std::memcpy(deref(text), bytes.data(), bytes.size());
    SInt16 modifiers = 0, down = 0, up = 0;
    (void)GetDragModifiers(drag, &modifiers, &down, &up);
    if (kind != document::none && !((modifiers | down | up) & controlKey)) return documenttext(text, kind, data);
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
