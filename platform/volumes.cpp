// Volumes of the File Manager: the real mounts of /proc/self/mountinfo, and
// eject.
#include "platform/eventhandlers.h"
#include "platform/files.h"
#include "platform/filesystem.h"
#include "platform/textutils.h"
#include "platform/userreach.h"
#include "platform/volumemarks.h"
#include "platform/wakeups.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <iterator>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The table of volumes with what must outlive a reload of it. load() rebuilds volumes from
// scratch, while refs and nextref carry on, so a mount point keeps its reference when it goes and
// comes back. The root is -1; the others count down from -2.
struct volumestate {
    bool loaded = false;
    bool testing = false;
    std::string testtable;
    std::string rootname = "Linux";
    std::vector<fsvolume> volumes;
    std::map<std::string, SInt16> refs;  // mount point -> reference, for the whole run
    SInt16 nextref = -2;
    std::size_t reads = 0;  // of the system's table
};

volumestate& state() {
    static volumestate s;
    return s;
}

// Changes of the mount table the watcher has noted, test tables set and
// locks changed (FSVolumeMarks).
std::atomic<unsigned> mountmarks = 0;
// A change of the mount table not yet delivered as volume events.
std::atomic<bool> tablechanged = false;

// Mount table fields escape space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded: \040 gives 0 * 64 + 4 * 8 +
        // 0 = 32, a space. Any other backslash is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::all_of(s.begin() + long(i) + 1, s.begin() + long(i) + 4, [](char c) { return c >= '0' && c <= '7'; })) {
            out.push_back(char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// File system types that are not shown as volumes, matched by their whole name. The root is never
// asked about: FSParseMountTable takes it before this test, so a root on overlay still counts.
bool pseudo(const std::string& type) {
    static const char* const names[] = {
        "anon_inodefs", "autofs", "bdev", "binder", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs",
        "cpuset", "debugfs", "devfs", "devpts", "devtmpfs", "dlmfs", "efivarfs", "fuse.gvfs-fuse-daemon",
        "fuse.portal", "fusectl", "hugetlbfs", "mqueue", "nfsd", "none", "nsfs", "overlay", "pipefs", "proc",
        "pstore", "ramfs", "rootfs", "rpc_pipefs", "securityfs", "selinuxfs", "smackfs", "sockfs", "spufs",
        "sysfs", "tmpfs", "tracefs", "squashfs", "fuse.lxcfs", "shm"};
    for (const char* n : names)
        if (type == n) return true;
    return false;
}

// Compares whole options between commas, so that "ro" is not found inside "rw,errors=remount-ro";
// a plain substring search would call that mount read-only.
bool hasoption(std::string_view options, std::string_view option) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == option) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// The fields of a line of the mount table, between blanks.
std::vector<std::string_view> fieldsof(std::string_view line) {
    static constexpr std::string_view blanks = " \t\r\v\f";
    std::vector<std::string_view> fields;
    std::size_t at = line.find_first_not_of(blanks);
    while (at != std::string_view::npos) {
        const std::size_t end = line.find_first_of(blanks, at);
        fields.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(blanks, end);
    }
    return fields;
}

// Reads the table, real or test, and replaces the list of volumes. Pointers given out earlier by
// fsvolumeofpath, fsvolumebyref or fsvolumebyname lead into the old list and must not be used
// after this.
void load() {
    volumestate& s = state();
    std::string text;
    if (s.testing) {
        text = s.testtable;
    } else {
        std::ifstream in("/proc/self/mountinfo");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ++s.reads;
    }
    std::vector<FSMountedVolume> found = FSParseMountTable(text);
    s.volumes.clear();
    for (const FSMountedVolume& m : found) {
        fsvolume v;
        v.mountpoint = m.mountpoint;
        v.fstype = m.fstype;
        v.source = m.source;
        v.readonly = m.readonly;
        if (m.mountpoint == "/") {
            v.vref = -1;
            v.name = s.rootname;
        } else {
            auto ref = s.refs.find(m.mountpoint);
            if (ref == s.refs.end()) ref = s.refs.emplace(m.mountpoint, s.nextref--).first;
            v.vref = ref->second;
            v.name = fsleafname(m.mountpoint);
        }
        s.volumes.push_back(v);
    }
    // Highest reference first puts the root (-1) at the front and the others in the order they
    // were first seen, which is the order volumeIndex counts in FSGetVolumeInfo.
    std::sort(s.volumes.begin(), s.volumes.end(), [](const fsvolume& a, const fsvolume& b) { return a.vref > b.vref; });
    s.loaded = true;
}

