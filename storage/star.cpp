// The project file container.
//
// How a project file survives a crash
// -----------------------------------
// The file on disk always holds one consistent state: the header and id
// table written by the last completed flushstar (the "committed" state),
// with every block they refer to. Between two flushes the container changes
// only its copy of the header and id table in memory, and writes record
// blocks only where the committed state has nothing:
//
// - A block is placed only in space that was free when the state was last
//   committed (the committed free list), or beyond the committed file
//   length. Space freed since then (a deleted record, the old place of a
//   record saved with a new length, a moved block) joins the free list at
//   once, but is not reused until the next commit: the committed id table
//   may still point at it. A free entry is used from its front or its back
//   only as far as that part is reusable, so the free list never splits.
// - A record saved with the same length is rewritten in place only when its
//   block was itself written since the last commit; otherwise it moves.
// - When the free list is full, the records between the two closest free
//   blocks move down into the first of them if that space is reusable and
//   the move does not overlap itself, else to the end of the file.
// - The file is never shortened between commits.
//
// flushstar commits atomically with a redo log: it syncs the blocks, then
// appends to the file a log holding the new header and every changed page of
// the id table, closed by a trailer {checksum, length, mark}, and syncs it;
// only then does it write the pages and the header in place, sync, and cut
// the file back to its length, which removes the log. openstar looks for a
// complete log at the end of the file: if there is one, the commit was
// interrupted after the log was safe, and the log is applied (in memory only
// when the file is read-only). A file longer than its header says holds
// only what an interrupted session wrote after its last commit: a writer's
// open cuts the extra bytes off (a reader ignores them), so the file on disk
// is of the documented form again as soon as it is open.
//
// compactstar writes the compacted project to a new file beside the old one,
// syncs it and renames it over the old one, so that a crash leaves either.
//
// A process killed at any moment thus leaves a file that opens with the
// state of one commit: every record has its old or its new content, and no
// slot leads to bytes of another record.
#include "storage/star.h"

#include "files/filelayer.h"
#include "files/projectfile.h"
#include "foundation/errors.h"
#include "platform/memory.h"
#include "storage/byteorder.h"
#include "storage/starscan.h"
#include "storage/swap.h"
#include "storage/volumefacts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <numeric>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using byteswap::be32;
using byteswap::putbe32;

namespace {

constexpr UInt32 headersize = 1024;
constexpr UInt32 pageslots = 128;
constexpr UInt32 pagebytes = pageslots * 4;
constexpr UInt32 maxfree = 64;
constexpr UInt32 newfilelength = headersize + pagebytes;
constexpr UInt32 logmark = 0x564D524C;   // the log's first word
constexpr UInt32 trailmark = 0x564D5245; // the trailer's last word
constexpr UInt32 loghead = 8 + headersize;
constexpr UInt32 logtrailer = 16;
constexpr UInt32 logpage = 4 + pagebytes;

// --- system calls ------------------------------------------------------------

OSErr oserr(int e) {
    switch (e) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case EEXIST: return dupFNErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return vLckdErr;
    case EBADF: return wrPermErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENAMETOOLONG: return bdNamErr;
    case ENOTDIR: return dirNFErr;
    case EBUSY: return fBsyErr;
    default: return ioErr;
    }
}

// The stage of a commit the writes belong to (0: writes outside a commit).
int writingstage = 0;

// Tells the write hook of a sync or truncation to come.
void beforechange() {
    if (starwritehook) starwritehook(writingstage, 0);
}

// A fork call's answer as the system's code.
OSErr forkerr(SInt16 answer) { return answer ? OSErr(lastsyserr ? lastsyserr : ioErr) : OSErr(noErr); }

// A structural change failed half-way, or the file is not what the store
// left: the memory copy of the header or the table may no longer match the
// blocks. Nothing more is written; the file keeps its last commit.
OSErr breaks(starfile* sf, OSErr err) {
    if (err && !sf->broken) sf->broken = err;
    return err;
}

OSErr filesize(starfile* sf, off_t* size);

// The file is at least as long as the store last left it. Another program
// that cut it short took bytes the header or the blocks written since count
// on: the project is damaged, and anything written now past the cut (a
// block at the old end or in free space there, the commit's log) would make
// the file long again over a stretch of zeros, where the check of its
// length could no longer see the damage. Nothing more is written; every
// write asks, since the cut may lie anywhere.
OSErr stillwhole(starfile* sf) {
    off_t size = 0;
    if (OSErr err = filesize(sf, &size)) return err;
    if (std::uint64_t(size) < sf->leftlength) return breaks(sf, damaged(errfilelength));
    return noErr;
}

// The file the store holds open is still the one at the project's path.
// Another program that replaced it there (a save that writes a new file and
// renames it over the old one) left the player holding a file no one will
// open again: no commit goes to it, and no compaction's copy over the new
// one (fnfErr, the file is gone). What was learned of the project's volume
// is asked again, so that its changes are given up from now on (the record
// cache asks before it writes changes, storage/vir.h dropunwritable; a
// commit asks here, once, rather than every write).
OSErr stillatpath(starfile* sf) {
    if (fsforkatpath(sf)) return noErr;
    forgetvolumefacts(sf);
    return fnfErr;
}

// Every byte of a project file is read and written through the fork calls
// of files/projectfile.h, at a position counted from the start of the file.
// The store reads only bytes it knows the file holds: a read that meets the
// file's end finds it cut short (see stillwhole).
OSErr readat(starfile* sf, off_t at, void* buffer, std::size_t n) {
    sf->position = at;
    const OSErr err = forkerr(fsreadstar(sf, buffer, n));
    return err == eofErr ? breaks(sf, damaged(errfilelength)) : err;
}

OSErr writeat(starfile* sf, off_t at, const void* buffer, std::size_t n) {
    const auto* p = static_cast<const UInt8*>(buffer);
    if (OSErr err = stillwhole(sf)) return err;
    sf->position = at;
    OSErr err = noErr;
    while (n > 0 && !err) {
        // The hook may let a write go in chunks (a test ends the process
        // between two of them).
        const std::size_t chunk = starwritehook ? std::clamp<std::size_t>(starwritehook(writingstage, n), 1, n) : n;
        err = forkerr(fswritestar(sf, p, chunk));
        p += chunk;
        n -= chunk;
    }
    // The file reaches at least as far as the bytes written.
    sf->leftlength = std::max(sf->leftlength, std::uint64_t(sf->position));
    return err;
}

OSErr syncfile(starfile* sf) {
    beforechange();
    return forkerr(fsflushstar(sf));
}

OSErr cutfile(starfile* sf, off_t length) {
    if (OSErr err = stillwhole(sf)) return err;
    beforechange();
    if (OSErr err = forkerr(fssetendofile(sf, length))) return err;
    sf->leftlength = std::uint64_t(length);
    return noErr;
}

OSErr filesize(starfile* sf, off_t* size) {
    SInt64 length = 0;
    if (OSErr err = forkerr(fsgetendofile(sf, &length))) return err;
    *size = off_t(length);
    return noErr;
}

