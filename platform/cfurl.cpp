// File URLs: POSIX paths with a folder flag; HFS paths mapped onto volumes.
#include "platform/cfurl.h"

#include "platform/cfobject.h"
#include "platform/filesystem.h"

#include <cstring>
#include <unistd.h>
#include <vector>

// Turns path texts in POSIX or HFS style, file URL texts and file references into
// reference-counted URL objects, and turns those back into texts and references. Every creating
// function ends in make, which fills the two fields; nothing here writes them afterwards, so
// deriving a URL yields a new object that the caller releases. Paths are held in POSIX form
// without a trailing slash, which leaves the folder flag as the only record of a folder, and
// CFURLGetBytes puts the slash back. HFS texts are converted at the edges, where volume names
// become mount points and separators change places with the slashes inside names.
struct CFURLObject : CFObjectBase {
    std::string path;  // UTF-8; absolute when it begins with "/"
    bool directory = false;
    CFURLObject() : CFObjectBase(url) {}
};

namespace {

constexpr CFTypeID urlid = 9;

std::string utf8of(CFStringRef s) {
    if (!s) return {};
    const CFIndex length = CFStringGetLength(s);
    // One unit more than needed keeps data() pointing at real storage when the string is empty.
    std::vector<UniChar> units(std::size_t(length) + 1);
    CFStringGetCharacters(s, CFRangeMake(0, length), units.data());
    return fsutf16toutf8(units.data(), std::size_t(length), false);
}

CFStringRef stringof(const std::string& utf8) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                   kCFStringEncodingUTF8, false);
}

CFURLRef make(std::string path, bool directory) {
    // One trailing slash goes, but "/" itself stays, since the root would otherwise become an
    // empty path.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    auto* u = new CFURLObject;
    u->path = std::move(path);
    u->directory = directory;
    return u;
}

// Swaps "/" and ":" in one name.
std::string swapped(std::string name) {
    // Both characters change in a single pass, so the function is its own inverse: "a/b:c" becomes
    // "a:b/c" and back again. Two successive replacements would merge them.
    for (char& c : name) c = c == '/' ? ':' : c == ':' ? '/' : c;
    return name;
}

int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

CFTypeID CFURLGetTypeID() { return urlid; }

CFURLRef CFURLCreateWithPosixPath(const std::string& path, bool isDirectory) {
    if (path.empty()) return nullptr;
    return make(path, isDirectory);
}

