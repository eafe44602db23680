// Relocatable memory blocks named by 32-bit handle ids, and plain pointers.
//
// A Handle names an entry of one handle table. Ids are issued from 0x10000
// upward, one after another, and an id comes back only after every other id
// of the 32-bit range has been issued (platform/slottable.h), so a handle used
// after it was disposed is caught (it dereferences to null and its size reads
// as 0) for as long as the process is likely to run.
// Blocks keep the classic semantics the player relies on: a block may move
// when it grows unless it is locked; a locked block that cannot grow in place
// fails with memFullErr. MemError() reports the result of the last call.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <utility>
#if VELMORA_CHECKED_READS
#include "platform/sourceplace.h"
#endif

// --- handles -------------------------------------------------------------
Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
[[nodiscard]] OSErr MemError();
bool IsValidHandle(Handle h);

void HLock(Handle h);
void HUnlock(Handle h);
SInt8 HGetState(Handle h);            // bit 7 locked, bit 6 purgeable, bit 5 resource
void HSetState(Handle h, SInt8 flags);
void HPurge(Handle h);
void HNoPurge(Handle h);
void HSetRBit(Handle h);
void HClrRBit(Handle h);

// Copying and appending (results are noErr or memFullErr / nilHandleErr).
[[nodiscard]] OSErr PtrToHand(const void* src, Handle* dst, Size count);  // new handle holding a copy
[[nodiscard]] OSErr PtrToXHand(const void* src, Handle dst, Size count);  // resize dst and copy in
[[nodiscard]] OSErr HandToHand(Handle* h);                                // replace *h by a new copy
[[nodiscard]] OSErr PtrAndHand(const void* src, Handle dst, Size count);  // append bytes
[[nodiscard]] OSErr HandAndHand(Handle src, Handle dst);                  // append a handle's bytes

// Removes the first count bytes of the block (all of them when count is
// larger). An unlocked block keeps its storage and moves its start, and moves
// what is left only once the room dropped in front exceeds it, so removing
// the front of a text again and again costs the bytes removed, not the bytes
// kept. Counts as a change.
void dropfront(Handle h, Size count);

// Searches from offset for ptr1 (len1 bytes) and replaces it by ptr2 (len2);
// see the classic rules: a null ptr1 replaces len1 bytes at offset, a null ptr2
// only searches. Returns the offset after the replacement, or a negative value.
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2);

// --- plain blocks --------------------------------------------------------
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void BlockMove(const void* src, void* dst, Size count);
void BlockMoveData(const void* src, void* dst, Size count);
void BlockZero(void* dst, Size count);

// --- memory available ----------------------------------------------------
// Bytes that can still be allocated: the smaller of the host's available
// memory and the testing limit, if one is set. Never wraps.
std::uint64_t AvailableMemory();
// Tests make allocations fail by capping the bytes held in handles and pointers;
// 0 removes the cap.
void SetMemoryLimitForTesting(std::uint64_t bytes);
std::uint64_t MemoryInUse();
std::size_t HandleCount();

// --- dereferencing -------------------------------------------------------
// Every handle counts the changes that may have been made to its bytes or
// size: each Memory Manager call that resizes or writes a block, each
// allocation and disposal, and each deref, derefas and derefsize (they give
// a writable address, so they count as a change whether or not the caller
// writes). Readers that only read use derefread and derefreadsize, which
// leave the count alone. A cache of facts about a block's bytes (the line
// positions of a text) stays valid exactly while handlechanges(h) answers the
// number it noted; the count never goes back, also across the reuse of a
// table entry, so a number once noted never names other contents.
//
// The one rule for writers: code that keeps a block's address across other
// calls and writes through it later calls touchhandle(h) after writing.
namespace memory_detail {
struct Entry {
    std::uint8_t* data;
    std::uint64_t changes;
    std::uint32_t size;
    std::uint32_t capacity;
    std::uint32_t liveid;  // the id of the handle using the entry; 0 while it is free
    std::uint8_t flags;
    std::uint64_t appends;  // of the changes, the appends by PtrAndHand
    std::uint32_t front;    // bytes dropped from the front (dropfront), held before data
};
// The handle table's slots (platform/slottable.h: the id's low bits name the
// slot, and a slot answers only for the id it was last given).
extern Entry* entries;
extern std::uint32_t entrymask;

inline Entry* lookup(Handle h) {
    Entry* e = &entries[h.id & entrymask];
    return e->liveid == h.id ? e : nullptr;
}
} // namespace memory_detail

