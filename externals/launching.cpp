// Launching applications and opening documents through the desktop entries
// of the XDG data folders.
#include "externals/launching.h"

#include "externals/xmodules.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "platform/userreach.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sstream>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; spawn passes it on, so a started application
// inherits the player's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr OSErr notfound = 227;
// The longest application entry read.
constexpr std::size_t entrylimit = std::size_t(1) << 20;

// The order is precedence: the user's folder comes first, and desktopentries keeps the first entry
// it meets for an ID. A variable that is set but empty counts as unset.
std::vector<fs::path> applicationfolders() {
    std::vector<fs::path> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) folders.emplace_back(fs::path(home) / "applications");
    else if (const char* h = std::getenv("HOME"); h && *h) folders.emplace_back(fs::path(h) / ".local/share/applications");
    std::string dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    // Empty parts are skipped: "/a::/b" gives /a/applications and /b/applications. The last part
    // has no colon after it, so min turns npos into the text's length.
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        if (end > at) folders.emplace_back(fs::path(dirs.substr(at, end - at)) / "applications");
        at = end + 1;
    }
    return folders;
}

// The keys of the [Desktop Entry] group; escapes of string values decoded.
// Read as every file handed over is: a named pipe or a device among the
// entries is passed over, never waited on.
std::optional<desktopentry> readentry(const fs::path& file, const std::string& id) {
    std::vector<UInt8> bytes;
    if (FSReadPlainFile(file.string(), entrylimit, &bytes) != noErr) return std::nullopt;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, group;
    desktopentry e;
    e.id = id;
    e.path = file.string();
    std::string type;
    bool hidden = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Other groups can carry their own Name and Exec, as additional actions do; taking those
        // would overwrite the application's own.
        if (group != "[Desktop Entry]") continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        // String escapes: \s \n \t \r \\ (the Exec line's own quoting comes after).
        std::string v;
        // An unknown escape keeps its backslash: "\$" stays two characters, so that execarguments
        // can still read it as a quoted dollar sign. A lone backslash at the end is kept as well.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '\\' || i + 1 == value.size()) {
                v += value[i];
                continue;
            }
            const char c = value[++i];
            v += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '\\' ? '\\' : c;
            if (!std::strchr("sntr\\", c)) v.insert(v.size() - 1, 1, '\\');
        }
        // Keys must match exactly, so a translated "Name[de]" is ignored. A repeated key takes its
        // last value, but one "true" for Hidden or NoDisplay is enough to hide the entry.
        if (key == "Type") type = v;
        else if (key == "Name") e.name = v;
        else if (key == "Exec") e.exec = v;
        else if (key == "Hidden" || key == "NoDisplay") hidden = hidden || v == "true";
    }
    if (type != "Application" || hidden || e.exec.empty()) return std::nullopt;
    return e;
}

// Children already started are reaped when the next launch begins.
void reap() {
    // WNOHANG keeps this from blocking: the result is 0 while the remaining children still run and
    // -1 when there are none, and both end the loop. The -1 argument covers every child of the
    // process, not just those started by spawn.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Starts the program at its path (found before, and allowed) with the
// arguments, the first of them as the Exec line or the opener named it.
OSErr spawn(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty() || arguments.empty()) return notfound;
    reap();
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must stay unchanged until posix_spawn
    // returns; it also needs the closing null pointer.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself and does not report through errno. Other errors
    // come back negated, so ENOMEM, 12 on Linux, gives -12.
    if (err == ENOENT || err == EACCES) return notfound;
    return err ? OSErr(-err) : OSErr(0);
}

