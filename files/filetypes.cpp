/*
 * Tells what a file or a block of bytes is: extensions map to four-character types, catalog and
 * MIME data describe an item, and sniffEncoding guesses the encoding of text in a handle.
 * convertextencoding changes the Unicode form of a handle, by way of UTF-32 code points except on
 * the direct route from UTF-8 to UTF-16. sniffEncoding returns kTextEncoding constants while
 * convertextencoding takes small form numbers, so a result must be mapped between the two. The
 * drag-key callback and the MIME table, read at first use, are kept between calls.
 */
#include "files/filetypes.h"

#include "clipboard/textsniff.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "richtext/conversions.h"
#include "state/mainglobals.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

DragKeysProc dragkeys = nullptr;

// Changes a to z only, whatever the locale, so Mac Roman bytes above 0x7F pass through unchanged.
std::string upperascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

void setstr(StringPtr out, std::string_view text) {
    if (!out) return;
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// shared-mime-info: content type by extension, and its kind text.
struct mimedatabase {
    bool loaded = false;
    std::map<std::string, std::string> byextension;  // lower-case extension -> type
};

mimedatabase& mime() {
    static mimedatabase db;
    if (!db.loaded) {
        // Set before the file is read, so a missing or unreadable file leaves an empty table and
        // is not tried again at each lookup.
        db.loaded = true;
        std::ifstream in("/usr/share/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // A line has the form weight:type:glob, so 50:text/plain:*.txt is split at a = 2 and b
            // = 13 and stores txt with text/plain.
            const std::size_t a = line.find(':'), b = line.find(':', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            std::string glob = line.substr(b + 1);
            const std::size_t c = glob.find(':');
            if (c != std::string::npos) glob.resize(c);
            // Only plain suffix patterns fit a lookup by extension; one with a further wildcard,
            // or a whole file name, is skipped.
            if (glob.rfind("*.", 0) != 0 || glob.find_first_of("*?[", 2) != std::string::npos) continue;
            std::string ext = glob.substr(2);
            for (char& ch : ext) ch = char(std::tolower(UInt8(ch)));
            // emplace keeps an entry that is already there, so the first line in the file wins for
            // an extension.
            db.byextension.emplace(ext, line.substr(a + 1, b - a - 1));
        }
    }
    return db;
}

std::string kindof(const std::string& type) {
    std::ifstream in("/usr/share/mime/" + type + ".xml");
    std::stringstream s;
    s << in.rdbuf();
    const std::string xml = s.str();
    // Only a comment tag without attributes matches, which passes over translations marked with
    // xml:lang. A missing file reads as empty text and ends in an empty result.
    const std::size_t start = xml.find("<comment>");
    if (start == std::string::npos) return {};
    const std::size_t end = xml.find("</comment>", start);
    if (end == std::string::npos) return {};
    return xml.substr(start + 9, end - start - 9);
}

} // namespace

void SetDragKeysProc(DragKeysProc proc) { dragkeys = proc; }

OSType FileTypeFromExtensionWithKeys(ConstStr255Param extension, bool shift, bool control) {
    if (!extension) return 0;
    const std::string e = upperascii(std::string_view(reinterpret_cast<const char*>(extension + 1), extension[0]));
    auto in = [&](std::initializer_list<const char*> list) {
        for (const char* x : list)
            if (e == x) return true;
        return false;
    };
    if (in({".TEXT", ".TXT", ".TXTN", ".UTXT", ".LOG", ".C", ".H", ".M", ".P", ".R", ".CP", ".CPP", ".PLIST"}))
        return FOUR_CHAR_CODE("TEXT");
    // Control is tested before shift, so HTML with both keys held becomes plain text.
    if (control && in({".HTM", ".HTML", ".WEBARCHIVE"})) return FOUR_CHAR_CODE("TEXT");
    if (in({".PHP", ".XML", ".TTXT", ".TTRO"})) return FOUR_CHAR_CODE("TEXT");
    if (e == ".PICT") return FOUR_CHAR_CODE("PICT");
    if (e == ".RTF") return FOUR_CHAR_CODE("RTF ");
    if (!shift && in({".HTM", ".HTML"})) return FOUR_CHAR_CODE("RTF ");
    if (e == ".WEBARCHIVE") return FOUR_CHAR_CODE("RTF ");
    if (in({".HTM", ".HTML"})) return FOUR_CHAR_CODE("HTML");
    if (e == ".DOC") return FOUR_CHAR_CODE("W8BN");
    if (e == ".DOCX") return FOUR_CHAR_CODE("DOCX");
    if (e == ".PDF") return FOUR_CHAR_CODE("PDF ");
    if (e == ".RTFD") return FOUR_CHAR_CODE("RTFD");
    return 0;
}

OSType FileTypeFromExtension(ConstStr255Param extension) {
    bool shift = false, control = false;
    // The callback is asked only during a drag; otherwise both keys count as up, and HTML becomes
    // styled text.
    if (dragkeys && mainglobals.curdrag) dragkeys(mainglobals.curdrag, &shift, &control);
    return FileTypeFromExtensionWithKeys(extension, shift, control);
}

OSType FileExtensionToType(ConstStr255Param name) {
    if (!name) return 0;
    // Searches backwards for the last dot. In a.tar.txt, 9 bytes long, it is at 6, and 9 - 6 + 1 =
    // 4 bytes make .txt.
    for (int i = name[0]; i >= 1; --i)
        if (name[i] == '.') {
            Str255 ext;
            ext[0] = UInt8(name[0] - i + 1);
            std::memcpy(ext + 1, name + i, ext[0]);
            return FileTypeFromExtension(ext);
        }
    return 0;
}

OSErr FSTypeAndExtension(const FSRef* ref, OSType* type, OSType* creator, StringPtr extension, StringPtr kind,
                         StringPtr contenttype, Boolean flags) {
    // With nothing asked for, ref is not looked at. A set flags has no other effect here than to
    // force the catalog call and so report its error.
    if (!type && !creator && !extension && !kind && !contenttype && !flags) return noErr;
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoFinderInfo | kFSCatInfoNodeFlags, &info, &name, nullptr, nullptr))
        return err;
    // The Finder bytes are big-endian, type in bytes 0 to 3 and creator in 4 to 7; building the
    // value by shifts works on either host order.
    auto get32 = [](const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; };
    const bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    if (type) *type = folder ? FOUR_CHAR_CODE("fold") : get32(info.finderInfo);
    if (creator) *creator = folder ? 0x3F3F3F3F : get32(info.finderInfo + 4);
    const std::string utf8 = fsutf16toutf8(name.unicode, name.length, false);
    const std::size_t dot = utf8.rfind('.');
    // No extension for a leading dot (.profile) or a trailing one (name.); a.tar.gz gives gz.
    const std::string ext = dot == std::string::npos || dot + 1 == utf8.size() || dot == 0 ? std::string()
                                                                                            : utf8.substr(dot + 1);
    if (extension) {
        std::string mac;
        if (ext.empty() || !Utf8ToMacRoman(ext, mac, '?')) setstr(extension, "");
        else setstr(extension, "." + mac);
    }
    if (kind || contenttype) {
        std::string lower = ext;
        for (char& c : lower) c = char(std::tolower(UInt8(c)));
        std::string mimetype = folder ? "inode/directory" : std::string();
        if (!folder && !lower.empty()) {
            auto found = mime().byextension.find(lower);
            if (found != mime().byextension.end()) mimetype = found->second;
        }
        std::string mac;
        if (contenttype) setstr(contenttype, Utf8ToMacRoman(mimetype, mac, '?') ? mac : std::string());
        if (kind) {
            mac.clear();
            const std::string k = mimetype.empty() ? std::string() : kindof(mimetype);
            setstr(kind, Utf8ToMacRoman(k, mac, '?') ? mac : std::string());
        }
    }
    return noErr;
}

