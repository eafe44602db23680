// The handle table: a slot table of entries (platform/slottable.h), whose
// ids never come back while a stale handle could still be held.
#include "platform/memory.h"
#include "platform/largeblocks.h"
#include "platform/slottable.h"
#include "platform/sourceplace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace memory_detail {
// Until the first handle is made, lookups see these two slots: the reserved
// slot 0 and a free one (so every id is refused).
constinit Entry noentries[2] = {{nullptr, 0, 0, 0, slots::SlotTable<Entry>::reservedmark, 0}, {nullptr, 0, 0, 0, 0, 0}};
Entry* entries = noentries;
std::uint32_t entrymask = 1;

#if VELMORA_CHECKED_READS
void badread(Handle h, std::uint64_t want, std::uint64_t have, const codeplace& where) {
    std::fprintf(stderr, "velmoraplayer: %s: a read of %llu bytes from handle %#x, whose block holds %llu\n",
                 sourceplace(where).c_str(), static_cast<unsigned long long>(want), static_cast<unsigned>(h.id),
                 static_cast<unsigned long long>(have));
    std::fflush(stderr);
    std::abort();
}
#endif
} // namespace memory_detail

using memory_detail::Entry;

namespace {

constexpr std::uint8_t flagLocked = 0x80;
constexpr std::uint8_t flagPurgeable = 0x40;
constexpr std::uint8_t flagResource = 0x20;
constexpr std::uint32_t minimumCapacity = 16;
constexpr std::uint32_t maximumBlock = 0x7FFFFFF0u;
constexpr std::uint32_t firstid = 0x10000;
// At most 4M handles at once (the table's slots stop doubling at 8M).
constexpr std::uint32_t mostslots = 1u << 23;

struct Table {
    slots::SlotTable<Entry> entries{firstid, 1024, mostslots};
    // Above the change count of every handle disposed so far: a new handle's
    // count starts above it, so a count never goes back for an entry, also
    // when the table doubles and entries move.
    std::uint64_t changesfloor = 0;
    std::uint64_t inuse = 0;
    std::uint64_t limit = 0;
    OSErr lasterror = noErr;
};

// Made on first use and never destroyed, so that handles may still be
// disposed while the program exits; a plain pointer test keeps every call
// that reaches the table cheap.
Table* tableinstance = nullptr;
inline Table& table() {
    if (!tableinstance) [[unlikely]]
        tableinstance = new Table;
    return *tableinstance;
}

void publish(Table& t) {
    memory_detail::entries = t.entries.data();
    memory_detail::entrymask = t.entries.mask();
}

bool budgetallows(const Table& t, std::uint64_t extra) {
    return t.limit == 0 || t.inuse + extra <= t.limit;
}

// Blocks are kept when their handle is disposed and given to the next handle
// of the same size class: the interpreter makes and disposes several small
// handles for every handler it runs (its variables and their values), and
// the record cache a dozen for every record it reads and as many for the
// record it drops. Every capacity from 16 to 64 bytes is a class; above,
// up to 2 KB, capacities are rounded up to a multiple of 64 bytes, each a
// class. The handle ids still change, so stale handles are caught as ever.
// Sanitizer builds free every block and keep capacities exact, so that a
// use after disposal or past the end is found.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_KEEP_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_KEEP_SMALL_BLOCKS 0
#endif
#endif
#ifndef VELMORA_KEEP_SMALL_BLOCKS
#define VELMORA_KEEP_SMALL_BLOCKS 1
#endif

constexpr std::uint32_t exactkept = 64;     // every capacity up to this is a class
constexpr std::uint32_t keptstep = 64;      // above, classes are this far apart
constexpr std::uint32_t largestkept = 2048;
constexpr std::uint32_t keptclasses = (exactkept - minimumCapacity + 1) + (largestkept - exactkept) / keptstep;
constexpr int keptperclass = 32;

std::uint32_t roundcapacity(std::uint32_t size) {
    if (size <= minimumCapacity) return minimumCapacity;
    if (VELMORA_KEEP_SMALL_BLOCKS && size > exactkept && size <= largestkept)
        return (size + keptstep - 1) / keptstep * keptstep;
    return size;
}

// The class of a block of capacity bytes; keptclasses when such blocks are
// not kept (a block grown by resize may have any capacity).
constexpr std::uint32_t classof(std::uint32_t capacity) {
    if (capacity < minimumCapacity) return keptclasses;
    if (capacity <= exactkept) return capacity - minimumCapacity;
    if (capacity > largestkept || capacity % keptstep != 0) return keptclasses;
    return (exactkept - minimumCapacity) + (capacity - exactkept) / keptstep;
}
static_assert(classof(minimumCapacity) == 0 && classof(exactkept + keptstep) == exactkept - minimumCapacity + 1 &&
              classof(largestkept) == keptclasses - 1);

struct KeptBlocks {
    std::uint8_t* blocks[keptclasses][keptperclass];
    std::uint8_t counts[keptclasses];
};
constinit KeptBlocks kept{};

inline std::uint8_t* takeblock(std::uint32_t capacity, bool clear) {
    if (VELMORA_KEEP_SMALL_BLOCKS) {
        const std::uint32_t c = classof(capacity);
        if (c < keptclasses && kept.counts[c] > 0) {
            std::uint8_t* block = kept.blocks[c][--kept.counts[c]];
            if (clear) std::memset(block, 0, capacity);
            return block;
        }
    }
    return static_cast<std::uint8_t*>(clear ? std::calloc(capacity, 1) : std::malloc(capacity));
}

inline void giveblock(std::uint8_t* block, std::uint32_t capacity) {
    if (VELMORA_KEEP_SMALL_BLOCKS && block) {
        const std::uint32_t c = classof(capacity);
        if (c < keptclasses && kept.counts[c] < keptperclass) {
            kept.blocks[c][kept.counts[c]++] = block;
            return;
        }
    }
    std::free(block);
}

// Any handle: the sizes, limits and failures the kept blocks do not cover.
[[gnu::noinline]] Handle allocate(Size byteCount, bool clear) {
    Table& t = table();
    if (byteCount < 0 || static_cast<std::uint32_t>(byteCount) > maximumBlock) {
        t.lasterror = memFullErr;
        return {};
    }
    std::uint32_t size = static_cast<std::uint32_t>(byteCount);
    std::uint32_t capacity = roundcapacity(size);
    if (!budgetallows(t, capacity)) {
        t.lasterror = memFullErr;
        return {};
    }
    std::uint8_t* data = takeblock(capacity, clear);
    if (!data) {
        velmemory::notefailure();
        t.lasterror = memFullErr;
        return {};
    }
    Entry* claimed = t.entries.claim();
    if (!claimed) {
        giveblock(data, capacity);
        t.lasterror = memFullErr;
        return {};
    }
    if (t.entries.data() != memory_detail::entries) [[unlikely]]
        publish(t);  // the table doubled
    Entry& e = *claimed;
    e.data = data;
    e.size = size;
    e.capacity = capacity;
    e.front = 0;
    e.appends = 0;
    e.flags = 0;
    e.changes = std::max(e.changes, t.changesfloor) + 1;
    t.inuse += capacity;
    t.lasterror = noErr;
    return Handle(e.liveid);
}

// The common handle: a small block whose class has one kept, no testing
// limit, and a free slot without doubling the table. Inline and without
// calls, so that it saves no registers; everything else goes to allocate.
[[gnu::always_inline]] inline Handle allocatekept(Size byteCount, bool clear) {
    Table* t = tableinstance;
    const auto size = static_cast<std::uint32_t>(byteCount);  // a negative count is very large here
    if (!VELMORA_KEEP_SMALL_BLOCKS || !t || t->limit != 0 || size > largestkept ||
        2 * (t->entries.live() + 1) > std::size_t(t->entries.mask()) + 1) [[unlikely]]
        return allocate(byteCount, clear);
    const std::uint32_t capacity = roundcapacity(size);
    const std::uint32_t c = classof(capacity);
    if (kept.counts[c] == 0) [[unlikely]]
        return allocate(byteCount, clear);
    Entry* claimed = t->entries.claimfree();  // fewer than half of the slots are in use
    std::uint8_t* data = kept.blocks[c][--kept.counts[c]];
    if (clear) std::memset(data, 0, capacity);
    Entry& e = *claimed;
    e.data = data;
    e.size = size;
    e.capacity = capacity;
    e.front = 0;
    e.appends = 0;
    e.flags = 0;
    e.changes = std::max(e.changes, t->changesfloor) + 1;
    t->inuse += capacity;
    t->lasterror = noErr;
    return Handle(e.liveid);
}

// Grows or shrinks a block's storage; keeps the data. Fails for a locked
// block that would have to move.
bool resize(Table& t, Entry& e, std::uint32_t size) {
    if (size <= e.capacity) {
        e.size = size;
        return true;
    }
    if (e.flags & flagLocked) return false;
    if (e.front) {
        // Bytes dropped from the front: the block begins at its storage again.
        std::uint8_t* storage = e.data - e.front;
        std::memmove(storage, e.data, e.size);
        e.data = storage;
        e.capacity += e.front;
        e.front = 0;
        if (size <= e.capacity) {
            e.size = size;
            return true;
        }
    }
    std::uint64_t wanted = std::max<std::uint64_t>(size, std::uint64_t(e.capacity) + e.capacity / 2);
    wanted = std::min<std::uint64_t>(wanted, maximumBlock);
    if (!budgetallows(t, wanted - e.capacity)) {
        wanted = size;
        if (!budgetallows(t, wanted - e.capacity)) return false;
    }
    auto* data = static_cast<std::uint8_t*>(std::realloc(e.data, wanted));
    if (!data) {
        velmemory::notefailure();
        return false;
    }
    t.inuse += wanted - e.capacity;
    e.data = data;
    e.capacity = static_cast<std::uint32_t>(wanted);
    e.size = size;
    return true;
}

Entry* entryfor(Handle h) {
    Entry* e = memory_detail::lookup(h);
    table().lasterror = e ? noErr : nilHandleErr;
    return e;
}

} // namespace

