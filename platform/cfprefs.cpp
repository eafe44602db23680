// Preferences: the per-domain store, its file form, and the platform calls.
#include "platform/cfprefs.h"

#include "platform/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const CFStringRef kCFPreferencesCurrentApplication = CFStringCreateWithCString(
    kCFAllocatorDefault, "kCFPreferencesCurrentApplication", kCFStringEncodingASCII);

namespace prefs {

namespace {

// This is 67108864 bytes. Past it ReadPrivateFile fails, and readfile gives an empty map.
constexpr std::size_t largestfile = 64u << 20;

// One domain as this process sees it. Readers are answered from values, which already include
// unsaved changes; pending names just the changed keys, with nullopt for a removed one, so that
// synchronize can lay them over a newer file.
struct Domain {
    std::map<std::string, Value> values;
    std::map<std::string, std::optional<Value>> pending; // changes not yet written
};

// As a static inside the function, the map is made at the first call, even if that comes while
// other files' globals are still being set up.
std::map<std::string, Domain>& domains() {
    static std::map<std::string, Domain> d;
    return d;
}

std::map<std::string, Value> readfile(const std::string& domain) {
    std::map<std::string, Value> values;
    // Without waiting: whatever stands at the path (a named pipe, a device)
    // reads as no preferences.
    std::vector<UInt8> bytes;
    const std::filesystem::path file = fileof(domain);
    (void)ClearPrivateFilePlace(file);
    if (ReadPrivateFile(file, largestfile, &bytes) != noErr) return values;
    const std::string text(bytes.begin(), bytes.end());
    // When a key stands on two lines, the later line wins.
    for (auto& [key, value] : parse(text)) values[key] = std::move(value);
    return values;
}

// The file is read at the first use of a domain, and after that the copy in memory answers. The
// reference stays valid while other domains are added, since std::map does not move its elements;
// resetfortesting ends it.
Domain& domainof(const std::string& name) {
    auto& all = domains();
    auto it = all.find(name);
    if (it == all.end()) it = all.emplace(name, Domain{readfile(name), {}}).first;
    return it->second;
}

// --- file form ---

void quote(std::string& out, const std::string& text) {
    // A newline in the text has to be escaped, because parse cuts the file into lines before it
    // looks at quotes. Bytes from 0x80 up go out unchanged, so UTF-8 text stays readable in the
    // file.
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The other control bytes get exactly two hex digits, the number Reader::quoted takes
            // back: 0x1B is written as \x1b, and a digit that follows in the text is not mistaken
            // for part of it.
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A cursor over one line, where i never passes s.size(). A failed quoted() may leave i in the
// middle of the text, so the callers give up the line instead of reading on.
struct Reader {
    std::string_view s;
    size_t i = 0;
    void spaces() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // Expects i on the opening quote and leaves it just after the closing one. The text in out is
    // complete only when the result is true.
    bool quoted(std::string& out) {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        out.clear();
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Both digits must lie within the line before s[i + 1] is read.
                if (i + 2 > s.size()) return false;
                int hi = hexvalue(s[i]), lo = hexvalue(s[i + 1]);
                if (hi < 0 || lo < 0) return false;
                out += char(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
            }
        }
        // The line ended without a closing quote.
        if (i >= s.size()) return false;
        ++i;
        return true;
    }
    // Gives the characters up to the next space or tab; at the end of the line the word is empty.
    std::string_view word() {
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        return s.substr(start, i - start);
    }
    bool atend() {
        spaces();
        return i == s.size();
    }
};

// Reads what follows the "=": a kind, then its value. A string is quoted because it may hold
// spaces; the value of each other kind is a single word.
std::optional<Value> parsevalue(Reader& r) {
    std::string_view kind = r.word();
    r.spaces();
    Value v;
    if (kind == "string") {
        v.kind = Value::string;
        if (!r.quoted(v.bytes)) return std::nullopt;
    } else {
        std::string_view text = r.word();
        const char* first = text.data();
        const char* last = first + text.size();
        if (kind == "integer") {
            v.kind = Value::integer;
            auto [end, err] = std::from_chars(first, last, v.number);
            // Checking end refuses a number with something after it: "12x" stops at the x. An
            // empty word or a value out of range comes back in err.
            if (err != std::errc() || end != last) return std::nullopt;
        } else if (kind == "real") {
            v.kind = Value::real;
            auto [end, err] = std::from_chars(first, last, v.floating);
            if (err != std::errc() || end != last) return std::nullopt;
        } else if (kind == "boolean") {
            v.kind = Value::boolean;
            // For "false" the number is left as Value starts out.
            if (text == "true")
                v.number = 1;
            else if (text != "false")
                return std::nullopt;
        } else if (kind == "data") {
            v.kind = Value::data;
            // Each byte takes two digits, so an odd count is refused: 4a6f gives the bytes 0x4A
            // and 0x6F. No digits at all is valid and gives empty data.
            if (text.size() % 2) return std::nullopt;
            for (size_t k = 0; k < text.size(); k += 2) {
                int hi = hexvalue(text[k]), lo = hexvalue(text[k + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                v.bytes += char(hi * 16 + lo);
            }
        } else {
            return std::nullopt;
        }
    }
    // Anything but blanks after the value refuses the line, so a remark cannot follow a value.
    if (!r.atend()) return std::nullopt;
    return v;
}

} // namespace

// Writes the form that parse reads, such as "volume" = integer 7. A change to a kind's word or to
// the quoting has to be made in parsevalue or Reader as well.
std::string format(const std::vector<std::pair<std::string, Value>>& values) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "# Velmora preferences: one value a line.\n";
    for (const auto& [key, v] : values) {
        quote(out, key);
        out += " = ";
        switch (v.kind) {
        case Value::integer:
            out += "integer " + std::to_string(v.number);
            break;
        case Value::real: {
            char buf[64];
            // Without a precision, to_chars writes the shortest text that from_chars turns back
            // into the same double, so real values survive saving and loading.
            auto [end, err] = std::to_chars(buf, buf + sizeof buf, v.floating);
            out += "real ";
            out.append(buf, err == std::errc() ? end : buf);
            break;
        }
        case Value::boolean:
            out += v.number ? "boolean true" : "boolean false";
            break;
        case Value::string:
            out += "string ";
            quote(out, v.bytes);
            break;
        case Value::data:
            out += "data ";
            for (unsigned char c : v.bytes) {
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            break;
        }
        out += '\n';
    }
    return out;
}

std::vector<std::pair<std::string, Value>> parse(const std::string& text) {
    std::vector<std::pair<std::string, Value>> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line counts even without a newline at its end.
        if (end == std::string::npos) end = text.size();
        Reader r{std::string_view(text).substr(start, end - start)};
        start = end + 1;
        r.spaces();
        if (r.atend() || r.s[r.i] == '#') continue;
        std::string key;
        if (!r.quoted(key)) continue;
        r.spaces();
        if (r.i >= r.s.size() || r.s[r.i] != '=') continue;
        ++r.i;
        r.spaces();
        // A line that cannot be read is left out by itself, and the lines after it are still read.
        if (auto v = parsevalue(r)) out.emplace_back(std::move(key), std::move(*v));
    }
    return out;
}

std::filesystem::path folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // Only an absolute path is taken; a relative or empty setting falls through to HOME, then to
    // the user's entry in the password database, and at last to /tmp.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "velmora";
}

std::filesystem::path fileof(const std::string& domain) {
    std::string name = domain;
    // A slash or a null would break the name up or cut it short as a path, so each becomes an
    // underscore and the name stays a single file in the folder.
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    for (char& c : name) {
        // Leading dots alone are replaced, up to the first other character: "..a.b" becomes
        // "__a.b", and the file is "__a.b.prefs". This keeps the file from being a hidden one.
        if (c != '.') break;
        c = '_';
    }
    if (name.empty()) name = "_";
    return folder() / (name + ".prefs");
}

std::optional<Value> get(const std::string& domain, const std::string& key) {
    Domain& d = domainof(domain);
    auto it = d.values.find(key);
    if (it == d.values.end()) return std::nullopt;
    return it->second;
}

// The change shows in get at once but reaches the file only with synchronize. The value is copied
// into values first, because the last line moves it away. A removal is recorded in pending too;
// otherwise the merge would bring the key back from the file.
void set(const std::string& domain, const std::string& key, std::optional<Value> value) {
    Domain& d = domainof(domain);
    if (value)
        d.values[key] = *value;
    else
        d.values.erase(key);
    d.pending[key] = std::move(value);
}

bool synchronize(const std::string& domain) {
    Domain& d = domainof(domain);
    // The file is read again, not taken from values, so keys that another process wrote in the
    // meantime are kept unless this process changed them too.
    std::map<std::string, Value> merged = readfile(domain);
    if (d.pending.empty()) {
        // With nothing to save, the call just takes in the file's present contents and writes
        // nothing.
        d.values = std::move(merged);
        return true;
    }
    for (auto& [key, value] : d.pending) {
        if (value)
            merged[key] = *value;
        else
            merged.erase(key);
    }
    std::error_code ec;
    std::filesystem::path dir = folder();
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return false;
        // A folder made here is closed to other users; one that was there already keeps its mode.
        chmod(dir.c_str(), 0700);
    }
    // The map hands over its entries sorted by key, so equal preferences give the same text.
    std::string text = format({merged.begin(), merged.end()});
    OSErr err = WritePrivateFileAtomically(
        fileof(domain), {reinterpret_cast<const UInt8*>(text.data()), text.size()}, 0600);
    if (err != noErr) return false;
    // The memory copy is replaced and pending emptied only after the write succeeded. After a
    // failure the changes are still there for the next call to try again.
    d.values = std::move(merged);
    d.pending.clear();
    return true;
}