OSErr FSpTypeAndExtension(const FSSpec* spec, OSType* type, OSType* creator, StringPtr extension, StringPtr kind,
                          StringPtr contenttype, Boolean flags) {
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    return FSTypeAndExtension(&ref, type, creator, extension, kind, contenttype, flags);
}

UInt32 sniffEncoding(Handle data) {
    if (!data) return 0;
    Size n = GetHandleSize(data);
    // Dereferences the handle at each call, because resizing it in drop may move its block.
    auto startswith = [&](const char* bytes, Size count) {
        return n >= count && std::memcmp(derefread(data), bytes, std::size_t(count)) == 0;
    };
    auto drop = [&](Size count) {
        UInt8* p = deref(data);
        std::memmove(p, p + count, std::size_t(n - count));
        SetHandleSize(data, n - count);
        n = GetHandleSize(data);
    };
    if (n >= 8) {
        if (startswith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) && convertwordtortf(data)) return 0;
        if (startswith("%PDF-", 5) && convertpdftortf(data)) return 0;
        // A failed conversion falls through to the tests below, with the size read afresh since
        // the converters were given the handle.
        n = GetHandleSize(data);
    }
    if (n <= 1) return 0;
    if (startswith("{\\rtf", 5)) return 0;
    // A byte-order mark settles the form, so marks are tested before the guesses, and the mark is
    // removed to keep it out of the text.
    if (startswith("\xEF\xBB\xBF", 3)) {
        drop(3);
        return kTextEncodingUTF8;
    }
    if (startswith("\xFE\xFF", 2)) {
        drop(2);
        return kTextEncodingUTF16BE;
    }
    if (startswith("\xFF\xFE", 2)) {
        drop(2);
        return kTextEncodingUTF16LE;
    }
    SInt16 order = 0;
    // Order 4 selects big-endian; whatever else smells_like_utf16 reports is taken as
    // little-endian.
    if (smells_like_utf16(data, &order)) return order == 4 ? kTextEncodingUTF16BE : kTextEncodingUTF16LE;
    if (smells_like_utf8(data)) return kTextEncodingUTF8;
    return 0;
}