Handle NewHandle(Size byteCount) { return allocatekept(byteCount, false); }
Handle NewHandleClear(Size byteCount) { return allocatekept(byteCount, true); }

void DisposeHandle(Handle h) {
    Table& t = table();
    Entry* e = memory_detail::lookup(h);
    if (!e) {
        t.lasterror = h ? nilHandleErr : noErr;
        return;
    }
    giveblock(e->data - e->front, e->capacity + e->front);
    t.inuse -= e->capacity + e->front;
    // The other fields stay as they are: a free entry answers no id, and the
    // next handle to claim it sets them all.
    ++e->changes;
    if (e->changes > t.changesfloor) t.changesfloor = e->changes;
    t.entries.release(*e);
    t.lasterror = noErr;
}

bool IsValidHandle(Handle h) { return memory_detail::lookup(h) != nullptr; }

Size GetHandleSize(Handle h) {
    Entry* e = entryfor(h);
    return e ? static_cast<Size>(e->size) : 0;
}

void SetHandleSize(Handle h, Size newSize) {
    Table& t = table();
    Entry* e = memory_detail::lookup(h);
    if (!e) {
        t.lasterror = nilHandleErr;
        return;
    }
    if (newSize < 0 || static_cast<std::uint32_t>(newSize) > maximumBlock) {
        t.lasterror = memFullErr;
        return;
    }
    ++e->changes;
    if (static_cast<std::uint32_t>(newSize) <= e->capacity) {
        // Within the block's room: nothing moves.
        e->size = static_cast<std::uint32_t>(newSize);
        t.lasterror = noErr;
        return;
    }
    t.lasterror = resize(t, *e, static_cast<std::uint32_t>(newSize)) ? noErr : memFullErr;
}