// An exclusive lock on the whole file, held by this open file description:
// a second writer (in this process or another) cannot take it.
bool lockfile(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

OSErr pathof(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, std::string* path) {
    return fsitempath(vrefnum, dirid, name, path);
}

// --- header --------------------------------------------------------------

void headertobig(const starhead& head, UInt8* out) {
    std::memcpy(out, &head, headersize);
    endianswapstarhead(out);
}

starhead headerfrombig(const UInt8* in) {
    UInt8 copy[headersize];
    std::memcpy(copy, in, headersize);
    endianswapstarhead(copy);
    return loadrec<starhead>(copy);
}

UInt32 tableend(const starhead& head) { return headersize + 4 * head.idcapacity; }

// Every field of a header checked against itself and against the bytes the
// file holds beyond its base offset (available).
bool soundheader(const starhead& h, std::uint64_t available) {
    if (h.idcapacity == 0 || h.idcapacity > (UINT32_MAX - headersize) / 4) return false;
    std::uint64_t table = tableend(h);
    if (h.filelength < table || h.filelength > available) return false;
    if (h.nextid > h.idcapacity || h.recycledcount > h.nextid) return false;
    if (h.recycledcount > 0 && h.recycledhead >= h.nextid) return false;
    if (h.freecount > maxfree) return false;
    // The table grows a page at a time, and only when next id reaches its
    // end; every live record has a block of at least 64 bytes after it.
    if (h.idcapacity % pageslots != 0 || std::uint64_t(h.idcapacity) > std::uint64_t(h.nextid) + pageslots)
        return false;
    if (std::uint64_t(h.nextid - h.recycledcount) * 64 > h.filelength - table) return false;
    std::uint64_t sum = 0, previousend = table;
    for (UInt32 i = 0; i < h.freecount; ++i) {
        const auto& e = h.freelist[i];
        if (e.size == 0 || e.offset < previousend || std::uint64_t(e.offset) + e.size > h.filelength) return false;
        previousend = std::uint64_t(e.offset) + e.size;
        sum += e.size;
    }
    return sum == h.freebytes;
}

UInt32 blocksize(UInt32 length) { return (length + 75) & ~UInt32(63); }

// --- free list -----------------------------------------------------------

starrange entry(const starfile* sf, UInt32 i) { return {sf->head.freelist[i].offset, sf->head.freelist[i].size}; }

void setentry(starfile* sf, UInt32 i, starrange r) {
    sf->head.freelist[i].offset = r.offset;
    sf->head.freelist[i].size = r.size;
}

void removeentry(starfile* sf, UInt32 i) {
    auto& h = sf->head;
    std::memmove(&h.freelist[i], &h.freelist[i + 1], (h.freecount - i - 1) * sizeof h.freelist[0]);
    --h.freecount;
    h.freelist[h.freecount] = {0, 0};
}

// Adds a free range and merges it with the entries it reaches.
void freerange(starfile* sf, starrange r) {
    auto& h = sf->head;
    UInt32 at = 0;
    while (at < h.freecount && h.freelist[at].offset <= r.offset) ++at;
    std::memmove(&h.freelist[at + 1], &h.freelist[at], (h.freecount - at) * sizeof h.freelist[0]);
    setentry(sf, at, r);
    ++h.freecount;
    h.freebytes += r.size;
    bool overlapped = false;
    for (UInt32 i = 0; i + 1 < h.freecount;) {
        starrange a = entry(sf, i), b = entry(sf, i + 1);
        if (a.end() < b.offset) {
            ++i;
            continue;
        }
        overlapped |= a.end() > b.offset;
        setentry(sf, i, {a.offset, std::max(a.end(), b.end()) - a.offset});
        removeentry(sf, i + 1);
    }
    if (overlapped) {
        // Only a damaged list overlaps: count its bytes again.
        h.freebytes = 0;
        for (UInt32 i = 0; i < h.freecount; ++i) h.freebytes += h.freelist[i].size;
    }
}

// The committed free range holding position x, or null.
const starrange* committedat(const starfile* sf, UInt32 x) {
    for (const auto& c : sf->committedfree)
        if (c.offset <= x && x < c.end()) return &c;
    return nullptr;
}

// The end of all that damaged headers claim (0 when none claims anything).
std::uint64_t claimedend(const starfile* sf) {
    std::uint64_t end = 0;
    for (const starclaim& c : sf->claims) end = std::max(end, c.end);
    return end;
}

// True when the header of a damaged block lies at position.
bool claimedat(const starfile* sf, UInt32 position) {
    return std::any_of(sf->claims.begin(), sf->claims.end(), [&](const starclaim& c) { return c.offset == position; });
}

// The stretches of r that no damaged header claims, appended to out in order.
void unclaimed(const starfile* sf, starrange r, std::vector<starrange>& out) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> claimed;
    for (const starclaim& c : sf->claims)
        if (c.offset < r.end() && c.end > r.offset)
            claimed.emplace_back(std::max<std::uint64_t>(c.offset, r.offset), std::min<std::uint64_t>(c.end, r.end()));
    std::sort(claimed.begin(), claimed.end());
    std::uint64_t x = r.offset;
    for (const auto& [from, to] : claimed) {
        if (from > x) out.push_back({UInt32(x), UInt32(from - x)});
        x = std::max(x, to);
    }
    if (x < r.end()) out.push_back({UInt32(x), UInt32(r.end() - x)});
}

// True when nothing of the committed state lies in [offset, offset + size).
bool reusable(const starfile* sf, UInt32 offset, UInt32 size) {
    UInt32 x = offset, end = offset + size;
    while (x < end) {
        if (x >= sf->committedlength) return true;
        const starrange* c = committedat(sf, x);
        if (!c) return false;
        x = c->end();
    }
    return true;
}

// Bytes at the front of e that may be written now.
UInt32 reusablefront(const starfile* sf, starrange e) {
    UInt32 x = e.offset;
    while (x < e.end()) {
        if (x >= sf->committedlength) return e.size;
        const starrange* c = committedat(sf, x);
        if (!c) break;
        x = std::min(c->end(), e.end());
    }
    return x - e.offset;
}

// Bytes at the back of e that may be written now.
UInt32 reusableback(const starfile* sf, starrange e) {
    UInt32 x = e.end();
    while (x > e.offset) {
        if (x > sf->committedlength) {
            x = std::max(sf->committedlength, e.offset);
            continue;
        }
        const starrange* c = committedat(sf, x - 1);
        if (!c) break;
        x = std::max(c->offset, e.offset);
    }
    return e.end() - x;
}

// Places size bytes at the end of the file, past all that a damaged header
// claims there (the bytes between belong to no block and are never free).
OSErr placeatend(starfile* sf, UInt32 size, UInt32* position) {
    auto& h = sf->head;
    if (std::uint64_t(h.filelength) + size > UINT32_MAX) return dskFulErr;
    const std::uint64_t from = std::max<std::uint64_t>(h.filelength, claimedend(sf));
    // A claim beyond what positions reach keeps the file from growing.
    if (from + size > UINT32_MAX) return damaged(errrecord);
    *position = UInt32(from);
    h.filelength = UInt32(from + size);
    return noErr;
}

// Places a block of size bytes: the best-fitting reusable front or back of a
// free entry (smallest first, then lowest), else the end of the file.
OSErr placeblock(starfile* sf, UInt32 size, UInt32* position) {
    auto& h = sf->head;
    struct choice {
        UInt32 size, offset, index;
        bool front;
    };
    bool found = false;
    choice best{};
    auto consider = [&](choice c) {
        if (!found || c.size < best.size || (c.size == best.size && c.offset < best.offset)) best = c;
        found = true;
    };
    for (UInt32 i = 0; i < h.freecount; ++i) {
        starrange e = entry(sf, i);
        if (e.size < size) continue;
        UInt32 front = reusablefront(sf, e);
        if (front >= size) consider({front, e.offset, i, true});
        if (front < e.size) {
            UInt32 back = reusableback(sf, e);
            if (back >= size) consider({back, e.end() - back, i, false});
        }
    }
    if (!found) return placeatend(sf, size, position);
    starrange e = entry(sf, best.index);
    if (best.front) {
        *position = e.offset;
        e.offset += size;
    } else {
        *position = e.end() - size;
    }
    e.size -= size;
    if (e.size == 0)
        removeentry(sf, best.index);
    else
        setentry(sf, best.index, e);
    h.freebytes -= size;
    return noErr;
}

off_t at(const starfile* sf, UInt32 relative) { return off_t(sf->head.baseoffset) + off_t(relative); }

// --- blocks --------------------------------------------------------------