namespace {

bool hostlittle() {
    const UInt16 one = 1;
    UInt8 b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Gives each code point of UTF-8 text to put; false for malformed text.
template <class Put> bool eachutf8(const UInt8* p, std::size_t n, Put put) {
    // put runs as the text is read, so on false it has already had the code points before the
    // malformed one; callers must discard them.
    for (std::size_t i = 0; i < n;) {
        const UInt8 c = p[i];
        if (c < 0x80) {
            put(char32_t(c));
            ++i;
            continue;
        }
        int more;
        char32_t u;
        // C0 and C1 could only start overlong forms and F5 upwards would pass 0x10FFFF, so neither
        // is a lead byte. E2 82 AC gives 2, then 0x82, then 0x20AC.
        if (c >= 0xC2 && c < 0xE0) more = 1, u = c & 0x1F;
        else if (c >= 0xE0 && c < 0xF0) more = 2, u = c & 0x0F;
        else if (c >= 0xF0 && c < 0xF5) more = 3, u = c & 0x07;
        else return false;
        for (int k = 1; k <= more; ++k) {
            if (i + std::size_t(k) >= n || (p[i + std::size_t(k)] & 0xC0) != 0x80) return false;
            u = (u << 6) | (p[i + std::size_t(k)] & 0x3F);
        }
        // Refuses values that fit a shorter form, surrogates, and anything past the Unicode range;
        // the lead-byte range has already excluded overlong two-byte forms.
        if ((more == 2 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)))
            return false;
        put(u);
        i += std::size_t(1 + more);
    }
    return true;
}

// Decodes a Unicode form into code points; false for malformed text.
bool decode(const UInt8* p, std::size_t n, UInt32 form, std::u32string* out) {
    const bool little = hostlittle();
    auto u16 = [&](std::size_t i, bool le) { return le ? UInt16(p[i] | p[i + 1] << 8) : UInt16(p[i] << 8 | p[i + 1]); };
    auto u32 = [&](std::size_t i, bool le) {
        return le ? UInt32(p[i]) | UInt32(p[i + 1]) << 8 | UInt32(p[i + 2]) << 16 | UInt32(p[i + 3]) << 24
                  : UInt32(p[i]) << 24 | UInt32(p[i + 1]) << 16 | UInt32(p[i + 2]) << 8 | UInt32(p[i + 3]);
    };
    switch (form) {
    case 0:
    case 4:
    case 5: {
        // An even length keeps p[i + 1] inside the data for each unit.
        if (n % 2) return false;
        const bool le = form == 5 || (form == 0 && little);
        for (std::size_t i = 0; i < n; i += 2) {
            char32_t c = u16(i, le);
            if (c >= 0xD800 && c < 0xDC00) {
                if (i + 3 >= n) return false;
                const char32_t d = u16(i + 2, le);
                if (d < 0xDC00 || d >= 0xE000) return false;
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. i moves on by 2 here
                // and by 2 in the loop, past both halves.
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                i += 2;
            } else if (c >= 0xDC00 && c < 0xE000) {
                return false;
            }
            out->push_back(c);
        }
        return true;
    }
    case 3:
    case 6:
    case 7: {
        if (n % 4) return false;
        const bool le = form == 7 || (form == 3 && little);
        for (std::size_t i = 0; i < n; i += 4) {
            const char32_t c = u32(i, le);
            if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
            out->push_back(c);
        }
        return true;
    }
    case 2: {
        // At most one code point a byte, written in place.
        const std::size_t start = out->size();
        out->resize(start + n);
        char32_t* w = out->data() + start;
        // On failure out stays at its enlarged size, so the caller must not use it.
        if (!eachutf8(p, n, [&](char32_t u) { *w++ = u; })) return false;
        out->resize(std::size_t(w - out->data()));
        return true;
    }
    default: return false;
    }
}

bool encode(const std::u32string& text, UInt32 form, std::string* out) {
    const bool little = hostlittle();
    // Every form takes at most four bytes a code point: written in place.
    const std::size_t start = out->size();
    out->resize(start + text.size() * 4);
    char* w = out->data() + start;
    auto put16 = [&](UInt16 v, bool le) {
        *w++ = char(le ? v & 0xFF : v >> 8);
        *w++ = char(le ? v >> 8 : v & 0xFF);
    };
    auto put32 = [&](UInt32 v, bool le) {
        // For big-endian the shifts run 24, 16, 8, 0; for little-endian 0, 8, 16, 24.
        for (int k = 0; k < 4; ++k) *w++ = char(v >> (le ? 8 * k : 24 - 8 * k));
    };
    for (char32_t c : text) {
        switch (form) {
        case 0:
        case 4:
        case 5: {
            const bool le = form == 5 || (form == 0 && little);
            if (c >= 0x10000) {
                // 0x1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D and its low ten
                // bits 0x200 give DE00, the reverse of decode.
                put16(UInt16(0xD800 + ((c - 0x10000) >> 10)), le);
                put16(UInt16(0xDC00 + ((c - 0x10000) & 0x3FF)), le);
            } else {
                put16(UInt16(c), le);
            }
            break;
        }
        case 3:
        case 6:
        case 7: put32(c, form == 7 || (form == 3 && little)); break;
        case 2:
            if (c < 0x80) {
                *w++ = char(c);
            } else if (c < 0x800) {
                *w++ = char(0xC0 | (c >> 6));
                *w++ = char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *w++ = char(0xE0 | (c >> 12));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
            } else {
                *w++ = char(0xF0 | (c >> 18));
                *w++ = char(0x80 | ((c >> 12) & 0x3F));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
            }
            break;
        default: out->resize(start); return false;
        }
    }
    out->resize(std::size_t(w - out->data()));
    return true;
}

} // namespace

