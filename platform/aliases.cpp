/*
 * Reads and writes version-2 alias records and follows symbolic links and alias files to the item
 * they stand for. The resolver takes the record from the resource fork in a file's sidecar, parses
 * it into a target, turns that target into a path found on disk, and repeats while the result is
 * itself a link or alias. The writer lays out the fields and tagged items the parser reads, so the
 * two must change together. Numbers in a record are big-endian.
 */
#include "platform/aliases.h"

#include "platform/filesystem.h"
#include "platform/resourcefork.h"
#include "platform/textutils.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

UInt16 get16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
void put16(std::vector<UInt8>& out, std::size_t at, UInt16 v) {
    out[at] = UInt8(v >> 8);
    out[at + 1] = UInt8(v);
}
void put32(std::vector<UInt8>& out, std::size_t at, UInt32 v) {
    for (int k = 0; k < 4; ++k) out[at + std::size_t(k)] = UInt8(v >> (24 - 8 * k));
}

constexpr std::size_t fixedpart = 150;  // the version-2 record before its tagged data

// The length byte is cut to the field's room, so a bad one cannot read into the next field: with
// room 28, a length of 200 yields 27 characters.
std::string pascal(const UInt8* p, std::size_t room) {
    const std::size_t n = std::min<std::size_t>(p[0], room - 1);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The rest of an HFS path (after the volume) under a folder, each name looked
// up exactly, then without regard to case.
bool under(const std::string& folder, const std::string& rest, std::string* path) {
    std::string current = folder;
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = rest.find(':', i);
        if (j == std::string::npos) j = rest.size();
        const std::string part = rest.substr(i, j - i);
        i = j + 1;
        // Empty parts are skipped: "Docs::a.txt" looks up Docs, then a.txt, and an empty rest
        // yields the folder itself.
        if (part.empty()) continue;
        std::string disk, actual;
        if (!FSNameToDisk(part, &disk) || FSLookupName(current, disk, &actual)) return false;
        current = fsjoin(current, actual);
    }
    *path = current;
    return true;
}

} // namespace

OSErr FSReadAliasRecord(const UInt8* bytes, std::size_t size, FSAliasTarget* out) {
    *out = FSAliasTarget{};
    if (!bytes || size < fixedpart) return mapReadErr;
    // The size the record states bounds the parsing from here on; bytes after it are ignored.
    const std::size_t recorded = get16(bytes + 4);
    if (recorded < fixedpart || recorded > size) return mapReadErr;
    if (get16(bytes + 6) != 2) return mapReadErr;
    FSAliasTarget t;
    t.volumename = pascal(bytes + 10, 28);
    t.filename = pascal(bytes + 50, 64);
    std::size_t at = fixedpart;
    // Each item is a tag, a length and data padded to even, so a length of 5 advances 4 + 5 + 1 =
    // 10 bytes. A record that ends without the -1 tag is accepted too.
    while (at + 4 <= recorded) {
        const SInt16 tag = SInt16(get16(bytes + at));
        const std::size_t length = get16(bytes + at + 2);
        if (tag == -1) break;
        at += 4;
        if (at + length > recorded) return mapReadErr;
        const std::string data(reinterpret_cast<const char*>(bytes + at), length);
        if (tag == 2) t.hfspath = data;
        if (tag == 18) t.posixpath = data;
        at += length + (length & 1);
    }
    // Without tag 2 only the volume and file name are known, so the path built here can only find
    // an item at the volume's top level.
    if (t.hfspath.empty() && !t.volumename.empty()) t.hfspath = t.volumename + ":" + t.filename;
    *out = std::move(t);
    return noErr;
}