// The twelve bytes of a block header at position, checked against the file:
// the block has the size its length gives and lies inside the file after
// the id table; 100 when it does not, or when it does not carry id (id >= 0).
OSErr parseblock(const starhead& h, UInt32 position, const UInt8* raw, SInt32 id, stardir* dir) {
    dir->id = be32(raw);
    dir->length = be32(raw + 4);
    dir->size = be32(raw + 8);
    if (id >= 0 && dir->id != UInt32(id)) return damaged(errbadid);
    if (std::uint64_t(dir->length) + 12 > dir->size || dir->size != blocksize(dir->length) ||
        std::uint64_t(position) + dir->size > h.filelength)
        return damaged(errbadid);
    return noErr;
}

bool headerinside(const starhead& h, UInt32 position) {
    return position >= tableend(h) && std::uint64_t(position) + 12 <= h.filelength;
}

// The block header at position, read and checked as parseblock says; the
// block of a damaged header found at open gives 100 too (a walk of the file
// stops there).
OSErr blockat(starfile* sf, UInt32 position, SInt32 id, stardir* dir) {
    if (!headerinside(sf->head, position) || claimedat(sf, position)) return damaged(errbadid);
    UInt8 raw[12];
    if (OSErr err = readat(sf, at(sf, position), raw, 12)) return err;
    return parseblock(sf->head, position, raw, id, dir);
}

// A record whose block carries its id but whose header was found damaged at
// open: it cannot be read or written (105), though its number is right.
bool heldamaged(const starfile* sf, UInt32 position) {
    return headerinside(sf->head, position) && claimedat(sf, position);
}

// The block of a live id.
OSErr blockof(starfile* sf, SInt32 id, UInt32* position, stardir* dir) {
    if (OSErr err = idtoffset(sf, id, position)) return err;
    if (heldamaged(sf, *position)) return damaged(errrecord);
    return blockat(sf, *position, id, dir);
}

// A block found while walking the file: its header must lead back to it.
OSErr liveblockat(starfile* sf, UInt32 position, stardir* dir) {
    if (blockat(sf, position, -1, dir)) return damaged(errrecord);
    if (dir->id >= sf->head.nextid || sf->idtable[dir->id] != position) return damaged(errrecord);
    return noErr;
}

// The live blocks that fill [from, to) one after another, in order; false
// when anything else lies there (a damaged block, bytes no record owns, a
// block reaching past to) or a header cannot be read.
bool movableblocks(starfile* sf, UInt32 from, UInt32 to, std::vector<stardir>* blocks) {
    blocks->clear();
    while (from < to) {
        stardir dir;
        if (liveblockat(sf, from, &dir) || dir.size > to - from) return false;
        blocks->push_back(dir);
        from += dir.size;
    }
    return true;
}

// Writes a whole block: header, data and zero padding.
OSErr writeblock(starfile* sf, UInt32 position, UInt32 id, const UInt8* data, UInt32 length, UInt32 size) {
    std::vector<UInt8> block(size, 0);
    putbe32(block.data(), id);
    putbe32(block.data() + 4, length);
    putbe32(block.data() + 8, size);
    if (length) std::memcpy(block.data() + 12, data, length);
    sf->blockswritten = true;
    return writeat(sf, at(sf, position), block.data(), size);
}

void remembersize(starfile* sf, SInt32 id, UInt32 size) {
    if (std::size_t(id) >= sf->blocksizes.size()) sf->blocksizes.resize(sf->idtable.size(), 0);
    if (std::size_t(id) < sf->blocksizes.size()) sf->blocksizes[std::size_t(id)] = size;
}

OSErr writable(const starfile* sf) {
    if (sf->fd < 0) return fnOpnErr;
    if (sf->readonly) return wrPermErr;
    return sf->broken;
}

// Whether the state in memory may become the file's: not while a record's
// block lies part written (the error of the write that left it so).
OSErr committable(const starfile* sf) {
    if (OSErr err = writable(sf)) return err;
    return sf->torn.empty() ? OSErr(noErr) : sf->torn.front().second;
}

// A record whose block is written whole again, or deleted, is no longer torn.
void mended(starfile* sf, SInt32 id) {
    std::erase_if(sf->torn, [id](const auto& t) { return t.first == id; });
}

// The space placeblock gave a block that could not be written is given
// back (nothing of the last commit lies in it), so that free space and live
// blocks still tile the file: the file's length drops again when the block
// went at its end, and the space is free again otherwise. err is the
// write's error; a free list with no room left for the space ends the
// writes instead.
OSErr unplace(starfile* sf, UInt32 position, UInt32 size, OSErr err) {
    auto& h = sf->head;
    if (position + size == h.filelength && position >= sf->committedlength) {
        h.filelength = position;
        return err;
    }
    if (h.freecount >= maxfree) return breaks(sf, err);
    freerange(sf, {position, size});
    return err;
}

// Moves the block at from (already checked) to to and points its id there.
OSErr moveblock(starfile* sf, UInt32 from, UInt32 to, const stardir& dir) {
    if (OSErr err = filemove(sf, from, to, dir.size)) return err;
    sf->blockswritten = true;
    return newoffset(sf, SInt32(dir.id), to);
}

// --- the redo log --------------------------------------------------------

std::uint64_t checksum(const UInt8* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// A complete redo log found at the end of the file.
struct redolog {
    starhead head;
    std::vector<std::pair<UInt32, std::vector<UInt8>>> pages;  // page index, big-endian bytes
};

// Looks for a complete, consistent log at the end of the file.
bool findlog(starfile* sf, off_t size, redolog* log) {
    if (size < off_t(headersize + loghead + logtrailer)) return false;
    UInt8 trailer[logtrailer];
    if (readat(sf, size - logtrailer, trailer, logtrailer)) return false;
    if (be32(trailer + 12) != trailmark) return false;
    UInt32 length = be32(trailer + 8);
    if (length < loghead + logtrailer || off_t(length) > size - off_t(headersize)) return false;
    if ((length - loghead - logtrailer) % logpage != 0) return false;
    off_t start = size - off_t(length);
    // A log is written whole: one with bytes never written is none.
    if (const off_t hole = ::lseek(sf->fd, start, SEEK_HOLE); hole >= 0 && hole < size) return false;
    std::vector<UInt8> bytes(length);
    if (readat(sf, start, bytes.data(), length)) return false;
    std::uint64_t sum = (std::uint64_t(be32(trailer)) << 32) | be32(trailer + 4);
    if (be32(bytes.data()) != logmark || checksum(bytes.data(), length - logtrailer) != sum) return false;
    UInt32 count = be32(bytes.data() + 4);
    if (count != (length - loghead - logtrailer) / logpage) return false;
    log->head = headerfrombig(bytes.data() + 8);
    // The log lies right at the length its header gives.
    const starhead& h = log->head;
    if (off_t(h.baseoffset) + off_t(h.filelength) != start) return false;
    if (!soundheader(h, h.filelength)) return false;
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* p = bytes.data() + loghead + i * logpage;
        UInt32 page = be32(p);
        if (page >= h.idcapacity / pageslots) return false;
        log->pages.emplace_back(page, std::vector<UInt8>(p + 4, p + logpage));
    }
    return true;
}

// The header a file holds, after any complete log is taken into account.
OSErr committedheader(starfile* sf, starhead* head, redolog* log, bool* haslog) {
    UInt8 raw[headersize];
    off_t size = 0;
    if (OSErr err = filesize(sf, &size)) return err;
    *haslog = findlog(sf, size, log);
    if (*haslog) {
        *head = log->head;
        return noErr;
    }
    if (OSErr err = readat(sf, 0, raw, headersize)) return err;
    *head = headerfrombig(raw);
    return noErr;
}

// The state just committed (or opened) becomes the one blocks keep clear
// of. What damaged headers claim is never reused: neither the free space
// inside it nor the bytes it claims past the file's end.
void commitmemory(starfile* sf) {
    std::vector<starrange> ranges;
    for (UInt32 i = 0; i < sf->head.freecount; ++i) unclaimed(sf, entry(sf, i), ranges);
    sf->committedfree = ranges;
    sf->committedlength =
        UInt32(std::min<std::uint64_t>(std::max<std::uint64_t>(sf->head.filelength, claimedend(sf)), UINT32_MAX));
    std::fill(sf->pagedirty.begin(), sf->pagedirty.end(), UInt8(0));
    sf->blockswritten = false;
}