namespace {

// UTF-8 to a UTF-16 form (0 host order, 4 big-endian, 5 little-endian) in
// one pass, without the code points between: at most two bytes a byte.
OSErr utf8toutf16(Handle text, UInt32 toform) {
    const Size n = GetHandleSize(text);
    const bool le = toform == 5 || (toform == 0 && hostlittle());
    std::unique_ptr<UInt8[]> out;
    try {
        // The result is built apart from the handle, so malformed text leaves the handle
        // unchanged. ASCII grows most, from one byte to two; the extra byte keeps the request
        // above zero for empty text.
        out.reset(new UInt8[std::size_t(n) * 2 + 1]);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    UInt8* w = out.get();
    auto put16 = [&](UInt16 v) {
        *w++ = UInt8(le ? v & 0xFF : v >> 8);
        *w++ = UInt8(le ? v >> 8 : v & 0xFF);
    };
    const bool wellformed = eachutf8(derefread(text), std::size_t(n), [&](char32_t c) {
        if (c >= 0x10000) {
            put16(UInt16(0xD800 + ((c - 0x10000) >> 10)));
            put16(UInt16(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put16(UInt16(c));
        }
    });
    if (!wellformed) return paramErr;
    const Size size = Size(w - out.get());
    SetHandleSize(text, size);
    if (MemError()) return memFullErr;
    // deref comes after SetHandleSize, since resizing may move the block.
    if (size) std::memcpy(deref(text), out.get(), std::size_t(size));
    return noErr;
}

} // namespace

OSErr convertextencoding(Handle text, UInt32 fromform, UInt32 toform) {
    if (!text) return noErr;
    // This route avoids the array of code points, which takes four bytes for each.
    if (fromform == 2 && (toform == 0 || toform == 4 || toform == 5)) return utf8toutf16(text, toform);
    const Size n = GetHandleSize(text);
    std::u32string code;
    std::string out;
    try {
        // At most one code point a byte (UTF-8), a pair of bytes or four bytes.
        const std::size_t unit = fromform == 2 ? 1 : fromform == 3 || fromform == 6 || fromform == 7 ? 4 : 2;
        code.reserve(std::size_t(n) / unit);
        if (!decode(derefread(text), std::size_t(n), fromform, &code)) return paramErr;
        // Sized for the worst case: every code point at its longest in the target form.
        out.reserve(code.size() * 4);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // This runs outside the try: encode's resize to four bytes a code point stays within the
    // capacity reserved above, so it does not allocate.
    if (!encode(code, toform, &out)) return paramErr;
    // The handle is untouched up to here, so paramErr and a failed allocation leave its text as it
    // was.
    SetHandleSize(text, Size(out.size()));
    if (MemError()) return memFullErr;
    std::memcpy(deref(text), out.data(), out.size());
    return noErr;
}