const std::vector<fsvolume>& volumes() {
    if (!state().loaded) load();
    return state().volumes;
}

// The character after the mount point must be a slash, unless the path ends there: /media/usb
// holds /media/usb/a but not /media/usb2/a. This compares text alone and follows no links.
bool under(const std::string& path, const std::string& mount) {
    if (mount == "/") return true;
    return path.size() >= mount.size() && path.compare(0, mount.size(), mount) == 0 &&
           (path.size() == mount.size() || path[mount.size()] == '/');
}

} // namespace

std::vector<FSMountedVolume> FSParseMountTable(std::string_view mountinfo) {
    std::vector<FSMountedVolume> out;
    FSMountedVolume root;
    root.mountpoint = "/";
    bool haveroot = false;
    std::size_t start = 0;
    while (start < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', start);
        if (end == std::string_view::npos) end = mountinfo.size();
        const std::vector<std::string_view> fields = fieldsof(mountinfo.substr(start, end - start));
        start = end + 1;
        // The number of fields before the lone dash varies, so type, source and super options are
        // counted from the dash. In "36 35 98:0 / /media/usb rw shared:1 - ext4 /dev/sdb1 rw"
        // field 4 is the mount point, field 5 its options, and ext4 follows the dash.
        auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        // Lines without a type and a source after the dash are skipped, which keeps dash + 1 and
        // dash + 2 within the vector; the super options may be missing.
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3) continue;
        FSMountedVolume v;
        v.mountpoint = unescape(fields[4]);
        if (v.mountpoint.empty() || v.mountpoint[0] != '/') continue;
        v.fstype = std::string(*(dash + 1));
        v.source = unescape(*(dash + 2));
        const std::string_view super = dash + 3 < fields.end() ? *(dash + 3) : std::string_view();
        v.readonly = hasoption(fields[5], "ro") || hasoption(super, "ro");
        if (v.mountpoint == "/") {
            // The root is held back and put first at the end. The last root line wins, and without
            // one the result still opens with an entry for "/".
            root = v;
            haveroot = true;
            continue;
        }
        // A later mount on the same point hides the earlier one.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const FSMountedVolume& o) { return o.mountpoint == v.mountpoint; }),
                  out.end());
        // The type is tested after the removal above, so a tmpfs mounted over /media/usb hides the
        // volume beneath and adds none itself.
        if (!pseudo(v.fstype)) out.push_back(v);
    }
    (void)haveroot;
    out.insert(out.begin(), root);
    return out;
}

std::size_t FSMountTableReads() { return state().reads; }

unsigned FSVolumeMarks() { return mountmarks.load(std::memory_order_relaxed); }

void fsmarkvolumechange() { mountmarks.fetch_add(1, std::memory_order_relaxed); }

void SetMountTableForTesting(const std::string& mountinfo) {
    volumestate& s = state();
    s.testing = !mountinfo.empty();
    s.testtable = mountinfo;
    fsmarkvolumechange();
    load();
}

void SetRootVolumeName(const std::string& utf8name) {
    state().rootname = utf8name.empty() ? "Linux" : utf8name;
    if (state().loaded) load();
}

std::vector<FSMountedVolume> FSMountedVolumes() {
    std::vector<FSMountedVolume> out;
    for (const fsvolume& v : volumes()) {
        FSMountedVolume m;
        m.vRefNum = v.vref;
        m.mountpoint = v.mountpoint;
        m.name = v.name;
        m.fstype = v.fstype;
        m.source = v.source;
        m.readonly = v.readonly;
        out.push_back(m);
    }
    return out;
}

// Compares references before and after a reload. As a mount point keeps its reference, a volume
// that went and came back between two calls is not reported. References are appended to the
// caller's lists, which are not cleared first; either list may be null.
void FSCheckVolumeChanges(std::vector<SInt16>* mounted, std::vector<SInt16>* unmounted) {
    std::vector<SInt16> before;
    for (const fsvolume& v : volumes()) before.push_back(v.vref);
    load();
    std::vector<SInt16> after;
    for (const fsvolume& v : state().volumes) after.push_back(v.vref);
    for (SInt16 r : after)
        if (std::find(before.begin(), before.end(), r) == before.end() && mounted) mounted->push_back(r);
    for (SInt16 r : before)
        if (std::find(after.begin(), after.end(), r) == after.end() && unmounted) unmounted->push_back(r);
}