bool exists(const std::string& path) {
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// An HFS path text as a POSIX path.
std::string posixofhfs(const std::string& hfs) {
    Handle h;
    if (ptrtonewh(hfs.data(), SInt32(hfs.size()), &h)) return {};
    // The conversion works on the handle itself, so the length has to be read afterwards. Running
    // out of memory gives an empty path, which exists treats as not found.
    hfs2posixutf(h);
    std::string path(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return path;
}

// A plain name or a path text resolved as decomposepath does: the POSIX path.
std::string located(const std::string& text) {
    Handle h;
    if (ptrtonewh(text.data(), SInt32(text.size()), &h)) return {};
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    // decomposepath splits the text into folder and name, and FSMakePath joins them into one path.
    // A failure in either gives an empty text, and finditem then tries its next place.
    const SInt16 err = decomposepath(h, name, &vref, &dirid);
    DisposeHandle(h);
    if (err) return {};
    UInt8 path[4096];
    if (FSMakePath(vref, dirid, name, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

// The item to open: a path text, or a name looked for in the default folder,
// the player's own folder and the current project's folder.
std::string finditem(const std::string& text) {
    // A colon anywhere selects the HFS reading, even after a leading slash. Neither path form
    // falls back to the folder search below.
    if (text.find(':') != std::string::npos) {
        const std::string p = posixofhfs(text);
        return exists(p) ? p : std::string();
    }
    if (text[0] == '/') return exists(text) ? text : std::string();
    if (std::string p = located(text); exists(p)) return p;
    std::error_code ec;
    // This link leads to the running program, so its parent is the player's own folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path p = self.parent_path() / text;
        if (exists(p.string())) return p.string();
    }
    if (mainglobals.curwind.proj) {
        if (std::string p = located(":" + text); exists(p)) return p;
    }
    return {};
}

bool equalnocase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

bool projectmaystart() {
    // Without an owning project nothing may start.
    starfile* project = owningproject();
    return project && externalsallowed(project);
}

std::vector<desktopentry> desktopentries() {
    std::vector<desktopentry> entries;
    std::set<std::string> seen;
    for (const fs::path& folder : applicationfolders()) {
        std::error_code ec;
        std::vector<fs::path> files;
        // A folder that does not exist sets ec at once and adds nothing; an error during the walk
        // ends it but keeps the files already found.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        // Directory order is unspecified. Sorting makes the choice repeatable where two files give
        // the same ID or getappbyname could match several entries.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            // The ID: the path below the folder with "/" turned into "-".
            std::string id = fs::relative(f, folder, ec).string();
            // For example, "kde/viewer.desktop" below the folder becomes "kde-viewer.desktop".
            std::replace(id.begin(), id.end(), '/', '-');
            // The ID is claimed before the entry is read, so a hidden or unusable entry in an
            // earlier folder also masks the same ID in later ones.
            if (!seen.insert(id).second) continue;
            if (auto e = readentry(f, id)) entries.push_back(*e);
        }
    }
    return entries;
}

// Splits the Exec line into arguments without a shell, the program first; nothing is returned for
// a line that breaks the quoting or field rules. Documents go in after splitting, so "view --new
// %U" with "/a b.txt" gives three arguments, the last with its space intact.
std::optional<std::vector<std::string>> execarguments(const desktopentry& entry,
                                                      const std::vector<std::string>& documents) {
    std::vector<std::string> args;
    const std::string& s = entry.exec;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i == s.size()) break;
        std::string word;
        bool quoted = false, hasfield = false;
        std::vector<std::string> expansion;  // a lone %F or %U
        for (; i < s.size() && (quoted || s[i] != ' '); ++i) {
            const char c = s[i];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (quoted && c == '\\') {
                // Within quotes a backslash may stand only before a quote, backquote, dollar sign
                // or backslash; anything else refuses the whole line.
                if (i + 1 == s.size() || !std::strchr("\"`$\\", s[i + 1])) return std::nullopt;
                word += s[++i];
                continue;
            }
            // With no shell to interpret them, these would reach the program as plain text, so a
            // line such as "view > log" is refused.
            if (!quoted && std::strchr("\t\n'\\><~|&;$*?#()`", c)) return std::nullopt;
            if (c != '%') {
                word += c;
                continue;
            }
            if (++i == s.size()) return std::nullopt;
            switch (s[i]) {
            case '%': word += '%'; break;
            case 'f':
            case 'u':
                // These codes take a single document; further ones are dropped.
                if (!documents.empty()) word += documents[0];
                hasfield = true;
                break;
            case 'F':
            case 'U':
                // The list becomes separate arguments, so the code must be a whole unquoted word:
                // "--files=%F" is refused.
                if (quoted || !word.empty() || (i + 1 < s.size() && s[i + 1] != ' ')) return std::nullopt;
                expansion = documents;
                hasfield = true;
                break;
            case 'c': word += entry.name; break;
            case 'k': word += entry.path; break;
            case 'i':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            // These codes expand to nothing, and a word made only of them is dropped below.
            case 'm': hasfield = true; break;
            default: return std::nullopt;
            }
        }
        if (quoted) return std::nullopt;
        // With no document a lone %f or %F leaves no argument, but "--file=%f" stays as "--file=",
        // and a quoted empty word without a code stays as an empty argument.
        if (!expansion.empty() || (hasfield && word.empty())) args.insert(args.end(), expansion.begin(), expansion.end());
        else args.push_back(word);
    }
    if (args.empty()) return std::nullopt;
    return args;
}

SInt16 listapplications(Handle* out) {
    *out = Handle();
    std::vector<std::string> paths;
    for (const desktopentry& e : desktopentries()) {
        Handle h;
        if (ptrtonewh(e.path.data(), SInt32(e.path.size()), &h)) return errnomemory;
        posixutf2hfs(h);
        std::string p(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        while (!p.empty() && (p.back() == '\r' || p.back() == ':')) p.pop_back();
        // Paths longer than 4095 bytes are left out of the list without an error.
        if (!p.empty() && p.size() <= 4095) paths.push_back(p);
    }
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    std::string all;
    // The return character goes between paths only, so the list has none at its end.
    for (const std::string& p : paths) all += (all.empty() ? "" : "\r") + p;
    if (ptrtonewh(all.data(), SInt32(all.size()), out)) return errnomemory;
    return 0;
}

// Packs the first number found in the text into four bytes: major, minor, stage, prerelease
// number. "10.4.11" gives 0x1049FF00, its third part capped at 9, and "2.5b3" gives 0x02506003.
// The result is 0 when the text is null or has no digit, else 1.
int coerceStringVersionToNumVersion(const char* text, UInt32* version) {
    *version = 0;
    if (!text) return 0;
    const char* p = text;
    while (*p && !std::isdigit(UInt8(*p))) ++p;
    if (!*p) return 0;
    auto number = [&p]() {
        unsigned n = 0;
        while (std::isdigit(UInt8(*p))) n = n * 10 + unsigned(*p++ - '0');
        return n;
    };
    // One decimal digit goes in each half byte, for 0 to 99: 42 becomes 0x42.
    auto bcd = [](unsigned n) { return UInt8((n / 10) * 16 + n % 10); };
    const UInt8 major = bcd(number());
    UInt8 minor = 0;
    if (*p == '.') {
        ++p;
        const unsigned n = number();
        const UInt8 b = bcd(n);
        if (*p == '.') {
            ++p;
            const unsigned k = std::min(number(), 9u);
            minor = UInt8(b * 16 + k);
        } else {
            // A single digit fills the upper half, so "1.5" gives 0x50, while "1.12" gives 0x12.
            minor = n >= 10 ? b : UInt8(b * 16);
        }
    }
    // Stages rise from d through a and b to fc, and a text without them keeps 0xFF, so compared as
    // numbers 2.5b3 lies below 2.5.
    UInt8 stage = 0xFF, nonrelease = 0;
    if (std::isalpha(UInt8(*p))) {
        bool known = true;
        if (*p == 'd') stage = 0x20;
        else if (*p == 'a') stage = 0x40;
        else if (*p == 'b') stage = 0x60;
        else if (p[0] == 'f' && p[1] == 'c') {
            stage = 0x80;
            // Skips the "f"; the shared step below skips the "c".
            ++p;
        } else known = false;
        if (known) {
            ++p;
            // Stored as plain binary, unlike major and minor: "b12" gives 0x0C.
            nonrelease = UInt8(number());
        }
    }
    *version = UInt32(major) << 24 | UInt32(minor) << 16 | UInt32(stage) << 8 | nonrelease;
    return 1;
}

OSErr getappbyname(const std::string& name, const std::vector<desktopentry>& entries, desktopentry* out) {
    for (const desktopentry& e : entries) {
        // The 8 is the length of ".desktop", so "viewer.desktop" also answers to "viewer".
        const std::string bare = e.id.size() > 8 ? e.id.substr(0, e.id.size() - 8) : e.id;
        if (equalnocase(e.name, name) || equalnocase(e.id, name) || equalnocase(bare, name)) {
            *out = e;
            return 0;
        }
    }
    return notfound;
}

// Finds the entry, then the item, then builds the arguments, and starts the program only once all
// of these have succeeded. Null texts count as empty.
OSErr newlaunch(const char* application, const char* document) {
    const std::string app = application ? application : "";
    const std::string doc = document ? document : "";
    std::optional<desktopentry> entry;
    OSErr err = 0;
    if (!app.empty()) {
        const std::vector<desktopentry> entries = desktopentries();
        desktopentry e;
        if (app.find(':') != std::string::npos || app[0] == '/') {
            // A path of an entry's file.
            std::string p = app[0] == '/' ? app : posixofhfs(app);
            if (!exists(p) && app.size() > 4 && !p.ends_with(".desktop")) p += ".desktop";
            err = notfound;
            // Files are compared by identity, not by spelling, so a path through a symbolic link
            // still finds its entry.
            for (const desktopentry& d : entries)
                if (std::error_code ec; exists(p) && fs::equivalent(d.path, p, ec)) {
                    entry = d;
                    err = 0;
                }
        } else if (getappbyname(app, entries, &e) == 0 ||
                   (app.size() > 4 && !app.ends_with(".desktop") && getappbyname(app + ".desktop", entries, &e) == 0)) {
            entry = e;
        } else {
            err = notfound;
        }
    }
    // With no document the text of an application not found is the item:
    // a document's path opens with its own application.
    std::string item = doc;
    if (item.empty() && !entry) item = app;
    std::string target;
    if (!item.empty()) {
        const std::string path = finditem(item);
        // A missing document ends the launch even when the application was found; it is not
        // started without it.
        if (path.empty()) return notfound;
        err = 0;  // a document found is opened, by its own application when the named one is missing
        std::error_code ec;
        // Symbolic links are resolved where possible; otherwise the path goes on as found.
        const std::string resolved = fs::canonical(path, ec).string();
        target = ec ? path : resolved;
    } else if (err || !entry) {
        // Reached only when both texts are empty: an application that was not found has become the
        // item above.
        return err ? err : OSErr(notfound);
    }
    std::optional<std::vector<std::string>> args;
    // Without an entry the target is never empty here, and xdg-open leaves the choice of
    // application to the desktop.
    if (entry)
        args = execarguments(*entry, target.empty() ? std::vector<std::string>()
                                                    : std::vector<std::string>{target});
    else
        args = std::vector<std::string>{"xdg-open", target};
    if (!args) return notfound;
    // Found before the user is asked, so that what cannot start asks
    // nothing, and started from where it was found.
    const std::string program = programpath(args->front());
    if (program.empty()) return notfound;
    if (!projectmaystart()) return launchnotallowed;
    return spawn(program, *args);
}