// Unsaved changes are dropped with the rest, and the next use of a domain reads its file again.
void resetfortesting() {
    domains().clear();
}

} // namespace prefs

// --- the platform calls ---------------------------------------------------------

namespace {

// The first CFStringGetBytes call has no buffer and just measures; the second fills a string of
// that size. Characters that cannot be converted become "?". A null string gives an empty one.
std::string utf8of(CFStringRef s) {
    if (!s) return {};
    CFIndex length = CFStringGetLength(s);
    CFIndex needed = 0;
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0,
                     &needed);
    std::string out(size_t(needed), '\0');
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(out.data()), needed, &needed);
    out.resize(size_t(needed));
    return out;
}

// Null and the constant both mean the program's own domain. CFEqual also accepts a different
// string object with the constant's text.
std::string domainname(CFStringRef applicationID) {
    if (!applicationID || applicationID == kCFPreferencesCurrentApplication ||
        CFEqual(applicationID, kCFPreferencesCurrentApplication))
        return kVelmoraPreferencesDomain;
    return utf8of(applicationID);
}

// Turns a platform object into a storable value; arrays, dictionaries and other kinds have no file
// form and give nullopt. The number's original width is not kept, just whether it was floating.
std::optional<prefs::Value> valueof(CFTypeRef object) {
    prefs::Value v;
    CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID()) {
        v.kind = prefs::Value::string;
        v.bytes = utf8of(static_cast<CFStringRef>(object));
    } else if (type == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(object);
        v.kind = prefs::Value::data;
        v.bytes.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       size_t(CFDataGetLength(data)));
    } else if (type == CFNumberGetTypeID()) {
        auto number = static_cast<CFNumberRef>(object);
        if (CFNumberIsFloatType(number)) {
            v.kind = prefs::Value::real;
            CFNumberGetValue(number, kCFNumberFloat64Type, &v.floating);
        } else {
            v.kind = prefs::Value::integer;
            CFNumberGetValue(number, kCFNumberSInt64Type, &v.number);
        }
    } else if (type == CFBooleanGetTypeID()) {
        v.kind = prefs::Value::boolean;
        v.number = CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? 1 : 0;
    } else {
        return std::nullopt;
    }
    return v;
}

