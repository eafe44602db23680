// The player's private temporary folder: made once a run under a name that
// records the process, removed when that process ends; the folders of
// earlier runs whose process is gone are removed when the next one is made.
#include "platform/temporaryfolder.h"

#include "platform/files.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltemporary {

namespace {

constexpr std::string_view prefix = "velmora-";
// Deeper folders are left (each level holds a descriptor while it is emptied).
constexpr int deepest = 128;

bool number(std::string_view text, unsigned long long* out) {
    if (text.empty() || text.size() > 20) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && end == text.data() + text.size();
}

// The start time (field 22) of /proc/PID/stat; -1 when the file is missing
// (no such process), 0 when it cannot be read or understood.
int starttime(const std::string& path, unsigned long long* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ESRCH ? -1 : 0;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return n < 0 && errno == ESRCH ? -1 : 0;
    const std::string_view stat(text, std::size_t(n));
    // The command's name (field 2) may hold blanks and parentheses: the
    // fields go on after its last ')'. Field 3 follows at +2.
    std::size_t at = stat.rfind(')');
    if (at == std::string_view::npos) return 0;
    at += 2;
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at);
        if (at == std::string_view::npos) return 0;
        ++at;
    }
    const std::size_t end = stat.find_first_of(" \n", at);
    return number(stat.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), out) ? 1 : 0;
}

// Empties and removes the folder name of the folder parent, never following
// a symbolic link (a link is unlinked, not what it names) nor leaving device.
void removetree(int parent, const char* name, dev_t device, int depth) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != device) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    for (const std::string& n : names)
        if (::unlinkat(fd, n.c_str(), 0) != 0 && errno == EISDIR && depth < deepest)
            removetree(fd, n.c_str(), device, depth + 1);
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

bool self(Owner* out) {
    // /proc must be this namespace's: its "self" is this process's pid.
    char link[32];
    const ssize_t n = ::readlink("/proc/self", link, sizeof link);
    unsigned long long pid = 0;
    if (n <= 0 || !number(std::string_view(link, std::size_t(n)), &pid) || pid != unsigned(::getpid()))
        return false;
    struct stat space;
    if (::stat("/proc/self/ns/pid", &space) != 0) return false;
    Owner o;
    o.space = space.st_ino;
    o.pid = pid;
    if (starttime("/proc/self/stat", &o.started) != 1) return false;
    *out = o;
    return true;
}

bool running(const Owner& owner) {
    unsigned long long started = 0;
    const int known = starttime("/proc/" + std::to_string(owner.pid) + "/stat", &started);
    if (known < 0) return false;
    return known == 0 || started == owner.started;
}

std::string pattern(const Owner& owner) {
    return std::string(prefix) + std::to_string(owner.space) + "-" + std::to_string(owner.pid) + "-" +
           std::to_string(owner.started) + "-XXXXXX";
}

bool ownerof(std::string_view name, Owner* out) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    Owner o;
    for (unsigned long long* field : {&o.space, &o.pid, &o.started}) {
        const std::size_t dash = name.find('-');
        if (dash == std::string_view::npos || !number(name.substr(0, dash), field)) return false;
        name.remove_prefix(dash + 1);
    }
    // What mkdtemp put in place of the Xs: six letters or digits.
    if (name.size() != 6) return false;
    for (char c : name)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
    *out = o;
    return true;
}

int removeleftovers(const std::string& base, const Owner& self) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    const int fd = ::dirfd(dir);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir))
        if (std::string_view(e->d_name).starts_with(prefix)) names.emplace_back(e->d_name);
    int removed = 0;
    for (const std::string& name : names) {
        Owner owner;
        if (!ownerof(name, &owner) || owner.space != self.space || owner == self || running(owner)) continue;
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
            continue;
        removetree(fd, name.c_str(), st.st_dev, 0);
        removed += ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
    }
    ::closedir(dir);
    return removed;
}

void removefolder(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removetree(AT_FDCWD, path.c_str(), st.st_dev, 0);
}

} // namespace veltemporary

namespace {

// The folder this run made, and who it is: a path that no longer leads to it
// (removed, or renamed and another put in its place) is not used again.
struct madefolder {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;
};

madefolder& temporaryfolder() {
    static madefolder folder;
    return folder;
}

// Whether what st describes is the folder made: the same folder, still this
// user's alone.
bool isours(const struct stat& st, const madefolder& made) {
    return S_ISDIR(st.st_mode) && st.st_dev == made.device && st.st_ino == made.inode &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

bool stillours(const madefolder& made) {
    struct stat st;
    return !made.path.empty() && ::lstat(made.path.c_str(), &st) == 0 && isours(st, made);
}

// A folder whose entries no other user can rename or replace: this user's or
// the system's, and writable by nobody else unless sticky (as /tmp is).
bool safebase(const std::string& base) {
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// Only the process that made the folder removes it (a forked child that
// exits leaves it to its parent), and only while the path still leads to it.
void removetemporary() {
    const madefolder& made = temporaryfolder();
    if (::getpid() == made.owner && stillours(made)) veltemporary::removefolder(made.path);
}

} // namespace

const std::string& FSTemporaryFolder() {
    madefolder& made = temporaryfolder();
    if (stillours(made)) return made.path;
    const bool first = made.path.empty();
    made = madefolder{};
    std::vector<std::string> bases;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') bases.emplace_back(run);
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') bases.emplace_back(tmp);
    bases.emplace_back("/tmp");
    // Named after this process when /proc tells who it is; otherwise its
    // folder is named as no process, and nothing is swept.
    veltemporary::Owner self;
    const bool known = veltemporary::self(&self);
    for (const std::string& base : bases) {
        if (!safebase(base)) continue;
        std::string templ = base + "/" + (known ? veltemporary::pattern(self) : std::string("velmora-XXXXXX"));
        if (!::mkdtemp(templ.data())) continue;
        struct stat st;
        if (::chmod(templ.c_str(), 0700) != 0 || ::lstat(templ.c_str(), &st) != 0) continue;
        made = madefolder{templ, st.st_dev, st.st_ino, ::getpid()};
        // The folders that killed runs left beside it.
        if (first && known) (void)veltemporary::removeleftovers(base, self);
        break;
    }
    if (first && !made.path.empty()) {
        std::atexit(removetemporary);
        std::at_quick_exit(removetemporary);  // the player ends with quick_exit
    }
    return made.path;
}

int FSOpenTemporaryFile(const char* name, int flags) {
    const std::string& path = FSTemporaryFolder();
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Opened through the folder's own descriptor, checked to be the folder
    // made, so that nothing put in its place between the check and the open
    // is written through.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    struct stat st;
    if (::fstat(folder, &st) != 0 || !isours(st, temporaryfolder())) {
        ::close(folder);
        errno = EACCES;
        return -1;
    }
    const int fd = ::openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int saved = errno;
    ::close(folder);
    errno = saved;
    return fd;
}