OSErr MemError() { return table().lasterror; }

void HLock(Handle h) {
    if (Entry* e = entryfor(h)) e->flags |= flagLocked;
}
void HUnlock(Handle h) {
    if (Entry* e = entryfor(h)) e->flags &= std::uint8_t(~flagLocked);
}
SInt8 HGetState(Handle h) {
    Entry* e = entryfor(h);
    return e ? static_cast<SInt8>(e->flags) : 0;
}
void HSetState(Handle h, SInt8 flags) {
    if (Entry* e = entryfor(h))
        e->flags = static_cast<std::uint8_t>(flags) & (flagLocked | flagPurgeable | flagResource);
}
void HPurge(Handle h) {
    if (Entry* e = entryfor(h)) e->flags |= flagPurgeable;
}
void HNoPurge(Handle h) {
    if (Entry* e = entryfor(h)) e->flags &= std::uint8_t(~flagPurgeable);
}
void HSetRBit(Handle h) {
    if (Entry* e = entryfor(h)) e->flags |= flagResource;
}
void HClrRBit(Handle h) {
    if (Entry* e = entryfor(h)) e->flags &= std::uint8_t(~flagResource);
}

OSErr PtrToHand(const void* src, Handle* dst, Size count) {
    *dst = NewHandle(count);
    if (!*dst) return MemError();
    if (count > 0) std::memcpy(deref(*dst), src, static_cast<std::size_t>(count));
    return noErr;
}