// The pages of the table, big-endian, for the whole table or one page.
std::vector<UInt8> pagebytesof(const starfile* sf, UInt32 page) {
    std::vector<UInt8> out(pagebytes);
    for (UInt32 i = 0; i < pageslots; ++i) putbe32(out.data() + 4 * i, sf->idtable[page * pageslots + i]);
    return out;
}

// True when the file has a hole (bytes never written) inside the id table:
// the container writes every byte of its table, so such a table is no table.
bool tablehashole(const starfile* sf) {
    const off_t start = at(sf, headersize), end = at(sf, tableend(sf->head));
    const off_t hole = ::lseek(sf->fd, start, SEEK_HOLE);
    return hole >= 0 && hole < end;
}

// Reads the id table of a file, applying a log's pages. The table is read a
// chunk at a time into slots that grow with it; memory running out gives 37.
OSErr readtable(starfile* sf, const redolog* log) {
    const UInt32 slots = sf->head.idcapacity;
    if (tablehashole(sf)) return damaged(errrecord);
    try {
        sf->idtable.clear();
        sf->idtable.reserve(std::min<UInt32>(slots, 1u << 20));
        std::vector<UInt8> raw;
        constexpr UInt32 chunk = 64 * pageslots;
        for (UInt32 first = 0; first < slots; first += chunk) {
            const UInt32 count = std::min(chunk, slots - first);
            raw.resize(std::size_t(count) * 4);
            if (OSErr err = readat(sf, at(sf, headersize + 4 * first), raw.data(), raw.size())) return err;
            for (UInt32 i = 0; i < count; ++i) sf->idtable.push_back(be32(raw.data() + 4 * i));
        }
        if (log)
            for (const auto& [page, bytes] : log->pages)
                for (UInt32 i = 0; i < pageslots; ++i) sf->idtable[page * pageslots + i] = be32(bytes.data() + 4 * i);
        sf->pagedirty.assign(slots / pageslots + 1, 0);
    } catch (const std::bad_alloc&) {
        sf->idtable.clear();
        sf->idtable.shrink_to_fit();
        return errnomemory;
    }
    return noErr;
}

// What later writes rely on, checked once at open: the recycled chain holds
// its count of distinct ids, and live blocks and free entries lie apart. A
// slot that does not lead to a block carrying its id is left alone: reading
// that record gives 100, and nothing is written through it. A block that
// carries its id but whose header claims more than it can (a size that is
// not the one of its length, bytes past the file's end, or bytes of the
// block or free space that follows it) is damaged: its record reads as 100
// and is never written, and what its header claims is kept apart
// (sf->claims), so that no block is ever laid there and the header keeps
// claiming only what it claimed; the rest of the project opens. A free
// entry over a block's header is a damaged header or table, and the file
// is refused. The block headers are read in the order they lie in the file,
// headers close together in one read, so a project of many small records
// costs a few large reads rather than one read a record; each size found is
// remembered for the record's first read.
OSErr crosscheck(starfile* sf) {
    const auto& h = sf->head;
    std::vector<bool> recycled(h.nextid, false);
    UInt32 id = h.recycledhead;
    for (UInt32 n = 0; n < h.recycledcount; ++n) {
        if (id >= h.nextid || recycled[id]) return damaged(errrecord);
        recycled[id] = true;
        id = sf->idtable[id];
    }
    struct slot {
        UInt32 position, id;
    };
    std::vector<slot> live;
    live.reserve(std::size_t(h.nextid - h.recycledcount));
    for (UInt32 i = 0; i < h.nextid; ++i)
        if (!recycled[i] && headerinside(h, sf->idtable[i])) live.push_back({sf->idtable[i], i});
    std::sort(live.begin(), live.end(), [](const slot& a, const slot& b) { return a.position < b.position; });
    sf->blocksizes.assign(sf->idtable.size(), 0);
    sf->claims.clear();
    // The free entries, then the sound blocks: each {offset, size, id}, the
    // id of a free entry UINT32_MAX.
    struct piece {
        UInt32 offset, size, id;
    };
    std::vector<piece> pieces;
    pieces.reserve(live.size() + h.freecount);
    for (UInt32 i = 0; i < h.freecount; ++i) pieces.push_back({h.freelist[i].offset, h.freelist[i].size, UINT32_MAX});
    const auto middle = std::ptrdiff_t(pieces.size());
    // A read spans the headers that follow one another with at most a
    // stretch of gap between them, up to a window's length.
    constexpr UInt32 window = 256 * 1024, gap = 8 * 1024;
    std::vector<UInt8> buffer;
    for (std::size_t first = 0; first < live.size();) {
        const UInt32 start = live[first].position;
        std::size_t last = first;
        while (last + 1 < live.size() && live[last + 1].position - live[last].position <= gap &&
               std::uint64_t(live[last + 1].position) + 12 - start <= window)
            ++last;
        const std::size_t span = std::size_t(live[last].position) + 12 - start;
        buffer.resize(span);
        if (OSErr err = readat(sf, at(sf, start), buffer.data(), span)) return err;
        for (std::size_t k = first; k <= last; ++k) {
            const UInt32 p = live[k].position;
            const UInt8* raw = buffer.data() + (p - start);
            stardir dir;
            if (be32(raw) != live[k].id) continue;
            if (parseblock(h, p, raw, SInt32(live[k].id), &dir)) {
                sf->claims.push_back({p, std::uint64_t(p) + dir.size});
                continue;
            }
            pieces.push_back({p, dir.size, live[k].id});
        }
        first = last + 1;
    }
    // Both runs are in order of position (the free list is, soundheader); a
    // free entry comes before a block at the same position.
    const auto byoffset = [](const piece& a, const piece& b) { return a.offset < b.offset; };
    std::inplace_merge(pieces.begin(), pieces.begin() + middle, pieces.end(), byoffset);
    std::vector<piece> apart;
    apart.reserve(pieces.size());
    for (const piece& x : pieces) {
        while (!apart.empty() && std::uint64_t(apart.back().offset) + apart.back().size > x.offset) {
            const piece over = apart.back();
            if (over.id == UINT32_MAX) return damaged(errrecord);
            // A block reaching over what follows it.
            sf->claims.push_back({over.offset, std::uint64_t(over.offset) + over.size});
            apart.pop_back();
        }
        apart.push_back(x);
    }
    for (const piece& x : apart)
        if (x.id != UINT32_MAX) sf->blocksizes[x.id] = x.size;
    return noErr;
}

// Grows the id table by one page: the blocks in the way move elsewhere and
// free space in the way joins the table.
OSErr growtable(starfile* sf) {
    auto& h = sf->head;
    if (h.idcapacity > UINT32_MAX / 4 - headersize - pageslots) return damaged(errbadid);
    UInt32 start = tableend(h);
    // A damaged block in the way cannot move, nor can the table grow over
    // what its header claims.
    for (const starclaim& c : sf->claims)
        if (c.offset < std::uint64_t(start) + pagebytes) return damaged(errrecord);
    UInt32 p = start, taken = 0;
    while (taken < pagebytes) {
        if (h.freecount > 0 && h.freelist[0].offset <= p) {
            starrange e = entry(sf, 0);
            h.freebytes -= e.size;
            removeentry(sf, 0);
            taken += e.end() - p;
            p = e.end();
            continue;
        }
        if (p >= h.filelength) {
            // The table reaches the end of the file: it grows into new space.
            UInt32 more = pagebytes - taken;
            h.filelength += more;
            p += more;
            taken += more;
            break;
        }
        stardir dir;
        if (OSErr err = liveblockat(sf, p, &dir)) return err;
        UInt32 to;
        if (OSErr err = placeblock(sf, dir.size, &to)) return err;
        if (OSErr err = moveblock(sf, p, to, dir)) return breaks(sf, err);
        taken += dir.size;
        p += dir.size;
    }
    std::vector<UInt8> raw(pagebytes, 0);
    off_t size = 0;
    if (OSErr err = filesize(sf, &size)) return breaks(sf, err);
    off_t first = at(sf, start);
    if (first < size) {
        std::size_t have = std::size_t(std::min<off_t>(pagebytes, size - first));
        if (OSErr err = readat(sf, first, raw.data(), have)) return breaks(sf, err);
    }
    h.idcapacity += pageslots;
    sf->idtable.resize(h.idcapacity);
    for (UInt32 i = 0; i < pageslots; ++i) sf->idtable[h.idcapacity - pageslots + i] = be32(raw.data() + 4 * i);
    sf->pagedirty.resize(h.idcapacity / pageslots + 1, 0);
    // The new page is written at the next commit even when none of its ids
    // is given out: every byte of a committed table is in the file (readtable).
    sf->pagedirty[h.idcapacity / pageslots - 1] = 1;
    if (taken > pagebytes) freerange(sf, {p - (taken - pagebytes), taken - pagebytes});
    return noErr;
}

