#include "foundation/base64.h"

#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char six2pr[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each alphabet character's 6-bit value; 64 for every byte outside it.
constexpr UInt8 notinalphabet = 64;
constexpr std::array<UInt8, 256> pr2six = [] {
    std::array<UInt8, 256> table{};
    table.fill(notinalphabet);
    for (UInt8 i = 0; i < 64; ++i) table[UInt8(six2pr[i])] = i;
    return table;
}();

inline UInt8 sixbits(char c) { return pr2six[UInt8(c)]; }

// Value of a hex digit, or -1.
inline int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline bool urlsafe(UInt8 b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
           b == '-' || b == '.' || b == '_';
}

} // namespace

// --- Base64 ----------------------------------------------------------------

std::size_t base64encode(std::span<const UInt8> in, char* out) {
    char* p = out;
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        UInt32 group = (UInt32(in[i]) << 16) | (UInt32(in[i + 1]) << 8) | in[i + 2];
        *p++ = six2pr[(group >> 18) & 63];
        *p++ = six2pr[(group >> 12) & 63];
        *p++ = six2pr[(group >> 6) & 63];
        *p++ = six2pr[group & 63];
    }
    if (std::size_t rest = in.size() - i) {
        UInt32 group = UInt32(in[i]) << 16;
        if (rest == 2) group |= UInt32(in[i + 1]) << 8;
        *p++ = six2pr[(group >> 18) & 63];
        *p++ = six2pr[(group >> 12) & 63];
        *p++ = rest == 2 ? six2pr[(group >> 6) & 63] : '=';
        *p++ = '=';
    }
    *p = '\0';
    return std::size_t(p - out);
}

std::size_t base64decode(std::string_view coded, std::span<UInt8> out) {
    std::size_t start = 0;
    while (start < coded.size() && (coded[start] == ' ' || coded[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < coded.size() && sixbits(coded[end]) != notinalphabet) ++end;
    const std::size_t run = end - start;

    // The characters of the groups of four, the last group's taken from
    // what follows the run; past the text's end (its NUL and beyond) they
    // read as "not in the alphabet".
    auto value = [&](std::size_t at) { return at < coded.size() ? sixbits(coded[at]) : notinalphabet; };

    // Three bytes per group of four begun; when the run ends inside a
    // group, one byte fewer, or two when the third character of that group
    // is not in the alphabet. A run that ends one character into its last
    // group so keeps two bytes when the character after the one that ended
    // it is in the alphabet.
    std::size_t count = (run + 3) / 4 * 3;
    if (run % 4) count -= value(start + run / 4 * 4 + 2) == notinalphabet ? 2 : 1;
    count = std::min(count, out.size());

    std::size_t written = 0;
    for (std::size_t at = start; written < count; at += 4) {
        // Only the low bits of a value that reach a kept byte matter.
        UInt8 v[4];
        for (std::size_t k = 0; k < 4; ++k) v[k] = value(at + k);
        const UInt8 group[3] = {UInt8(v[0] << 2 | v[1] >> 4), UInt8(v[1] << 4 | v[2] >> 2),
                                UInt8(v[2] << 6 | v[3])};
        for (std::size_t k = 0; k < 3 && written < count; ++k) out[written++] = group[k];
    }
    return count;
}

std::string base64encode(std::span<const UInt8> in) {
    std::string text(base64encodedsize(in.size()), '\0');
    text.resize(base64encode(in, text.data()));
    return text;
}

std::vector<UInt8> base64decode(std::string_view coded) {
    std::vector<UInt8> bytes(coded.size() / 4 * 3 + 3);
    bytes.resize(base64decode(coded, bytes));
    return bytes;
}

int HTUU_encode(const unsigned char* bufin, unsigned int nbytes, char* bufcoded) {
    return int(base64encode({bufin, nbytes}, bufcoded));
}

int HTUU_decode(const char* bufcoded, unsigned char* bufplain, int outbufsize) {
    if (!bufcoded || !bufplain || outbufsize <= 0) return 0;
    return int(base64decode(bufcoded, {bufplain, std::size_t(outbufsize)}));
}

// --- URL form encoding -----------------------------------------------------

std::size_t urlencode(std::span<const UInt8> in, char* out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char* p = out;
    for (UInt8 b : in) {
        if (urlsafe(b)) {
            *p++ = char(b);
        } else if (b == ' ') {
            *p++ = '+';
        } else {
            *p++ = '%';
            *p++ = digits[b >> 4];
            *p++ = digits[b & 15];
        }
    }
    return std::size_t(p - out);
}

std::string urlencode(std::span<const UInt8> in) {
    std::string text(in.size() * 3, '\0');
    text.resize(urlencode(in, text.data()));
    return text;
}

Size URLEncode(Handle text, char** bufaddr) {
    if (!bufaddr || !*bufaddr) return 0;
    const UInt8* bytes = deref(text);
    Size length = GetHandleSize(text);
    if (!bytes || length <= 0) return 0;
    return Size(urlencode({bytes, std::size_t(length)}, *bufaddr));
}

std::size_t urldecode(std::span<char> text) {
    std::replace(text.begin(), text.end(), '+', ' ');
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        if (text[in] != '%') {
            text[out++] = text[in];
            continue;
        }
        int high = in + 1 < text.size() ? hexvalue(text[in + 1]) : -1;
        int low = in + 2 < text.size() ? hexvalue(text[in + 2]) : -1;
        if (high >= 0 && low >= 0) {
            text[out++] = char(high << 4 | low);
            in += 2;
        }
        // A "%" without two hex digits is dropped.
    }
    return out;
}

bool percentdecode(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    bool wellformed = true;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const int high = text[in] == '%' && in + 1 < text.size() ? hexvalue(text[in + 1]) : -1;
        const int low = high >= 0 && in + 2 < text.size() ? hexvalue(text[in + 2]) : -1;
        if (low >= 0) {
            out->push_back(char(high << 4 | low));
            in += 2;
            continue;
        }
        if (text[in] == '%') wellformed = false;
        out->push_back(text[in]);
    }
    return wellformed;
}

char* URLDecode(char* text) {
    if (!text) return nullptr;
    std::size_t length = urldecode({text, std::strlen(text)});
    text[length] = '\0';
    return text + length;
}