OSErr PtrToXHand(const void* src, Handle dst, Size count) {
    SetHandleSize(dst, count);
    if (OSErr err = MemError()) return err;
    if (count > 0) std::memmove(deref(dst), src, static_cast<std::size_t>(count));
    return noErr;
}

OSErr HandToHand(Handle* h) {
    Handle source = *h;
    Size size = GetHandleSize(source);
    if (OSErr err = MemError()) return err;
    Handle copy = NewHandle(size);
    if (!copy) return MemError();
    if (size > 0) std::memcpy(deref(copy), derefread(source), static_cast<std::size_t>(size));
    *h = copy;
    return noErr;
}

OSErr PtrAndHand(const void* src, Handle dst, Size count) {
    Table& t = table();
    Entry* e = entryfor(dst);
    if (!e) return nilHandleErr;
    if (count <= 0) return noErr;
    ++e->changes;
    ++e->appends;
    const std::uint32_t old = e->size;
    const std::uint64_t size = static_cast<std::uint64_t>(old) + static_cast<std::uint64_t>(count);
    if (size <= e->capacity) {
        e->size = static_cast<std::uint32_t>(size);  // within the block's room: nothing moves
    } else if (size > maximumBlock || !resize(t, *e, static_cast<std::uint32_t>(size))) {
        t.lasterror = memFullErr;
        return memFullErr;
    }
    std::memmove(e->data + old, src, static_cast<std::size_t>(count));
    return noErr;
}

OSErr HandAndHand(Handle src, Handle dst) {
    Size count = GetHandleSize(src);
    if (OSErr err = MemError()) return err;
    Size old = GetHandleSize(dst);
    if (OSErr err = MemError()) return err;
    if (count <= 0) return noErr;
    SetHandleSize(dst, old + count);
    if (OSErr err = MemError()) return err;
    // src may be dst: read the source after the resize.
    std::memmove(deref(dst) + old, derefread(src), static_cast<std::size_t>(count));
    return noErr;
}

void dropfront(Handle h, Size count) {
    Table& t = table();
    Entry* e = memory_detail::lookup(h);
    if (!e) {
        t.lasterror = nilHandleErr;
        return;
    }
    t.lasterror = noErr;
    if (count <= 0) return;
    ++e->changes;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<Size>(count, e->size));
    const std::uint32_t left = e->size - n;
    if ((e->flags & flagLocked) || e->front + n > left) {
        // A locked block stays where it is; an unlocked one moves what is left
        // to its storage's start once that is cheaper than the room it frees.
        std::uint8_t* storage = (e->flags & flagLocked) ? e->data : e->data - e->front;
        std::memmove(storage, e->data + n, left);
        if (storage != e->data) {
            e->capacity += e->front;
            e->front = 0;
            e->data = storage;
        }
    } else {
        e->data += n;
        e->capacity -= n;
        e->front += n;
    }
    e->size = left;
}

long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2) {
    Size size = GetHandleSize(h);
    if (MemError() || offset < 0 || offset > size) return -1;
    long start = offset;
    long length = len1;
    if (ptr1) {
        if (len1 < 0) return -1;
        if (len1 > 0) {
            const std::uint8_t* base = derefread(h);
            const auto* pat = static_cast<const std::uint8_t*>(ptr1);
            const std::uint8_t* found = std::search(base + offset, base + size, pat, pat + len1);
            if (found == base + size) return -1;
            start = found - base;
        }
    } else if (len1 < 0 || offset + len1 > size) {
        length = size - offset;
    }
    if (!ptr2) return start;
    if (len2 < 0) return -1;
    Size newsize = static_cast<Size>(size - length + len2);
    if (len2 > length) {
        SetHandleSize(h, newsize);
        if (MemError()) return -1;
    }
    std::uint8_t* base = deref(h);
    std::memmove(base + start + len2, base + start + length, static_cast<std::size_t>(size - start - length));
    std::memcpy(base + start, ptr2, static_cast<std::size_t>(len2));
    if (len2 < length) SetHandleSize(h, newsize);
    return start + len2;
}

// Plain blocks carry their size in a 16-byte header before the data.
namespace {
constexpr std::size_t ptrheader = 16;
}

