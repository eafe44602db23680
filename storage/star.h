// The project file container: one data file of numbered records.
//
// Layout (all numbers big-endian): a 1024-byte header at file position 0;
// every other position is relative to the header's base offset. The id table
// (one u32 slot per record id) starts at relative position 1024; record
// blocks and free blocks follow it up to the file length. A block is a
// 12-byte header {id, data length, block size}, the data, and padding to a
// multiple of 64 bytes. The header's free list (at most 64 entries, sorted,
// never touching) holds the free blocks; deleted ids form a recycled chain
// through their table slots, reused last deleted first.
//
// Records are written at once; the header and the id table reach the file
// only with flushstar, which commits them atomically (see star.cpp).
#pragma once

#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/mactypes.h"
#include "platform/mappedfile.h"
#include "storage/recordcache.h"
#include "storage/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>


// A byte range of the file, relative to the base offset.
struct starrange {
    UInt32 offset;
    UInt32 size;
    UInt32 end() const { return offset + size; }
    friend bool operator==(const starrange&, const starrange&) = default;
};

// What the header of a damaged block claims: from its position on, as many
// bytes as its size word says (possibly past the file's end).
struct starclaim {
    UInt32 offset;
    std::uint64_t end;
};

// An open project. Allocated by whoever opens it (new starfile{}), freed by
// closevir.
struct starfile {
    UInt16 changed = 0;           // the header or id table differ from the file
    SInt16 vrefnum = 0;           // volume of the file
    SInt16 resfork = 0;           // resource fork reference while open, else 0
    UInt16 diskfullreported = 0;  // the user was told the disk is full
    UInt16 readonly = 0;          // opened for reading only
    UInt16 isapp = 0;             // the file is an application
    SInt32 parentdirid = 0;       // folder ID of the file's folder
    // File identity (files/projectfile.h keeps its forms in step).
    Str255 name{};                // the file's name (length-prefixed)
    std::string path;             // its full path on this system
    Handle namehandle;            // the name as text
    Handle pathhandle;            // the path as text
    UInt8 shortname[32]{};        // the name cut to 31 characters (length-prefixed)
    UInt8 pathtext[88]{};         // the path cut to 87 characters (length-prefixed)
    FSRef fsref{};                // the file's reference
    CFURLRef url = nullptr;       // its absolute URL, owned
    starhead head{};              // the header, native order
    // Record cache.
    recordcache vir;
    // The last change (storage/vir.h's change clock) of a command that was
    // written since the last commit; 0 when none.
    std::uint64_t uncommitted = 0;
    // The file, opened for writing, was found locked (made read-only by
    // another program, its volume locked): what commands changed from
    // lockedsince on is given up.
    bool lockseen = false;
    std::uint64_t lockedsince = 0;
    // The user was told that changes to it could not be saved (once, until
    // a command's change to it is committed again).
    bool unsavedtold = false;
    void* externals = nullptr;    // the project's external modules
    starfile* next = nullptr;     // next open project

    // The open data fork (files/projectfile.h): its descriptor, -1 when
    // closed, where the next fork read or write goes, and the mapping reads
    // copy from (reset before the descriptor closes or changes).
    int fd = -1;
    SInt64 position = 0;
    platform::filemap forkmap;

    // --- the container's own state (star.cpp) ---
    OSErr broken = noErr;         // a commit failed half-way, or the file was cut short: no more writes
    // Records whose block a failed write left part written, with that
    // write's error: no commit is made while one is left (the record's next
    // save writes its block whole).
    std::vector<std::pair<SInt32, OSErr>> torn;
    std::uint64_t leftlength = 0; // the file's length as the store last left it: opened, written, cut
    bool blockswritten = false;   // blocks were written since the last commit
    std::vector<UInt32> idtable;  // every slot, native order
    std::vector<UInt8> pagedirty; // one mark per 128 slots
    std::vector<UInt32> blocksizes; // block size of each id when known (0 unknown)
    // The state the file holds since the last commit: blocks it refers to
    // are never overwritten before the next commit.
    std::vector<starrange> committedfree;
    UInt32 committedlength = 0;
    // Blocks that carry their record's id but whose header claims more than
    // it can (a size that is not the one of its length, bytes past the
    // file's end, or the next block's), found at open: their records read as
    // damaged (100), and no block is laid anywhere their headers claim.
    std::vector<starclaim> claims;
};

