#include "platform/scrap.h"

#include "platform/cfstring.h"
#include "platform/cfurl.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct flavor {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::vector<UInt8> bytes;  // as exchanged (big-endian where converted)
};

// The reference of the scrap that replaces the one named by ref.
ScrapRef nextscrap(ScrapRef ref) { return ScrapRef(ref.id + 1); }

struct scrapstate {
    ScrapRef ref{1};
    std::vector<flavor> flavors;
    std::string hostkey;  // what the host clipboard held when last seen (hostkey)
    bool hostknown = false;
    std::uint64_t hostchanges = 0;  // the host clipboard's change count then (0: the host cannot tell)
    // The host clipboard changed (by its count) and is read when the scrap's
    // flavors are first asked for; hostfirst: that is the first look at it.
    bool hostpending = false;
    bool hostfirst = false;
    std::map<ScrapFlavorType, ScrapFlavorConverter> converters;
};

scrapstate& state() {
    static scrapstate s;
    return s;
}

constexpr ScrapFlavorType texttype = FOUR_CHAR_CODE("TEXT");
constexpr ScrapFlavorType utxttype = FOUR_CHAR_CODE("utxt");

constexpr ScrapFlavorType picttype = FOUR_CHAR_CODE("PICT");

const flavor* find(ScrapFlavorType type);

// What the host clipboard holds, as compared to notice another program's
// change: its text and the other forms' types.
std::string hostkey(const std::string& text, const std::vector<std::string>& types) {
    std::string key = text;
    for (const std::string& t : types) key += "\x1F" + t;
    return key;
}

// Image types other programs offer, in the order they are preferred, and
// the importer of each.
constexpr struct {
    const char* mime;
    OSType importer;
} imagetypes[] = {{"image/png", FOUR_CHAR_CODE("PNGf")}, {"image/jpeg", FOUR_CHAR_CODE("JPEG")},
                  {"image/tiff", FOUR_CHAR_CODE("TIFF")}, {"image/gif", FOUR_CHAR_CODE("GIFf")},
                  {"image/bmp", FOUR_CHAR_CODE("BMPf")}};

bool offers(const std::vector<std::string>& types, std::string_view type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The picture of the first image another program offers; empty when it
// offers none that can be read.
std::vector<UInt8> foreignpicture(velhost::Host& host, const std::vector<std::string>& types) {
    for (const auto& image : imagetypes) {
        if (!offers(types, image.mime)) continue;
        std::string bytes = host.clipboarddata(image.mime);
        if (bytes.empty()) continue;
        Handle data = NewHandle(Size(bytes.size()));
        if (!data) return {};
        std::memcpy(deref(data), bytes.data(), bytes.size());
        std::vector<UInt8> picture;
        if (ComponentInstance importer = OpenDefaultComponent(GraphicsImporterComponentType, image.importer)) {
            PicHandle pic{};
            if (GraphicsImportSetDataHandle(importer, data) == noErr &&
                GraphicsImportGetAsPicture(importer, &pic) == noErr && pic) {
                Size size = 0;
                const UInt8* p = derefreadsize(pic, &size);
                if (p && size > 0) picture.assign(p, p + size);
                DisposeHandle(pic);
            }
            CloseComponent(importer);
        }
        DisposeHandle(data);
        if (!picture.empty()) return picture;
    }
    return {};
}

// The files of a URI list another program offers, one path a line (UTF-8);
// other URIs as they are.
std::string foreignfiles(velhost::Host& host, const std::vector<std::string>& types) {
    if (!offers(types, "text/uri-list")) return {};
    std::string list = host.clipboarddata("text/uri-list"), text;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string path = line;
        if (line.compare(0, 7, "file://") == 0) {
            if (CFURLRef url = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(line.data()),
                                                    CFIndex(line.size()), kCFStringEncodingUTF8, nullptr)) {
                std::string p = CFURLPosixPath(url);
                if (!p.empty()) path = p;
                CFRelease(url);
            }
        }
        if (!text.empty()) text += '\n';
        text += path;
    }
    return text;
}