void FSDeliverVolumeEvents() {
    volumestate& s = state();
    if (s.testing) return;
    // The system marks the open mount table when a mount comes or goes (poll
    // reports POLLPRI once per change); the watcher thread notes the mark and
    // wakes the loop, and only then is the table read again.
    static int watched = -1;
    static bool unreadable = false;  // no table to watch: nothing is delivered
    if (unreadable) return;
    if (watched < 0 || !velwakeups::watching(watched)) {
        // The first call, or the first in a child made by fork (whose mount
        // table may be another's), opens the table for itself.
        if (watched >= 0) ::close(watched);
        watched = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        unreadable = watched < 0;
        if (unreadable) return;
        // The callback runs on the watcher thread, so it touches only the atomics and leaves the
        // table to the thread that delivers the events.
        velwakeups::watch(watched, POLLPRI, [] {
            fsmarkvolumechange();
            tablechanged = true;
        });
        if (!s.loaded) {
            volumes();  // the table as it stands when the watch begins
            return;
        }
        tablechanged = true;  // what changed since it was first read is delivered now
    }
    // The flag is cleared before the table is read: a change that arrives during the read sets it
    // again, and the next call reads once more. Cleared afterwards, that change would be lost.
    if (!tablechanged.exchange(false)) return;
    std::vector<SInt16> mounted, unmounted;
    FSCheckVolumeChanges(&mounted, &unmounted);
    auto post = [](UInt32 kind, SInt16 volume) {
        (void)velhandlers::send(GetApplicationEventTarget(), kEventClassVolume, kind, [volume](EventRef e) {  // a volume change nobody handles is dropped
            SetEventParameter(e, kEventParamDirectObject, typeFSVolumeRefNum, sizeof volume, &volume);
        });
    };
    for (SInt16 v : unmounted) post(kEventVolumeUnmounted, v);
    for (SInt16 v : mounted) post(kEventVolumeMounted, v);
}

// The longest mount point that holds the path wins: /media/usb/a lies under both / and /media/usb,
// and belongs to the latter. The root is always in the list, so some volume is found for every
// path.
const fsvolume* fsvolumeofpath(const std::string& path) {
    const fsvolume* best = nullptr;
    for (const fsvolume& v : volumes())
        if (under(path, v.mountpoint) && (!best || v.mountpoint.size() > best->mountpoint.size())) best = &v;
    return best;
}

const fsvolume* fsvolumebyref(SInt16 vref) {
    for (const fsvolume& v : volumes())
        if (v.vref == vref) return &v;
    return nullptr;
}

// Both names are folded to upper case in Mac Roman, so case does not count but accents do. Volumes
// whose name FSNameFromDisk refuses are passed over. Of two with the same name, the one with the
// higher reference is found.
const fsvolume* fsvolumebyname(std::string_view macname) {
    std::string wanted(macname);
    UppercaseText(wanted.data(), SInt16(std::min<std::size_t>(wanted.size(), 32767)));
    for (const fsvolume& v : volumes()) {
        std::string mac;
        if (!FSNameFromDisk(v.name, &mac)) continue;
        UppercaseText(mac.data(), SInt16(std::min<std::size_t>(mac.size(), 32767)));
        if (mac == wanted) return &v;
    }
    return nullptr;
}