std::string CFURLPosixPath(CFURLRef url) { return url ? url->path : std::string(); }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef pathString, CFURLPathStyle style,
                                       Boolean isDirectory) {
    std::string text = utf8of(pathString);
    if (text.empty()) return nullptr;
    if (style == kCFURLPOSIXPathStyle) return make(text, isDirectory);
    // HFS: "Volume:a:b" or a relative ":a:b"; "::" goes up one folder.
    std::vector<std::string> parts;
    std::size_t i = 0;
    // Empty pieces are kept because they carry meaning below: "V:a::b" gives "V", "a", "", "b",
    // and a closing colon leaves an empty last piece.
    while (true) {
        const std::size_t j = text.find(':', i);
        parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    std::string path;
    std::size_t first = 0;
    if (text[0] == ':') {
        // The text starts with a colon, so piece 0 is empty and is skipped; ":a:b" becomes
        // "./a/b".
        path = ".";
        first = 1;
    } else if (text.find(':') != std::string::npos) {
        std::string mac;
        if (!FSNameFromDisk(parts[0], &mac)) return nullptr;
        const fsvolume* volume = fsvolumebyname(mac);
        if (!volume) return nullptr;
        path = volume->mountpoint;
        first = 1;
    } else {
        // Without any colon the text is one relative name, not a volume.
        return make(swapped(text), isDirectory);
    }
    // A closing colon marks a folder and overrides the caller's flag. Its empty piece must go
    // before the loop, which would read it as a step up: "V:a:" is folder a on V, not its parent.
    // Only one is dropped, so "V:a::" still goes up once.
    if (!parts.empty() && parts.back().empty() && parts.size() > first) {
        parts.pop_back();
        isDirectory = true;
    }
    for (std::size_t k = first; k < parts.size(); ++k) {
        if (parts[k].empty()) path += "/..";
        else path += (path == "/" ? "" : "/") + swapped(parts[k]);
    }
    return make(path, isDirectory);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex length, CFStringEncoding, CFURLRef base) {
    if (!bytes || length <= 0) return nullptr;
    std::string text(reinterpret_cast<const char*>(bytes), std::size_t(length));
    if (text.rfind("file://", 0) == 0) {
        text = text.substr(7);
        if (text.rfind("localhost", 0) == 0) text = text.substr(9);
        if (text.empty() || text[0] != '/') return nullptr;
    } else if (text.find("://") != std::string::npos || text.find(' ') != std::string::npos) {
        return nullptr;
    }
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size()) return nullptr;
            const int hi = hexvalue(text[i + 1]), lo = hexvalue(text[i + 2]);
            if (hi < 0 || lo < 0) return nullptr;
            const char c = char(hi * 16 + lo);
            // An escaped NUL is refused because the path would end there once handed to the system
            // as a C string.
            if (c == '\0') return nullptr;
            path.push_back(c);
            i += 2;
        } else {
            path.push_back(text[i]);
        }
    }
    if (path.empty()) return nullptr;
    const bool directory = path.back() == '/';
    if (path[0] != '/' && base) path = base->path + "/" + path;
    return make(path, directory);
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef url) {
    if (!url) return nullptr;
    std::string path = url->path;
    if (path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return nullptr;
        path = std::string(cwd) + "/" + path;
    }
    return make(fslexicalpath(path), url->directory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* ref) {
    std::string path;
    if (FSRefPosixPath(ref, &path)) return nullptr;
    struct stat st;
    // The mode is read only after stat succeeds, as st is not initialized. stat follows links, so
    // a link to a folder counts as a folder; on failure the flag is false.
    const bool directory = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return make(path, directory);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref) {
    if (!url || !ref) return false;
    std::string resolved;
    bool exists = false;
    // A path that resolves but names no existing item also counts as failure, so no reference is
    // made for it.
    if (fsresolveposix(url->path, &resolved, &exists) || !exists) return false;
    return fsmakeref(resolved, ref, nullptr) == noErr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
    if (!url) return nullptr;
    if (style == kCFURLPOSIXPathStyle) return stringof(url->path);
    if (url->path[0] != '/') {
        std::string out;
        std::size_t i = 0;
        // Each name adds a colon before itself and each ".." adds a bare colon, so "a/../b"
        // becomes ":a::b", which reads back as one step up. "." and empty pieces add nothing.
        while (i <= url->path.size()) {
            std::size_t j = url->path.find('/', i);
            if (j == std::string::npos) j = url->path.size();
            const std::string part = url->path.substr(i, j - i);
            if (part == "..") out += ":";
            else if (part != "." && !part.empty()) out += ":" + swapped(part);
            i = j + 1;
        }
        return stringof(out.empty() ? ":" : out);
    }
    const std::string path = fslexicalpath(url->path);
    const fsvolume* volume = fsvolumeofpath(path);
    if (!volume) return nullptr;
    std::string out = volume->name;
    // For the root volume nothing is cut, so in both cases what remains starts with the slash that
    // the loop below skips by beginning at 1.
    std::string rest = path.substr(volume->mountpoint == "/" ? 0 : volume->mountpoint.size());
    // A bare volume keeps its colon, since a text without one would be read back as a relative
    // name.
    if (rest.empty() || rest == "/") return stringof(out + ":");
    std::size_t i = 1;
    while (i <= rest.size()) {
        std::size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        out += ":" + swapped(rest.substr(i, j - i));
        i = j + 1;
    }
    return stringof(out);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    if (!url) return nullptr;
    if (url->path == "/") return stringof("/");
    return stringof(fsleafname(url->path));
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    if (!url) return nullptr;
    if (url->path == "/") return nullptr;
    // A lone relative name such as "song" has no slash to cut at; its parent is the current
    // folder.
    if (url->path[0] != '/' && url->path.find('/') == std::string::npos) return make(".", true);
    return make(fsparentpath(url->path), true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                              Boolean isDirectory) {
    if (!url || !component) return nullptr;
    const std::string name = utf8of(component);
    if (name.empty()) return nullptr;
    return make(fsjoin(url->path, name), isDirectory);
}

Boolean CFURLHasDirectoryPath(CFURLRef url) { return url && url->directory; }

CFIndex CFURLGetBytes(CFURLRef url, UInt8* buffer, CFIndex bufferLength) {
    if (!url) return -1;
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "file://";
    // "%" is not in the list, so a literal one becomes "%25" and survives decoding; "?" and "#"
    // are escaped too. strchr also matches the terminator for 0, hence the separate test for 0 in
    // the loop.
    auto plain = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("/-_.~!$&'()*+,;=:@", c);
    };
    for (unsigned char c : url->path) {
        if (plain(c) && c != 0) {
            text.push_back(char(c));
        } else {
            text.push_back('%');
            // High half first, then low: a space, 0x20, gives "%20". UTF-8 characters beyond ASCII
            // are escaped byte by byte.
            text.push_back(hex[c >> 4]);
            text.push_back(hex[c & 15]);
        }
    }
    if (url->directory && url->path != "/") text.push_back('/');
    // The copy may be cut short and gets no terminating NUL, but the full length is returned, so a
    // null buffer serves to measure.
    if (buffer) std::memcpy(buffer, text.data(), std::size_t(std::min<CFIndex>(bufferLength, CFIndex(text.size()))));
    return CFIndex(text.size());
}

CFStringRef CFURLGetStringCopy(CFURLRef url) {
    // The first call measures, with -1 for a null URL, and the second fills a string of exactly
    // that size.
    const CFIndex n = CFURLGetBytes(url, nullptr, 0);
    if (n < 0) return nullptr;
    std::string text(std::size_t(n), '\0');
    CFURLGetBytes(url, reinterpret_cast<UInt8*>(text.data()), n);
    return stringof(text);
}