namespace velmemory {

namespace {
// Any thread's allocation may spend it; only the main thread takes it again.
std::atomic<void*> reserve{nullptr};
bool reservetaken = false;

// Address space mapped and never touched: it costs no memory, and given
// back it is room for whatever the allocator maps next.
bool takereserve() {
    void* at = mmap(nullptr, reservebytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return false;
    reserve.store(at);
    return true;
}

// Allocations that failed since the last pass of the event loop ended, and
// the passes in a row that met one while the reserve could not be held.
std::atomic<unsigned> failures{0};
unsigned failedpasses = 0;

// The allocator of C++ found no memory: the reserve goes, and the allocation
// is tried again; with nothing left to give, it fails.
void spendreserve() {
    failures.fetch_add(1, std::memory_order_relaxed);
    void* held = reserve.exchange(nullptr);
    if (!held) throw std::bad_alloc();
    munmap(held, reservebytes);
}
} // namespace

bool keepreserve() {
    if (!reserve.load() && !takereserve()) return false;
    reservetaken = true;
    std::set_new_handler(spendreserve);
    return true;
}

bool reserveready() { return !reservetaken || reserve.load() || takereserve(); }

void notefailure() { failures.fetch_add(1, std::memory_order_relaxed); }

bool exhausted() {
    const bool failed = failures.exchange(0, std::memory_order_relaxed) > 0;
    if (reserveready()) {
        failedpasses = 0;
        return false;
    }
    if (failed) ++failedpasses;
    return failedpasses >= exhaustedpasses;
}

namespace {

// Chunks of large pages that pixel buffers are cut from: each is handed out
// from its start on, and counts its live blocks.
struct PixelChunk {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;  // a multiple of largeblock
    std::size_t used = 0;
    std::size_t live = 0;
};

struct PixelChunks {
    std::mutex lock;
    std::vector<PixelChunk> chunks;
};

PixelChunks& pixelchunks() {
    static PixelChunks* chunks = new PixelChunks;  // blocks may be freed during exit
    return *chunks;
}

// Maps a chunk on large-page boundaries: a larger mapping, cut down.
std::uint8_t* mapchunk(std::size_t size) {
    void* at = mmap(nullptr, size + largeblock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (start + largeblock - 1) & ~std::uintptr_t(largeblock - 1);
    if (aligned > start) munmap(at, aligned - start);
    if (const std::uintptr_t end = start + size + largeblock; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    auto* base = reinterpret_cast<std::uint8_t*>(aligned);
    (void)madvise(base, size, MADV_HUGEPAGE);  // a hint: without large pages nothing changes
    return base;
}

constexpr std::size_t pixelalign = 64;

} // namespace

void* allocatepixels(std::size_t bytes) {
    if (bytes < pixelblock || !VELMORA_KEEP_SMALL_BLOCKS) {
        void* block = std::malloc(bytes);
        if (!block) notefailure();
        return block;
    }
    if (!reserveready() || bytes > std::size_t(-1) / 2) {
        notefailure();
        return nullptr;
    }
    const std::size_t need = (bytes + pixelalign - 1) & ~(pixelalign - 1);
    PixelChunks& p = pixelchunks();
    std::lock_guard<std::mutex> hold(p.lock);
    for (PixelChunk& c : p.chunks)
        if (c.size - c.used >= need) {
            std::uint8_t* block = c.base + c.used;
            c.used += need;
            ++c.live;
            return block;
        }
    const std::size_t size = (need + largeblock - 1) & ~(largeblock - 1);
    std::uint8_t* base = nullptr;
    try {
        if (p.chunks.size() == p.chunks.capacity()) p.chunks.reserve(2 * p.chunks.size() + 4);
        base = mapchunk(size);
    } catch (const std::bad_alloc&) {
    }
    if (!base) {
        notefailure();
        return nullptr;
    }
    p.chunks.push_back(PixelChunk{base, size, need, 1});
    return base;
}

void* allocatelarge(std::size_t bytes) {
    if (bytes >= largeblock) return allocatepixels(bytes);
    void* block = std::malloc(bytes);
    if (!block) notefailure();
    return block;
}

void freelarge(void* block, std::size_t bytes) {
    if (bytes >= largeblock) freepixels(block, bytes);
    else std::free(block);
}

void freepixels(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes < pixelblock || !VELMORA_KEEP_SMALL_BLOCKS) {
        std::free(block);
        return;
    }
    PixelChunks& p = pixelchunks();
    std::lock_guard<std::mutex> hold(p.lock);
    const auto* at = static_cast<const std::uint8_t*>(block);
    for (std::size_t i = 0; i < p.chunks.size(); ++i) {
        PixelChunk& c = p.chunks[i];
        if (at < c.base || at >= c.base + c.size) continue;
        if (--c.live > 0) return;
        c.used = 0;
        // One empty chunk stays for the next window; any other goes back.
        bool another = false;
        for (std::size_t j = 0; j < p.chunks.size(); ++j)
            another = another || (j != i && p.chunks[j].live == 0 && p.chunks[j].size >= largeblock);
        if (another || c.size > largeblock) {
            munmap(c.base, c.size);
            p.chunks.erase(p.chunks.begin() + std::ptrdiff_t(i));
        }
        return;
    }
}

} // namespace velmemory

static Ptr allocateptr(Size byteCount, bool clear) {
    Table& t = table();
    if (byteCount < 0 || static_cast<std::uint32_t>(byteCount) > maximumBlock ||
        !budgetallows(t, std::uint64_t(byteCount) + ptrheader)) {
        t.lasterror = memFullErr;
        return nullptr;
    }
    std::size_t total = static_cast<std::size_t>(byteCount) + ptrheader;
    const bool large = total >= velmemory::largeblock;
    auto* block = static_cast<std::uint8_t*>(clear && !large ? std::calloc(total, 1) : velmemory::allocatelarge(total));
    if (!block && clear && !large) velmemory::notefailure();  // allocatelarge notes its own
    if (!block) {
        t.lasterror = memFullErr;
        return nullptr;
    }
    if (clear && large) std::memset(block, 0, total);
    std::memcpy(block, &byteCount, sizeof byteCount);
    t.inuse += total;
    t.lasterror = noErr;
    return block + ptrheader;
}

Ptr NewPtr(Size byteCount) { return allocateptr(byteCount, false); }
Ptr NewPtrClear(Size byteCount) { return allocateptr(byteCount, true); }

Size GetPtrSize(Ptr p) {
    if (!p) return 0;
    Size size;
    std::memcpy(&size, p - ptrheader, sizeof size);
    return size;
}

void DisposePtr(Ptr p) {
    if (!p) return;
    Table& t = table();
    const std::size_t total = static_cast<std::size_t>(GetPtrSize(p)) + ptrheader;
    t.inuse -= total;
    velmemory::freelarge(p - ptrheader, total);
    t.lasterror = noErr;
}

void BlockMove(const void* src, void* dst, Size count) {
    if (count > 0) std::memmove(dst, src, static_cast<std::size_t>(count));
}
void BlockMoveData(const void* src, void* dst, Size count) { BlockMove(src, dst, count); }
void BlockZero(void* dst, Size count) {
    if (count > 0) std::memset(dst, 0, static_cast<std::size_t>(count));
}

static std::uint64_t readhostavailable() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return std::uint64_t(1) << 31;
    char line[256];
    std::uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long value;
        if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kb = value;
            break;
        }
    }
    std::fclose(f);
    return kb ? kb * 1024 : std::uint64_t(1) << 31;
}