// A reference other than 0 decides alone; volumeIndex, from 1, counts only when volume is 0, and
// nsvErr past the last one can end a caller's walk over the volumes. Each output may be null and
// is then left out.
OSErr FSGetVolumeInfo(SInt16 volume, ItemCount volumeIndex, SInt16* actualVolume, UInt32 whichInfo,
                      FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory) {
    const fsvolume* v = nullptr;
    if (volume != 0) {
        v = fsvolumebyref(volume);
    } else if (volumeIndex >= 1 && volumeIndex <= volumes().size()) {
        v = &volumes()[std::size_t(volumeIndex - 1)];
    }
    if (!v) return nsvErr;
    if (actualVolume) *actualVolume = v->vref;
    if (info) {
        FSVolumeInfo i{};
        struct statvfs sv;
        // When statvfs fails the sizes stay 0 and the lock flag rests on the mount table alone.
        const bool known = ::statvfs(v->mountpoint.c_str(), &sv) == 0;
        if (whichInfo & kFSVolInfoFlags) {
            const bool ro = v->readonly || (known && (sv.f_flag & ST_RDONLY));
            if (ro) i.flags |= kFSVolFlagSoftwareLockedMask;
        }
        if ((whichInfo & kFSVolInfoSizes) && known) {
            i.totalBytes = UInt64(sv.f_blocks) * sv.f_frsize;
            // f_bavail leaves out blocks reserved for root, so this is what an ordinary user can
            // still fill. With 1000 blocks of 4096 bytes it gives 4096000.
            i.freeBytes = UInt64(sv.f_bavail) * sv.f_frsize;
        }
        *info = i;
    }
    if (volumeName) {
        std::u16string u;
        if (!fsutf8toutf16(v->name, &u, true)) u.clear();
        // The structure has room for 255 UTF-16 units and carries its length, so a longer name is
        // cut and no terminator is written.
        volumeName->length = UInt16(std::min<std::size_t>(u.size(), 255));
        std::memcpy(volumeName->unicode, u.data(), volumeName->length * sizeof(UniChar));
    }
    if (rootDirectory)
        if (OSErr err = fsmakeref(v->mountpoint, rootDirectory, nullptr)) return err;
    return noErr;
}

namespace {

// Runs the system's program of the first argument's name with the
// arguments, without a shell, its output and errors nowhere; its exit
// status, or -1 (none when the program is not installed).
int run(std::vector<std::string> args) {
    const std::string program = systemprogram(args.front());
    if (program.empty()) return -1;
    // The pointers lead into the strings of args, which therefore must not change or go before
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    systemenvironment environment;
    pid_t pid = -1;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.get());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A program ended by a signal has no exit status and counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process whose open files, working folder or root lie on the mount.
SInt32 holderof(const std::string& mount) {
    // Walks the numbered folders of /proc and stops at the first process with a link onto the
    // mount, so others may hold it too. 0 means that none was found: the player itself is skipped,
    // and a link that cannot be read counts as not on the mount.
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    SInt32 found = 0;
    const pid_t self = ::getpid();
    while (dirent* e = ::readdir(proc)) {
        char* end;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end || pid <= 0 || pid == self) continue;
        const std::string base = "/proc/" + std::string(e->d_name);
        auto on = [&](const std::string& link) {
            char target[4096];
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0) return false;
            return under(std::string(target, std::size_t(n)), mount);
        };
        bool uses = on(base + "/cwd") || on(base + "/root");
        if (!uses)
            if (DIR* fds = ::opendir((base + "/fd").c_str())) {
                while (dirent* fd = ::readdir(fds))
                    if (fd->d_name[0] != '.' && on(base + "/fd/" + fd->d_name)) {
                        uses = true;
                        break;
                    }
                ::closedir(fds);
            }
        if (uses) {
            found = SInt32(pid);
            break;
        }
    }
    ::closedir(proc);
    return found;
}

} // namespace

// Unmounts a volume and waits for the tools to finish. Once they fail, for whatever reason, the
// answer is fBsyErr, with the holding process in holder or 0 when none was found. The root is
// refused outright.
OSErr FSEjectVolume(SInt16 vRefNum, SInt32* holder) {
    if (holder) *holder = 0;
    const fsvolume* v = fsvolumebyref(vRefNum);
    if (!v) return nsvErr;
    if (v->mountpoint == "/") return fBsyErr;
    const std::string mount = v->mountpoint, source = v->source;
    int status = -1;
    // udisksctl takes a block device, so a network share such as host:/share goes straight to
    // umount. Power-off follows only a successful unmount, and its own result does not change the
    // outcome.
    if (source.rfind("/dev/", 0) == 0) {
        status = run({"udisksctl", "unmount", "--no-user-interaction", "-b", source});
        if (status == 0) run({"udisksctl", "power-off", "--no-user-interaction", "-b", source});
    }
    // The status is still -1 when the source is outside /dev/ or udisksctl is not installed, so
    // umount is tried then as well as after a refusal.
    if (status != 0) status = run({"umount", mount});
    if (status == 0) {
        // The volume goes from the table, and its unmount is delivered, as
        // any other program's unmount is (FSDeliverVolumeEvents).
        fsmarkvolumechange();
        tablechanged = true;
        return noErr;
    }
    const SInt32 pid = holderof(mount);
    if (holder) *holder = pid;
    return fBsyErr;
}