// The recycled chain's next id after id: must be an id that is not live.
OSErr popchain(starfile* sf, SInt32* id) {
    auto& h = sf->head;
    UInt32 head = h.recycledhead;
    if (head >= h.nextid) return damaged(errrecord);
    UInt32 next = sf->idtable[head];
    // A slot that still leads to a block carrying the id is a live record:
    // the chain is damaged, and reusing the id would lose the record.
    stardir dir;
    if (next >= tableend(h) && blockat(sf, next, SInt32(head), &dir) == noErr) return damaged(errrecord);
    if (h.recycledcount > 1 && next >= h.nextid) return damaged(errrecord);
    h.recycledhead = next;
    --h.recycledcount;
    *id = SInt32(head);
    return noErr;
}

// The name of a compaction's new file beside the project, before its
// random suffix.
std::string compactionprefix(const std::string& path) {
    auto slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".compact.";
}

// A compaction that was cut short leaves its new file behind; only the
// writer of a project compacts it, so when the project is opened for
// writing, such files are stale.
void removestalecompactions(const std::string& path) {
    std::string prefix = compactionprefix(path);
    auto slash = prefix.rfind('/');
    std::string folder = prefix.substr(0, slash + 1), start = prefix.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() == start.size() + 6 && name.compare(0, start.size(), start) == 0)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

void commitstage(int stage) {
    if (starcommithook) starcommithook(stage);
    writingstage = std::min(stage + 1, int(commitheader));
}

// Marks the writes of a commit with their stage while it lasts.
struct committing {
    committing() { writingstage = commitblocks; }
    ~committing() { writingstage = 0; }
};

} // namespace

void (*starcommithook)(int stage) = nullptr;
std::size_t (*starwritehook)(int stage, std::size_t bytes) = nullptr;

// --- files -----------------------------------------------------------------

OSErr createstar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name) {
    std::string path;
    if (OSErr err = pathof(vrefnum, dirid, name, &path)) return err;
    starfile fresh;
    fresh.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fresh.fd < 0) return oserr(errno);
    starhead head{};
    head.version = starversion;
    head.filelength = newfilelength;
    head.idcapacity = pageslots;
    head.writerversion = starwriter;
    std::vector<UInt8> bytes(newfilelength, 0);
    headertobig(head, bytes.data());
    OSErr err = writeat(&fresh, 0, bytes.data(), bytes.size());
    if (!err) err = cutfile(&fresh, newfilelength);
    if (!err) err = syncfile(&fresh);
    if (const OSErr closing = forkerr(fsclosestar(&fresh)); !err) err = closing;
    return err;
}

OSErr deletestar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name) {
    std::string path;
    if (OSErr err = pathof(vrefnum, dirid, name, &path)) return err;
    if (::unlink(path.c_str()) != 0) return errfilesystem;
    // The file's resource fork and Finder information go with it.
    auto slash = path.rfind('/');
    std::string sidecar = path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
    ::unlink(sidecar.c_str());
    return noErr;
}

namespace {

// Opens a project file's data fork through the fork calls: for reading and
// writing under a lock that no other writer holds, else (busy set when
// another writer holds it, or when the file cannot be written) for reading
// only. The record's spec (volume, folder, name) is kept as given.
OSErr openproject(starfile* sf, const std::string& path, bool* readonly, bool* busy) {
    *readonly = *busy = false;
    FSRef ref;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) return err;
    lastsyserr = 0;
    if (fsrefopenstar(&ref, sf) == 0) {
        if (lockfile(sf->fd)) return noErr;
        (void)fsclosestar(sf);  // a fork open for reading only has nothing to lose
        *busy = true;
    } else {
        const OSErr err = forkerr(errfilesystem);
        if (err != permErr && err != wPrErr) return err;
    }
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    const SInt16 answer = furlopenreadonlystar(url, sf);
    CFRelease(url);
    if (answer) return forkerr(answer);
    *readonly = true;
    return noErr;
}

} // namespace

OSErr openstar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, starfile* sf) {
    std::string path;
    if (OSErr err = pathof(vrefnum, dirid, name, &path)) return err;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    sf->vrefnum = vrefnum;
    sf->parentdirid = dirid;
    std::memcpy(sf->name, name, std::size_t(name[0]) + 1);
    sf->fsref = FSRef{};
    sf->diskfullreported = 0;
    sf->broken = noErr;
    sf->torn.clear();
    sf->isapp = 0;
    bool readonly = false, busy = false;
    if (OSErr err = openproject(sf, path, &readonly, &busy)) return err;
    if (!readonly) removestalecompactions(path);
    sf->readonly = readonly;

    redolog log;
    bool haslog = false;
    auto fail = [&](OSErr err) {
        (void)closestar(sf);
        return err;
    };
    off_t size = 0;
    // Memory running out on the way gives 37, whatever the file claims.
    try {
        if (OSErr err = committedheader(sf, &sf->head, &log, &haslog)) return fail(err);
        if (OSErr err = filesize(sf, &size)) return fail(err);
        sf->leftlength = std::uint64_t(size);
        const starhead& h = sf->head;
        // A file shorter than its header says has lost records.
        if (off_t(h.baseoffset) > size || std::uint64_t(size) - h.baseoffset < h.filelength)
            return fail(damaged(errfilelength));
        if (!soundheader(h, std::uint64_t(size) - h.baseoffset)) return fail(damaged(errrecord));
        if (OSErr err = readtable(sf, haslog ? &log : nullptr)) return fail(err);
        if (OSErr err = crosscheck(sf)) return fail(err);
    } catch (const std::bad_alloc&) {
        sf->idtable.clear();
        sf->idtable.shrink_to_fit();
        return fail(errnomemory);
    }
    if (haslog && !readonly) {
        // Finish the interrupted commit.
        UInt8 raw[headersize];
        headertobig(sf->head, raw);
        OSErr err = noErr;
        for (const auto& [page, bytes] : log.pages)
            if (!err) err = writeat(sf, at(sf, headersize + page * pagebytes), bytes.data(), pagebytes);
        if (!err) err = writeat(sf, 0, raw, headersize);
        if (!err) err = syncfile(sf);
        if (!err) err = cutfile(sf, at(sf, sf->head.filelength));
        if (err) return fail(err);
    } else if (!readonly && size > at(sf, sf->head.filelength)) {
        // Bytes past the committed length are blocks, or the start of a log,
        // of a session that ended before its commit: the committed state
        // refers to none of them. Cutting them off touches nothing of that
        // state, and leaves a file of the documented form at once (a crash
        // before the cut reaches the disk leaves the same extra bytes).
        OSErr err = cutfile(sf, at(sf, sf->head.filelength));
        if (!err) err = syncfile(sf);
        if (err) return fail(err);
    }
    commitmemory(sf);
    return noErr;
}

OSErr closestar(starfile* sf) {
    // The resource fork belongs to the file layer; it closes with the project.
    sf->resfork = 0;
    const OSErr err = forkerr(fsclosestar(sf));
    if (err) {
        // The descriptor is gone whatever close said; so is the identity.
        sf->fd = -1;
        (void)fsclosestar(sf);
    }
    return err;
}