// Address of the block's first byte; null for a null or stale handle. Valid
// until the block is resized (unless locked) or disposed. Counts as a change.
inline std::uint8_t* deref(Handle h) {
    memory_detail::Entry* e = memory_detail::lookup(h);
    if (!e) return nullptr;
    ++e->changes;
    return e->data;
}
// A block's address as a T. With checked reads (VELMORA_CHECKED_READS: the
// sanitizer and Debug builds) a live block that is not empty must hold a whole
// T, else the read is reported with the caller's place and the process
// aborts; an empty block is an empty array, whose address is never read.
#if VELMORA_CHECKED_READS
namespace memory_detail {
// Reports a read of want bytes that a block of have bytes cannot hold, naming
// the caller's place, and aborts.
[[noreturn]] void badread(Handle h, std::uint64_t want, std::uint64_t have, const codeplace& where);
inline void checkread(Handle h, std::int64_t offset, std::uint64_t length, const codeplace& where) {
    const Entry* e = lookup(h);
    if (!e) return;
    if (offset < 0 || std::uint64_t(offset) + length > e->size) badread(h, std::uint64_t(offset) + length, e->size, where);
}
} // namespace memory_detail
// A record that ends in an array of as many entries as its block holds
// (a polygon's points, a colour table's colours) names the bytes before the
// array as its static headerbytes: a block of only those is whole.
template <class T> constexpr std::size_t wholebytes() {
    if constexpr (requires { T::headerbytes; })
        return T::headerbytes;
    else
        return sizeof(T);
}
template <class T> inline T* derefas(Handle h, codeplace where = codeplace::current()) {
    if (const memory_detail::Entry* e = memory_detail::lookup(h); e && e->size != 0 && e->size < wholebytes<T>())
        memory_detail::badread(h, wholebytes<T>(), e->size, where);
    return reinterpret_cast<T*>(deref(h));
}
#else
template <class T> inline T* derefas(Handle h) { return reinterpret_cast<T*>(deref(h)); }
#endif
// The block's address and size from one lookup, leaving MemError() alone: for
// hot paths that read many blocks. Null and 0 for a null or stale handle.
// Counts as a change.
inline std::uint8_t* derefsize(Handle h, Size* size) {
    memory_detail::Entry* e = memory_detail::lookup(h);
    if (!e) {
        *size = 0;
        return nullptr;
    }
    ++e->changes;
    *size = static_cast<Size>(e->size);
    return e->data;
}
// The same for reading only: no change is counted, so nothing may be written
// through the address.
inline const std::uint8_t* derefread(Handle h) {
    const memory_detail::Entry* e = memory_detail::lookup(h);
    return e ? e->data : nullptr;
}
inline const std::uint8_t* derefreadsize(Handle h, Size* size) {
    const memory_detail::Entry* e = memory_detail::lookup(h);
    *size = e ? static_cast<Size>(e->size) : 0;
    return e ? e->data : nullptr;
}
// Notes a change made through an address kept from an earlier deref.
inline void touchhandle(Handle h) {
    if (memory_detail::Entry* e = memory_detail::lookup(h)) ++e->changes;
}
// The handle's change count; 0 for a null or stale handle (a live handle's
// count is never 0).
inline std::uint64_t handlechanges(Handle h) {
    const memory_detail::Entry* e = memory_detail::lookup(h);
    return e ? e->changes : 0;
}
// The count of the changes that may have altered bytes already in the block:
// every change but an append by PtrAndHand, which leaves every byte before
// it as it was. A fact about bytes that lie before the block's end when it
// is noted (where the n-th line of a text begins) stays valid while this
// count is the one noted; like handlechanges it never goes back, and it is
// 0 only for a null or stale handle.
inline std::uint64_t handlerewrites(Handle h) {
    const memory_detail::Entry* e = memory_detail::lookup(h);
    return e ? e->changes - e->appends : 0;
}

// Owns a handle for the length of a scope and disposes of it on exit.
class HandleGuard {
public:
    HandleGuard() = default;
    explicit HandleGuard(Handle h) : handle_(h) {}
    ~HandleGuard() { reset(); }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    HandleGuard(HandleGuard&& other) noexcept : handle_(other.release()) {}
    HandleGuard& operator=(HandleGuard&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Handle get() const { return handle_; }
    Handle* out() { reset(); return &handle_; }
    Handle release() { return std::exchange(handle_, Handle{}); }
    void reset(Handle h = {}) {
        if (handle_) DisposeHandle(handle_);
        handle_ = h;
    }
    explicit operator bool() const { return bool(handle_); }

private:
    Handle handle_;
};

// Keeps a handle locked for the length of a scope, restoring its state after.
class HandleLock {
public:
    explicit HandleLock(Handle h) : handle_(h), state_(HGetState(h)) { HLock(h); }
    ~HandleLock() { HSetState(handle_, state_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

private:
    Handle handle_;
    SInt8 state_;
};