// A picture as PNG, drawn at its frame's size; empty when it cannot be.
std::string pngofpicture(const std::vector<UInt8>& picture) {
    const PicHandle pic(NewHandle(Size(picture.size())));
    if (!pic) return {};
    std::memcpy(deref(pic), picture.data(), picture.size());
    Handle out = NewHandle(0);
    std::string png;
    if (ComponentInstance exporter = OpenDefaultComponent(GraphicsExporterComponentType, FOUR_CHAR_CODE("PNGf"))) {
        UInt32 written = 0;
        if (out && GraphicsExportSetInputPicture(exporter, pic) == noErr &&
            GraphicsExportSetOutputHandle(exporter, out) == noErr &&
            GraphicsExportDoExport(exporter, &written) == noErr) {
            Size size = 0;
            const UInt8* p = derefreadsize(out, &size);
            if (p && size > 0) png.assign(reinterpret_cast<const char*>(p), std::size_t(size));
        }
        CloseComponent(exporter);
    }
    if (out) DisposeHandle(out);
    DisposeHandle(pic);
    return png;
}

void addtext(scrapstate& s, const std::string& text) {
    std::string roman;
    Utf8ToMacRoman(text, roman, '?');
    for (char& c : roman)
        if (c == '\n') c = '\r';
    s.flavors.push_back({texttype, 0, std::vector<UInt8>(roman.begin(), roman.end())});
    // The Unicode text is the whole of the text, also what Mac Roman lacks.
    std::u16string u16 = Utf8ToUtf16(text);
    for (char16_t& c : u16)
        if (c == u'\n' || c == u'\r') c = u'\u2029';
    std::vector<UInt8> bytes(u16.size() * 2);
    if (!bytes.empty()) std::memcpy(bytes.data(), u16.data(), bytes.size());
    s.flavors.push_back({utxttype, 0, std::move(bytes)});
}

// A clipboard set by another program replaces the scrap's flavors: its
// text, its first readable image as a picture, or its file list as text.
// False when it holds what was last seen there (or nothing, at the first
// look): the scrap is left as it is.
bool readhost(scrapstate& s, velhost::Host& host, bool first) {
    std::string text = host.clipboardtext();
    std::vector<std::string> types = host.clipboardtypes();
    std::string key = hostkey(text, types);
    if (!first && key == s.hostkey) return false;
    s.hostkey = key;
    if (first && key.empty()) return false;
    s.flavors.clear();
    std::vector<UInt8> picture = foreignpicture(host, types);
    if (text.empty() && picture.empty()) text = foreignfiles(host, types);
    if (!text.empty() || picture.empty()) addtext(s, text);
    if (!picture.empty()) s.flavors.push_back({picttype, 0, std::move(picture)});
    return true;
}

// Notices another program's change of the clipboard. A host that counts its
// changes is not read here: a new count makes a new scrap, whose flavors are
// read when first asked for (loadhost), so that asking whether the scrap
// changed never moves another program's data. Any other host is read.
void synchost() {
    scrapstate& s = state();
    velhost::Host* host = velhost::current();
    if (!host) return;
    const bool first = !s.hostknown;
    s.hostknown = true;
    if (const std::uint64_t changes = host->clipboardchanges(); changes != 0) {
        if (!first && changes == s.hostchanges) return;
        s.hostchanges = changes;
        s.hostfirst = first || (s.hostpending && s.hostfirst);
        s.hostpending = true;
        s.ref = nextscrap(s.ref);
        return;
    }
    if (readhost(s, *host, first)) s.ref = nextscrap(s.ref);
}

// Reads the host clipboard into the scrap when a change of it is still
// unread.
void loadhost() {
    scrapstate& s = state();
    if (!s.hostpending) return;
    s.hostpending = false;
    if (velhost::Host* host = velhost::current()) (void)readhost(s, *host, s.hostfirst);
}