OSErr verifystar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name) {
    std::string path;
    if (OSErr err = pathof(vrefnum, dirid, name, &path)) return err;
    starfile probe;
    std::memcpy(probe.name, name, std::size_t(name[0]) + 1);
    probe.vrefnum = vrefnum;
    probe.parentdirid = dirid;
    bool readonly = false, busy = false;
    const OSErr opened = openproject(&probe, path, &readonly, &busy);
    if (busy) {
        (void)fsclosestar(&probe);
        return verifybusy;
    }
    if (opened) return opened == fnfErr || opened == dirNFErr ? verifymissing : verifyopenfailed;
    starhead head;
    redolog log;
    bool haslog = false;
    OSErr err = committedheader(&probe, &head, &log, &haslog);
    off_t size = 0;
    if (!err) err = filesize(&probe, &size);
    (void)fsclosestar(&probe);  // only read
    if (err) return verifyunreadable;
    if (head.version == 0x10000) return verifyoldformat;
    if (head.version != starversion) return verifynotproject;
    if (head.writerversion > starwriter) return verifynewer;
    // A file shorter than its header says has lost records. (One longer
    // holds what a session wrote after its last commit: it opens, see the
    // top of this file.)
    if (off_t(head.baseoffset) > size || std::uint64_t(size) - head.baseoffset < head.filelength)
        return errfilelength;
    if (!soundheader(head, std::uint64_t(size) - head.baseoffset)) return verifynotproject;
    return verifyok;
}

OSErr verifystr(OSErr code) {
    switch (code) {
    case verifyok: return noErr;
    case verifymissing:
    case verifybusy: return errcantopenproject;
    case verifyopenfailed:
    case verifyunreadable:
    case verifynotproject: return errnotproject;
    case verifyoldformat: return erroldformat;
    case verifynewer: return errnewerformat;
    default: return code;
    }
}

OSErr flushstar(starfile* sf) {
    if (!sf->changed) return noErr;
    if (OSErr err = committable(sf)) return err;
    if (OSErr err = stillatpath(sf)) return err;
    sf->head.writerversion = starwriter;
    std::vector<UInt32> pages;
    for (UInt32 p = 0; p < sf->head.idcapacity / pageslots; ++p)
        if (sf->pagedirty[p]) pages.push_back(p);

    // The log: mark, page count, header, pages, trailer.
    UInt32 length = loghead + UInt32(pages.size()) * logpage + logtrailer;
    std::vector<UInt8> log(length);
    putbe32(log.data(), logmark);
    putbe32(log.data() + 4, UInt32(pages.size()));
    headertobig(sf->head, log.data() + 8);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        UInt8* p = log.data() + loghead + i * logpage;
        putbe32(p, pages[i]);
        std::vector<UInt8> bytes = pagebytesof(sf, pages[i]);
        std::memcpy(p + 4, bytes.data(), pagebytes);
    }
    std::uint64_t sum = checksum(log.data(), length - logtrailer);
    UInt8* trailer = log.data() + length - logtrailer;
    putbe32(trailer, UInt32(sum >> 32));
    putbe32(trailer + 4, UInt32(sum));
    putbe32(trailer + 8, length);
    putbe32(trailer + 12, trailmark);

    off_t end = at(sf, sf->head.filelength);
    const committing marks;
    OSErr err = sf->blockswritten ? syncfile(sf) : OSErr(noErr);
    commitstage(commitblocks);
    if (!err) err = writeat(sf, end, log.data(), length);
    if (!err) err = cutfile(sf, end + length);
    commitstage(commitlog);
    if (!err) err = syncfile(sf);
    if (err) return err;  // nothing of the old state was touched
    commitstage(commitlogsynced);

    // The log is safe: the commit is done, whatever happens next.
    commitmemory(sf);
    sf->changed = 0;
    for (std::size_t i = 0; i < pages.size() && !err; ++i)
        err = writeat(sf, at(sf, headersize + pages[i] * pagebytes), log.data() + loghead + i * logpage + 4, pagebytes);
    commitstage(commitpages);
    if (!err) err = writeat(sf, 0, log.data() + 8, headersize);
    commitstage(commitheader);
    if (!err) err = syncfile(sf);
    if (!err) err = cutfile(sf, end);
    return breaks(sf, err);
}

// --- id slots --------------------------------------------------------------

OSErr idtoffset(starfile* sf, SInt32 id, UInt32* slot) {
    if (id < 0 || UInt32(id) >= sf->head.nextid) return damaged(errbadid);
    *slot = sf->idtable[std::size_t(id)];
    return noErr;
}

OSErr newoffset(starfile* sf, SInt32 id, UInt32 value) {
    if (id < 0 || UInt32(id) >= sf->head.nextid) return damaged(errbadid);
    sf->idtable[std::size_t(id)] = value;
    sf->pagedirty[std::size_t(id) / pageslots] = 1;
    return noErr;
}

// --- records ---------------------------------------------------------------

namespace {

// Reads the block of id: its header only (h null), or into h, the header
// left in front of the data.
OSErr readblock(starfile* sf, SInt32 id, Handle h) {
    UInt32 position;
    if (OSErr err = idtoffset(sf, id, &position)) return err;
    const auto& head = sf->head;
    if (heldamaged(sf, position)) return damaged(errrecord);
    if (!headerinside(head, position)) return damaged(errbadid);
    const std::uint64_t room = head.filelength - position;
    auto header = [&](const UInt8* raw, stardir* dir) {
        if (OSErr err = parseblock(head, position, raw, id, dir)) return err;
        remembersize(sf, id, dir->size);
        return OSErr(noErr);
    };
    stardir dir;
    if (!h) {
        UInt8 raw[12];
        if (OSErr err = readat(sf, at(sf, position), raw, 12)) return err;
        return header(raw, &dir);
    }
    // The block is read straight into the handle: all of it at once when its
    // size is known, else a first stretch and then what is left.
    const UInt32 known = blocksizeof(sf, id);
    const std::size_t want = std::size_t(std::min<std::uint64_t>(known ? known : 1024, room));
    if (want < 12) return damaged(errbadid);
    // A handle made of the block's size (the record cache's) is not resized.
    Size have;
    UInt8* into = derefsize(h, &have);
    if (have != Size(want)) {
        SetHandleSize(h, Size(want));
        if (OSErr err = MemError()) return err;
        into = deref(h);
    }
    if (OSErr err = readat(sf, at(sf, position), into, want)) return err;
    if (OSErr err = header(deref(h), &dir)) return err;
    const std::size_t whole = 12 + std::size_t(dir.length);
    if (whole > want) {
        SetHandleSize(h, Size(whole));
        if (OSErr err = MemError()) return err;
        if (OSErr err = readat(sf, at(sf, position + UInt32(want)), deref(h) + want, whole - want)) return err;
    }
    SetHandleSize(h, Size(whole));  // within the block read: never fails
    return endianswapreadable(deref(h) + starheadersize, Size(dir.length), tonative);
}

} // namespace

OSErr getstar(starfile* sf, SInt32 id, Handle h) {
    if (OSErr err = readblock(sf, id, h)) return err;
    if (!h) return noErr;
    Size size = GetHandleSize(h);
    UInt8* data = deref(h);
    std::memmove(data, data + starheadersize, size_t(size - starheadersize));
    SetHandleSize(h, size - starheadersize);
    return noErr;
}

OSErr readstar(starfile* sf, SInt32 id, Handle h) { return readblock(sf, id, h); }