// The reverse of valueof. The result carries one retain, which the caller must release.
CFTypeRef objectof(const prefs::Value& v) {
    switch (v.kind) {
    case prefs::Value::integer: {
        // Integers that fit come back as SInt32 whatever type they were set with: 5 set as SInt64
        // returns as SInt32, while 3000000000 returns as SInt64.
        if (v.number >= INT32_MIN && v.number <= INT32_MAX) {
            SInt32 small = SInt32(v.number);
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &small);
        }
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &v.number);
    }
    case prefs::Value::real:
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &v.floating);
    case prefs::Value::boolean:
        // The shared constants are retained so that booleans follow the same release rule as newly
        // made objects.
        return CFRetain(v.number ? kCFBooleanTrue : kCFBooleanFalse);
    case prefs::Value::string:
        return CFStringCreateWithBytes(kCFAllocatorDefault,
                                       reinterpret_cast<const UInt8*>(v.bytes.data()),
                                       CFIndex(v.bytes.size()), kCFStringEncodingUTF8, false);
    case prefs::Value::data:
        return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(v.bytes.data()),
                            CFIndex(v.bytes.size()));
    }
    return nullptr;
}

// An integer written in a string: optional spaces and sign, digits.
std::optional<std::int64_t> integerin(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    size_t b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    const char* first = text.data() + a;
    const char* last = text.data() + b + 1;
    // from_chars reads a minus sign but not a plus, so the plus is stepped over. " +42 " gives 42;
    // "42 px" gives nothing, as the digits must reach last.
    if (*first == '+') ++first;
    std::int64_t n = 0;
    auto [end, err] = std::from_chars(first, last, n);
    if (err != std::errc() || end != last) return std::nullopt;
    return n;
}