// Error numbers and codes of the container.
enum : OSErr {
    verifyok = 1000,
    verifymissing = 1001,
    verifybusy = 1002,
    verifynotproject = 1003,
    verifyoldformat = 1004,
    verifynewer = 1005,
    verifyopenfailed = 1009,
    verifyunreadable = 1010,
};

constexpr UInt32 starversion = 0x20006;
constexpr UInt32 starwriter = 0x35000;

[[nodiscard]] OSErr createstar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name);
[[nodiscard]] OSErr deletestar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name);
[[nodiscard]] OSErr openstar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, starfile* sf);
[[nodiscard]] OSErr closestar(starfile* sf);
// A code 1000 (the file can be opened) to 1010, 101 for a file shorter than
// its header says (records lost), or a system error.
[[nodiscard]] OSErr verifystar(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name);
// The error number of a verifystar code (0 for 1000); other values pass through.
[[nodiscard]] OSErr verifystr(OSErr code);
[[nodiscard]] OSErr flushstar(starfile* sf);

[[nodiscard]] OSErr idtoffset(starfile* sf, SInt32 id, UInt32* slot);
[[nodiscard]] OSErr newoffset(starfile* sf, SInt32 id, UInt32 value);
// Reads a record and converts it to native order; a null handle only checks
// that the id names a block.
[[nodiscard]] OSErr getstar(starfile* sf, SInt32 id, Handle h);
// The bytes in front of a record's data in its block.
constexpr Size starheadersize = 12;
// getstar that leaves the block's 12-byte header in front of the data (the
// data starts at starheadersize, converted to native order; the handle's
// size is the header and the data): the record cache unpacks the record from
// there (unpackat) without first moving it to the handle's start. A null
// handle only checks that the id names a block, as with getstar.
[[nodiscard]] OSErr readstar(starfile* sf, SInt32 id, Handle h);
// The bytes of the record's block when they are known (0 when not): a
// handle of this size takes the record from getstar without growing.
inline UInt32 blocksizeof(const starfile* sf, SInt32 id) {
    return id >= 0 && std::size_t(id) < sf->blocksizes.size() ? sf->blocksizes[std::size_t(id)] : 0;
}
[[nodiscard]] OSErr sizestar(starfile* sf, SInt32 id, UInt32* length);
// The last min(260, length) bytes of a record's data, at the end of the
// 260-byte buffer (the bytes in front are cleared); length gets the data length.
[[nodiscard]] OSErr namestar(starfile* sf, SInt32 id, UInt8* buffer, UInt32* length = nullptr);
// Adds a record whose data is already big-endian.
[[nodiscard]] OSErr addstar(starfile* sf, SInt32* id, Handle h);
// Rewrites a record from native-order data; the handle holds the stored
// big-endian form afterwards.
[[nodiscard]] OSErr savestar(starfile* sf, SInt32 id, Handle h);
[[nodiscard]] OSErr delstar(starfile* sf, SInt32 id);
[[nodiscard]] OSErr compactstar(starfile* sf);
[[nodiscard]] OSErr totalstar(starfile* sf, SInt32 wanted, UInt32* bytes);
[[nodiscard]] OSErr growfree(starfile* sf);
[[nodiscard]] OSErr filemove(starfile* sf, UInt32 from, UInt32 to, UInt32 count);

// Stages of a commit, in order: blocks synced, log written, log synced,
// table pages written in place, header written in place. When set, the hook
// is called at each stage (tests end a process there to see what a crash at
// that moment leaves).
enum : int { commitblocks = 1, commitlog, commitlogsynced, commitpages, commitheader };
extern void (*starcommithook)(int stage);
// When set, called before every write, sync and truncation of a project
// file with the stage of the commit it belongs to (the stage just begun:
// blocks synced while commitblocks, the log written while commitlog ...; 0
// outside a commit) and the bytes about to be written (0 for a sync or a
// truncation). It answers how many of them to write at once: a write goes
// in chunks of that size, the hook told before each (tests end a process
// between two chunks, or before any).
extern std::size_t (*starwritehook)(int stage, std::size_t bytes);

// Checks the whole container: the free list, every block and the recycled
// chain tile the file exactly as the header and id table say. 0 or 105.
[[nodiscard]] OSErr starcheck(starfile* sf);