OSErr scanstar(starfile* sf, std::span<const SInt32> ids,
               const std::function<bool(std::size_t, const UInt8*, UInt32)>& each) {
    const auto& head = sf->head;
    struct place {
        UInt32 position, size;
        std::size_t index;
    };
    std::vector<place> places;
    places.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const SInt32 id = ids[i];
        UInt32 position = 0;
        if (idtoffset(sf, id, &position) || !headerinside(head, position)) {
            if (!each(i, nullptr, 0)) return noErr;
            continue;
        }
        UInt32 size = std::size_t(id) < sf->blocksizes.size() ? sf->blocksizes[std::size_t(id)] : 0;
        if (!size) {
            stardir dir;
            if (OSErr err = blockat(sf, position, id, &dir); err == errbadid) {
                if (!each(i, nullptr, 0)) return noErr;
                continue;
            } else if (err) {
                return err;
            }
            size = dir.size;
            remembersize(sf, id, size);
        }
        places.push_back({position, size, i});
    }
    std::sort(places.begin(), places.end(), [](const place& a, const place& b) { return a.position < b.position; });
    // A read spans the blocks that follow one another with at most a stretch
    // of gap between them, up to a window's length (a larger block alone).
    constexpr std::uint64_t window = 256 * 1024, gap = 8 * 1024;
    std::vector<UInt8> buffer;
    for (std::size_t first = 0; first < places.size();) {
        const UInt32 start = places[first].position;
        std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(start) + places[first].size, head.filelength);
        std::size_t last = first;
        while (last + 1 < places.size()) {
            const place& next = places[last + 1];
            const std::uint64_t nextend = std::min<std::uint64_t>(std::uint64_t(next.position) + next.size, head.filelength);
            if (next.position > end + gap || nextend - start > window) break;
            end = std::max(end, nextend);
            ++last;
        }
        buffer.resize(std::size_t(end - start));
        if (OSErr err = readat(sf, at(sf, start), buffer.data(), buffer.size())) return err;
        for (std::size_t k = first; k <= last; ++k) {
            const place& p = places[k];
            const std::size_t from = p.position - start;
            stardir dir;
            const bool sound = from + 12 <= buffer.size() &&
                               !parseblock(head, p.position, buffer.data() + from, ids[p.index], &dir) &&
                               from + 12 + dir.length <= buffer.size();
            if (!(sound ? each(p.index, buffer.data() + from + 12, dir.length) : each(p.index, nullptr, 0)))
                return noErr;
        }
        first = last + 1;
    }
    return noErr;
}

OSErr sizestar(starfile* sf, SInt32 id, UInt32* length) {
    UInt32 position;
    stardir dir;
    if (OSErr err = blockof(sf, id, &position, &dir)) return err;
    *length = dir.length;
    return noErr;
}

OSErr namestar(starfile* sf, SInt32 id, UInt8* buffer, UInt32* length) {
    UInt32 position;
    stardir dir;
    if (OSErr err = blockof(sf, id, &position, &dir)) return err;
    if (length) *length = dir.length;
    if (dir.length < 260) {
        std::memset(buffer, 0, 260 - dir.length);
        return readat(sf, at(sf, position + 12), buffer + 260 - dir.length, dir.length);
    }
    return readat(sf, at(sf, position + dir.length - 248), buffer, 260);
}

OSErr addstar(starfile* sf, SInt32* id, Handle h) {
    if (OSErr err = writable(sf)) return err;
    if (OSErr err = growfree(sf)) return err;
    auto& head = sf->head;
    SInt32 newid;
    bool recycled = head.recycledcount > 0;
    if (recycled) {
        if (OSErr err = popchain(sf, &newid)) return err;
    } else {
        if (head.nextid >= head.idcapacity) {
            // A table that stopped growing half-way matches no file.
            if (OSErr err = growtable(sf)) return breaks(sf, err);
        }
        if (head.nextid >= 0x7FFFFFFF) return damaged(errbadid);
        newid = SInt32(head.nextid++);
    }
    UInt32 length = UInt32(GetHandleSize(h));
    UInt32 size = blocksize(length);
    UInt32 position;
    // The id goes back where it came from when no block is written for it.
    auto giveback = [&](OSErr err) {
        if (recycled) {
            head.recycledhead = UInt32(newid);
            ++head.recycledcount;
        } else {
            --head.nextid;
        }
        return err;
    };
    if (OSErr err = placeblock(sf, size, &position)) return giveback(err);
    if (OSErr err = writeblock(sf, position, UInt32(newid), deref(h), length, size))
        return giveback(unplace(sf, position, size, err));
    *id = newid;
    remembersize(sf, newid, size);
    return newoffset(sf, newid, position);
}

OSErr savestar(starfile* sf, SInt32 id, Handle h) {
    if (OSErr err = writable(sf)) return err;
    if (OSErr err = growfree(sf)) return err;
    UInt32 position;
    stardir dir;
    if (OSErr err = blockof(sf, id, &position, &dir)) return err;
    if (OSErr err = endianswapreadable(h, tobig)) return err;
    UInt32 length = UInt32(GetHandleSize(h));
    if (length == dir.length && reusable(sf, position, dir.size)) {
        sf->blockswritten = true;
        if (OSErr err = writeat(sf, at(sf, position + 12), deref(h), length)) {
            // The block, written since the last commit, holds part of each
            // form now: it is not committed until a save writes it whole.
            if (std::none_of(sf->torn.begin(), sf->torn.end(), [id](const auto& t) { return t.first == id; }))
                sf->torn.emplace_back(id, err);
            return err;
        }
        mended(sf, id);
        return noErr;
    }
    // The record keeps its block until the new one is written whole: a
    // write that fails leaves it where it was.
    UInt32 size = blocksize(length);
    UInt32 to;
    if (OSErr err = placeblock(sf, size, &to)) return err;
    if (OSErr err = writeblock(sf, to, UInt32(id), deref(h), length, size)) return unplace(sf, to, size, err);
    freerange(sf, {position, dir.size});
    mended(sf, id);
    remembersize(sf, id, size);
    return newoffset(sf, id, to);
}

OSErr delstar(starfile* sf, SInt32 id) {
    if (OSErr err = writable(sf)) return err;
    if (OSErr err = growfree(sf)) return err;
    UInt32 position;
    stardir dir;
    if (OSErr err = blockof(sf, id, &position, &dir)) return err;
    auto& head = sf->head;
    if (OSErr err = newoffset(sf, id, head.recycledhead)) return err;
    mended(sf, id);
    remembersize(sf, id, 0);
    head.recycledhead = UInt32(id);
    ++head.recycledcount;
    freerange(sf, {position, dir.size});
    return noErr;
}

OSErr growfree(starfile* sf) {
    auto& h = sf->head;
    if (h.freecount < maxfree) return noErr;
    if (OSErr err = writable(sf)) return err;
    // The two free blocks with the fewest bytes between them (the first pair
    // of equal gaps), of those whose gap holds only blocks that can move: a
    // damaged block stays where it is.
    std::vector<UInt32> pairs(h.freecount - 1);
    std::iota(pairs.begin(), pairs.end(), UInt32(0));
    const auto gapafter = [&](UInt32 i) { return h.freelist[i + 1].offset - entry(sf, i).end(); };
    std::stable_sort(pairs.begin(), pairs.end(), [&](UInt32 a, UInt32 b) { return gapafter(a) < gapafter(b); });
    std::vector<stardir> blocks;
    for (const UInt32 pair : pairs) {
        starrange first = entry(sf, pair), second = entry(sf, pair + 1);
        if (!movableblocks(sf, first.end(), second.offset, &blocks)) continue;
        UInt32 gap = second.offset - first.end();
        bool down = gap <= first.size && reusable(sf, first.offset, gap);
        UInt32 from = first.end();
        UInt32 to = first.offset;
        if (!down) {
            if (OSErr err = placeatend(sf, gap, &to)) return err;
        }
        for (const stardir& dir : blocks) {
            if (OSErr err = moveblock(sf, from, to, dir)) return breaks(sf, err);
            from += dir.size;
            to += dir.size;
        }
        if (down) {
            setentry(sf, pair + 1, {second.offset - first.size, second.size + first.size});
            removeentry(sf, pair);
        } else {
            setentry(sf, pair, {first.offset, second.end() - first.offset});
            removeentry(sf, pair + 1);
            h.freebytes += gap;
        }
        return noErr;
    }
    return damaged(errrecord);
}