// The text of a text flavor in UTF-8: 'TEXT' in Mac Roman, 'utxt' in UTF-16.
std::string utf8of(const flavor& f) {
    std::string utf8;
    if (f.type == texttype) {
        std::string roman(f.bytes.begin(), f.bytes.end());
        for (char& c : roman)
            if (c == '\r') c = '\n';
        return MacRomanToUtf8(roman);
    }
    for (std::size_t i = 0; i + 1 < f.bytes.size(); i += 2) {
        char16_t u;
        std::memcpy(&u, &f.bytes[i], 2);
        char32_t c = u == 0x2029 || u == 0x2028 ? U'\n' : char32_t(u);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < f.bytes.size()) {
            char16_t lo;
            std::memcpy(&lo, &f.bytes[i + 2], 2);
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        if (c < 0x80) utf8.push_back(char(c));
        else if (c < 0x800) {
            utf8.push_back(char(0xC0 | (c >> 6)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(char(0xE0 | (c >> 12)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(char(0xF0 | (c >> 18)));
            utf8.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

// Offers the scrap to other programs: its text ('TEXT', else 'utxt') and a
// picture as PNG, made when a program asks for it.
void publish() {
    scrapstate& s = state();
    velhost::Host* host = velhost::current();
    if (!host) return;
    const flavor* text = find(texttype);
    if (!text) text = find(utxttype);
    std::vector<velhost::ClipboardForm> forms;
    if (const flavor* pict = find(picttype); pict && pict->bytes.size() > 10) {
        auto made = std::make_shared<std::string>();
        forms.push_back({"image/png", [bytes = pict->bytes, made] {
                             if (made->empty()) *made = pngofpicture(bytes);
                             return *made;
                         }});
    }
    host->setclipboard(text ? utf8of(*text) : std::string(), std::move(forms));
    s.hostchanges = host->clipboardchanges();
    s.hostkey = hostkey(host->clipboardtext(), host->clipboardtypes());
    s.hostknown = true;
    s.hostpending = false;
}

const flavor* find(ScrapFlavorType type) {
    for (const flavor& f : state().flavors)
        if (f.type == type) return &f;
    return nullptr;
}

// Whether ref names the current scrap, whose flavors are then read in.
// Another program's change is noticed by GetCurrentScrap alone, so that a
// scrap just handed out stays current for the calls that read it.
bool current(ScrapRef ref) {
    if (!(ref == state().ref)) return false;
    loadhost();
    return true;
}

} // namespace

void RegisterScrapFlavorConverter(ScrapFlavorType type, ScrapFlavorConverter converter) {
    state().converters[type] = converter;
}

ScrapFlavorConverter GetScrapFlavorConverter(ScrapFlavorType type) {
    const auto& converters = state().converters;
    const auto it = converters.find(type);
    return it == converters.end() ? nullptr : it->second;
}

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    synchost();
    *scrap = state().ref;
    return noErr;
}

OSStatus ClearCurrentScrap() {
    synchost();
    state().ref = nextscrap(state().ref);
    state().flavors.clear();
    state().hostpending = false;
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size, const void* data) {
    if (!current(scrap)) return badScrapRefErr;
    if (size < 0 || (size > 0 && !data)) return paramErr;
    if (find(type)) return duplicateScrapFlavorErr;
    flavor f{type, flags, {}};
    if (size) f.bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    const auto conv = state().converters.find(type);
    if (conv != state().converters.end() && size) conv->second(0, type, 0, f.bytes.data(), size, true);
    state().flavors.push_back(std::move(f));
    if (type == texttype || type == utxttype || type == picttype) publish();
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* size) {
    *size = 0;
    if (!current(scrap)) return badScrapRefErr;
    const flavor* f = find(type);
    if (!f) return noTypeErr;
    *size = Size(f->bytes.size());
    return noErr;
}

namespace {
// Copies a flavor's bytes out, in host order when hostorder is set.
OSStatus copyflavor(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data, bool hostorder) {
    if (!current(scrap)) return badScrapRefErr;
    const flavor* f = find(type);
    if (!f) {
        *size = 0;
        return noTypeErr;
    }
    std::vector<UInt8> copy = f->bytes;
    const auto conv = state().converters.find(type);
    if (hostorder && conv != state().converters.end() && !copy.empty())
        conv->second(0, type, 0, copy.data(), Size(copy.size()), false);
    const Size n = std::min<Size>(std::max<Size>(*size, 0), Size(copy.size()));
    if (n && data) std::memcpy(data, copy.data(), std::size_t(n));
    *size = n;
    return noErr;
}
} // namespace

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data) {
    return copyflavor(scrap, type, size, data, true);
}

OSStatus GetScrapFlavorDataAsHeld(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data) {
    return copyflavor(scrap, type, size, data, false);
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* count) {
    *count = 0;
    if (!current(scrap)) return badScrapRefErr;
    *count = UInt32(state().flavors.size());
    return noErr;
}

OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* count, ScrapFlavorInfo* info) {
    if (!current(scrap)) {
        *count = 0;
        return badScrapRefErr;
    }
    const UInt32 n = std::min<UInt32>(*count, UInt32(state().flavors.size()));
    for (UInt32 i = 0; i < n; ++i) info[i] = {state().flavors[i].type, state().flavors[i].flags};
    *count = n;
    return noErr;
}