// The host's available memory is read again when a reading is older than a
// quarter of a second (the clock is consulted once in 64 calls), or sooner
// once the blocks held here grew by a sixteenth of it; in between it is the
// last reading less what was allocated since. Memory checks run before
// every allocation that grows with user data, so a reading per call would
// cost more than the allocations themselves.
static std::uint64_t hostavailable(const Table& t) {
    static std::uint64_t reading = 0;
    static std::uint64_t inuseatreading = 0;
    static std::chrono::steady_clock::time_point readat;
    static unsigned calls = 0;
    std::uint64_t grown = t.inuse > inuseatreading ? t.inuse - inuseatreading : 0;
    // The clock is looked at once in 64 calls.
    bool stale = reading == 0 || grown > reading / 16;
    if (!stale && ++calls % 64 == 0) stale = std::chrono::steady_clock::now() - readat > std::chrono::milliseconds(250);
    if (stale) {
        reading = readhostavailable();
        inuseatreading = t.inuse;
        readat = std::chrono::steady_clock::now();
        grown = 0;
    }
    return reading > grown ? reading - grown : 0;
}

std::uint64_t AvailableMemory() {
    const Table& t = table();
    std::uint64_t host = hostavailable(t);
    if (t.limit == 0) return host;
    std::uint64_t left = t.limit > t.inuse ? t.limit - t.inuse : 0;
    return std::min(host, left);
}

void SetMemoryLimitForTesting(std::uint64_t bytes) { table().limit = bytes; }
std::uint64_t MemoryInUse() { return table().inuse; }
std::size_t HandleCount() { return table().entries.live(); }