// Only ASCII letters change, whatever the locale.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace

CFTypeRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    if (!key) return nullptr;
    auto v = prefs::get(domainname(applicationID), utf8of(key));
    return v ? objectof(*v) : nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFTypeRef value, CFStringRef applicationID) {
    if (!key) return;
    std::optional<prefs::Value> v;
    if (value) {
        v = valueof(value);
        // An object that cannot be stored leaves the old value alone. A null value, in contrast,
        // passes on as nullopt and removes the key.
        if (!v) return;
    }
    prefs::set(domainname(applicationID), utf8of(key), std::move(v));
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    return prefs::synchronize(domainname(applicationID));
}

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* valid) {
    // Set to false first, so each early return reports failure; this tells a stored 0 from a
    // missing or unusable value.
    if (valid) *valid = false;
    if (!key) return 0;
    auto v = prefs::get(domainname(applicationID), utf8of(key));
    if (!v) return 0;
    std::optional<std::int64_t> n;
    switch (v->kind) {
    case prefs::Value::integer:
        n = v->number;
        break;
    case prefs::Value::real:
        // The bounds lie just inside the 64-bit range, so the cast is defined; NaN fails both
        // comparisons. The fraction is dropped: 2.9 gives 2 and still counts as valid.
        if (v->floating >= -9.2e18 && v->floating <= 9.2e18) n = std::int64_t(v->floating);
        break;
    case prefs::Value::string:
        n = integerin(v->bytes);
        break;
    // Booleans and data are not taken as integers.
    default:
        break;
    }
    if (!n) return 0;
    if (valid) *valid = true;
    return CFIndex(*n);
}

Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* valid) {
    if (valid) *valid = false;
    if (!key) return false;
    auto v = prefs::get(domainname(applicationID), utf8of(key));
    if (!v) return false;
    std::optional<bool> b;
    switch (v->kind) {
    case prefs::Value::boolean:
    case prefs::Value::integer:
        b = v->number != 0;
        break;
    case prefs::Value::real:
        b = v->floating != 0;
        break;
    case prefs::Value::string: {
        // Words are tried in any letter case, then numbers: "YES" is true, "0" is false, and
        // "maybe" leaves b empty, so the call answers false with valid false.
        std::string word = lowered(v->bytes);
        if (word == "true" || word == "yes")
            b = true;
        else if (word == "false" || word == "no")
            b = false;
        else if (auto n = integerin(v->bytes))
            b = *n != 0;
        break;
    }
    default:
        break;
    }
    if (!b) return false;
    if (valid) *valid = true;
    return *b;
}