std::vector<UInt8> FSWriteMinimalAlias(const std::string& hfspath, const std::string& posixpath) {
    std::vector<UInt8> out(fixedpart, 0);
    put16(out, 6, 2);
    const std::size_t colon = hfspath.find(':');
    // 27 and, below, 63 characters are what the fields hold after their length byte; tag 2 carries
    // the longer path.
    const std::string volume = hfspath.substr(0, std::min<std::size_t>(colon, 27));
    out[10] = UInt8(volume.size());
    std::memcpy(out.data() + 11, volume.data(), volume.size());
    const std::size_t last = hfspath.rfind(':');
    std::string leaf = last == std::string::npos ? hfspath : hfspath.substr(last + 1);
    leaf.resize(std::min<std::size_t>(leaf.size(), 63));
    out[50] = UInt8(leaf.size());
    std::memcpy(out.data() + 51, leaf.data(), leaf.size());
    put32(out, 114, 0xFFFFFFFF);  // no file number
    auto tagged = [&](SInt16 tag, const std::string& data) {
        const std::size_t n = std::min<std::size_t>(data.size(), 0x7FFF);
        const std::size_t at = out.size();
        out.resize(at + 4 + n + (n & 1), 0);
        put16(out, at, UInt16(tag));
        put16(out, at + 2, UInt16(n));
        std::memcpy(out.data() + at + 4, data.data(), n);
    };
    tagged(2, hfspath);
    // The record's size must fit 16 bits, so a POSIX path that would overflow it is left out; the
    // sum counts the item's header, a pad byte and the end mark.
    if (!posixpath.empty() && out.size() + 4 + posixpath.size() + 1 + 4 <= 0xFFFF) tagged(18, posixpath);
    const std::size_t end = out.size();
    out.resize(end + 4, 0);
    put16(out, end, 0xFFFF);
    // Stored last, since the size includes the end mark.
    put16(out, 4, UInt16(std::min<std::size_t>(out.size(), 0xFFFF)));
    return out;
}

OSErr FSAliasTargetPath(const FSAliasTarget& target, std::string* path) {
    if (!target.posixpath.empty() && target.posixpath[0] == '/' && exists(target.posixpath)) {
        *path = target.posixpath;
        return noErr;
    }
    const std::size_t colon = target.hfspath.find(':');
    if (colon == std::string::npos || colon == 0) return fnfErr;
    const std::string rest = target.hfspath.substr(colon + 1);
    if (const fsvolume* v = fsvolumebyname(target.hfspath.substr(0, colon)))
        if (under(v->mountpoint, rest, path)) return noErr;
    // The named volume may be absent or lack the item, so the same path is tried on each mounted
    // volume and the first match wins.
    for (const FSMountedVolume& m : FSMountedVolumes())
        if (under(m.mountpoint, rest, path)) return noErr;
    return fnfErr;
}

OSErr FSResolveAliasPath(const std::string& item, std::string* path, bool* isalias) {
    *isalias = false;
    std::string current = item;
    // The limit ends a circle of aliases; the path reached by then is returned with noErr.
    for (int hops = 0; hops < 16; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) return fnfErr;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            if (!::realpath(current.c_str(), target)) return fnfErr;
            *isalias = true;
            current = target;
            continue;
        }
        if (!S_ISREG(st.st_mode)) break;
        FSSidecar sidecar;
        bool present = false;
        // A file missing any of these is an ordinary file and is itself the answer, not an error.
        if (fsreadsidecar(current, &sidecar, &present) || !present || !sidecar.hasfinderinfo ||
            !(get16(sidecar.finderinfo + 8) & kIsAlias) || !sidecar.hasresourcefork)
            break;
        ResourceForkContents fork;
        if (ParseResourceFork(sidecar.resourcefork, fork)) return mapReadErr;
        const ResourceItem* record = nullptr;
        for (const ResourceItem& r : fork.items)
            if (r.type == FOUR_CHAR_CODE("alis") && r.id == 0) record = &r;
        if (!record) break;
        FSAliasTarget target;
        if (OSErr err = FSReadAliasRecord(record->data.data(), record->data.size(), &target)) return err;
        std::string next;
        if (OSErr err = FSAliasTargetPath(target, &next)) return err;
        *isalias = true;
        current = next;
    }
    *path = current;
    return noErr;
}