OSErr filemove(starfile* sf, UInt32 from, UInt32 to, UInt32 count) {
    std::vector<UInt8> buffer(std::min<UInt32>(count, 1 << 20));
    UInt32 done = 0;
    while (done < count) {
        UInt32 chunk = std::min<UInt32>(count - done, UInt32(buffer.size()));
        if (OSErr err = readat(sf, at(sf, from + done), buffer.data(), chunk)) return err;
        if (OSErr err = writeat(sf, at(sf, to + done), buffer.data(), chunk)) return err;
        done += chunk;
    }
    return noErr;
}

OSErr totalstar(starfile* sf, SInt32 wanted, UInt32* bytes) {
    const auto& h = sf->head;
    *bytes = 0;
    std::int64_t shortfall = std::int64_t(wanted) - (std::int64_t(h.idcapacity) - h.nextid + h.recycledcount);
    if (shortfall <= 0) return noErr;
    std::uint64_t total = 0;
    UInt32 p = tableend(h);
    while (p < h.filelength) {
        UInt32 size = 0;
        for (UInt32 i = 0; i < h.freecount; ++i)
            if (h.freelist[i].offset == p) size = h.freelist[i].size;
        if (size == 0) {
            stardir dir;
            // A block the walk cannot step over (a damaged one) ends it as
            // the file's end does.
            const OSErr err = blockat(sf, p, -1, &dir);
            if (err == errbadid) break;
            if (err) return err;
            size = dir.size;
        }
        total += size;
        p += size;
        shortfall -= size / 4;
        if (shortfall <= 0) {
            *bytes = UInt32(std::min<std::uint64_t>(total, UINT32_MAX));
            return noErr;
        }
    }
    *bytes = UInt32(std::min<std::uint64_t>(total + 500000, UINT32_MAX));
    return noErr;
}

// --- compaction --------------------------------------------------------------

namespace {

// Copies count bytes from one file to another, by the kernel where it can.
OSErr copyacross(starfile* from, off_t source, starfile* to, off_t destination, std::uint64_t count) {
    while (count > 0) {
        ssize_t moved = ::copy_file_range(from->fd, &source, to->fd, &destination,
                                          std::size_t(std::min<std::uint64_t>(count, 1 << 30)), 0);
        if (moved > 0) {
            count -= std::uint64_t(moved);
            continue;
        }
        if (moved == 0) return eofErr;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return oserr(errno);
        std::vector<UInt8> buffer(std::size_t(std::min<std::uint64_t>(count, 1 << 20)));
        while (count > 0) {
            std::size_t chunk = std::size_t(std::min<std::uint64_t>(count, buffer.size()));
            if (OSErr err = readat(from, source, buffer.data(), chunk)) return err;
            if (OSErr err = writeat(to, destination, buffer.data(), chunk)) return err;
            source += off_t(chunk);
            destination += off_t(chunk);
            count -= chunk;
        }
    }
    return noErr;
}

} // namespace

OSErr compactstar(starfile* sf) {
    if (OSErr err = committable(sf)) return err;
    auto& h = sf->head;
    if (h.freecount == 0) return noErr;

    // The live blocks in file order, and where each goes.
    struct run {
        UInt32 from, to, size;
    };
    std::vector<run> runs;
    std::vector<UInt32> table = sf->idtable;
    UInt32 p = tableend(h), to = p, free = 0;
    while (p < h.filelength) {
        if (free < h.freecount && h.freelist[free].offset == p) {
            p = entry(sf, free++).end();
            continue;
        }
        stardir dir;
        if (OSErr err = liveblockat(sf, p, &dir)) return err;
        table[dir.id] = to;
        if (!runs.empty() && runs.back().from + runs.back().size == p)
            runs.back().size += dir.size;
        else
            runs.push_back({p, to, dir.size});
        p += dir.size;
        to += dir.size;
    }
    starhead compacted = h;
    compacted.filelength = to;
    compacted.freebytes = 0;
    compacted.freecount = 0;
    std::memset(compacted.freelist, 0, sizeof compacted.freelist);
    compacted.writerversion = starwriter;

    // The new file beside the old one, under a name no one else uses.
    auto slash = sf->path.rfind('/');
    std::string folder = sf->path.substr(0, slash + 1);
    std::string temporary = compactionprefix(sf->path) + "XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back(0);
    // The new file is written through the fork calls of a record of its own.
    starfile fresh;
    fresh.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fresh.fd < 0) return oserr(errno);
    temporary = name.data();
    auto fail = [&](OSErr err) {
        (void)fsclosestar(&fresh);  // the file is removed
        ::unlink(temporary.c_str());
        return err;
    };
    struct stat st;
    if (::fstat(sf->fd, &st) == 0) ::fchmod(fresh.fd, st.st_mode & 07777);
    lockfile(fresh.fd);
    off_t base = off_t(h.baseoffset);
    // What precedes the table (the header, then anything before the base).
    if (OSErr err = copyacross(sf, headersize, &fresh, headersize, std::uint64_t(base))) return fail(err);
    UInt8 raw[headersize];
    headertobig(compacted, raw);
    if (OSErr err = writeat(&fresh, 0, raw, headersize)) return fail(err);
    std::vector<UInt8> tablebytes(table.size() * 4);
    for (std::size_t i = 0; i < table.size(); ++i) putbe32(tablebytes.data() + 4 * i, table[i]);
    if (OSErr err = writeat(&fresh, base + headersize, tablebytes.data(), tablebytes.size())) return fail(err);
    for (const run& r : runs)
        if (OSErr err = copyacross(sf, base + r.from, &fresh, base + r.to, r.size)) return fail(err);
    if (OSErr err = cutfile(&fresh, base + off_t(compacted.filelength))) return fail(err);
    if (OSErr err = syncfile(&fresh)) return fail(err);
    if (OSErr err = stillatpath(sf)) return fail(err);
    if (::rename(temporary.c_str(), sf->path.c_str()) != 0) return fail(oserr(errno));
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // The record's fork is now the new file: its reference names the new node.
    sf->forkmap.reset();
    ::close(sf->fd);
    sf->fd = fresh.fd;
    sf->leftlength = fresh.leftlength;
    fresh.fd = -1;
    (void)FSPathMakeRef(reinterpret_cast<const UInt8*>(sf->path.c_str()), &sf->fsref, nullptr);  // the path names it
    h = compacted;
    sf->idtable = table;
    commitmemory(sf);
    return noErr;
}

// --- checking ------------------------------------------------------------------

OSErr starcheck(starfile* sf) {
    const auto& h = sf->head;
    off_t size = 0;
    if (OSErr err = filesize(sf, &size)) return err;
    if (!soundheader(h, std::uint64_t(size) - h.baseoffset)) return damaged(errrecord);
    for (UInt32 i = 0; i + 1 < h.freecount; ++i)
        if (entry(sf, i).end() >= h.freelist[i + 1].offset) return damaged(errrecord);  // touching
    // The recycled chain: count ids, none live, none twice.
    std::vector<UInt8> state(h.nextid, 0);  // 1 recycled, 2 live
    UInt32 id = h.recycledhead;
    for (UInt32 n = 0; n < h.recycledcount; ++n) {
        if (id >= h.nextid || state[id]) return damaged(errrecord);
        state[id] = 1;
        id = sf->idtable[id];
    }
    // Free blocks and live blocks tile the file after the table.
    UInt32 p = tableend(h), free = 0, live = 0;
    while (p < h.filelength) {
        if (free < h.freecount && h.freelist[free].offset == p) {
            p = entry(sf, free++).end();
            continue;
        }
        stardir dir;
        if (liveblockat(sf, p, &dir) || state[dir.id]) return damaged(errrecord);
        state[dir.id] = 2;
        ++live;
        p += dir.size;
    }
    if (p != h.filelength || free != h.freecount) return damaged(errrecord);
    if (live + h.recycledcount != h.nextid) return damaged(errrecord);
    return noErr;
}
