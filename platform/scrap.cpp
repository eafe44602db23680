#include "platform/scrap.h"

#include "platform/host.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct flavor {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::vector<UInt8> bytes;  // as exchanged (big-endian where converted)
};

struct scrapstate {
    ScrapRef ref = 1;
    std::vector<flavor> flavors;
    std::string hosttext;  // what the host clipboard held when last seen
    bool hostknown = false;
    std::map<ScrapFlavorType, ScrapFlavorConverter> converters;
};

scrapstate& state() {
    static scrapstate s;
    return s;
}

constexpr ScrapFlavorType texttype = FOUR_CHAR_CODE("TEXT");
constexpr ScrapFlavorType utxttype = FOUR_CHAR_CODE("utxt");

// A clipboard text set by another program replaces the scrap.
void synchost() {
    scrapstate& s = state();
    velhost::Host* host = velhost::current();
    if (!host) return;
    std::string text = host->clipboardtext();
    if (s.hostknown && text == s.hosttext) return;
    const bool first = !s.hostknown;
    s.hostknown = true;
    s.hosttext = text;
    if (first && text.empty()) return;
    ++s.ref;
    s.flavors.clear();
    std::string roman;
    Utf8ToMacRoman(text, roman, '?');
    for (char& c : roman)
        if (c == '\n') c = '\r';
    s.flavors.push_back({texttype, 0, std::vector<UInt8>(roman.begin(), roman.end())});
    std::u16string u16;
    for (UInt8 c : roman) u16.push_back(c == 13 ? u'\u2029' : MacRomanToUnicode(c));
    std::vector<UInt8> bytes(u16.size() * 2);
    if (!bytes.empty()) std::memcpy(bytes.data(), u16.data(), bytes.size());
    s.flavors.push_back({utxttype, 0, std::move(bytes)});
}

void sethost(const flavor& f) {
    velhost::Host* host = velhost::current();
    if (!host) return;
    std::string utf8;
    if (f.type == texttype) {
        std::string roman(f.bytes.begin(), f.bytes.end());
        for (char& c : roman)
            if (c == '\r') c = '\n';
        utf8 = MacRomanToUtf8(roman);
    } else {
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
    }
    host->setclipboardtext(utf8);
    state().hosttext = host->clipboardtext();
    state().hostknown = true;
}

const flavor* find(ScrapFlavorType type) {
    for (const flavor& f : state().flavors)
        if (f.type == type) return &f;
    return nullptr;
}

bool current(ScrapRef ref) {
    synchost();
    return ref == state().ref;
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
    ++state().ref;
    state().flavors.clear();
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
    const flavor& stored = state().flavors.back();
    if (type == texttype || (type == utxttype && !find(texttype))) sethost(stored);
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

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data) {
    if (!current(scrap)) return badScrapRefErr;
    const flavor* f = find(type);
    if (!f) {
        *size = 0;
        return noTypeErr;
    }
    std::vector<UInt8> copy = f->bytes;
    const auto conv = state().converters.find(type);
    if (conv != state().converters.end() && !copy.empty())
        conv->second(0, type, 0, copy.data(), Size(copy.size()), false);
    const Size n = std::min<Size>(std::max<Size>(*size, 0), Size(copy.size()));
    if (n && data) std::memcpy(data, copy.data(), std::size_t(n));
    *size = n;
    return noErr;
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
