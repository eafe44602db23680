// Shared machinery of the record and list packers: the growing output of a
// writer, blob reading, and the writers and readers of each sub-list. The
// list writers produce a list's data (entries, blobs, count) without the
// blob's length word; blobs() wraps them.
#pragma once

#include "platform/memory.h"
#include "storage/records.h"

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace packdetail {

// A list of what a reader or freer collects: the first count entries live
// in the caller's frame, so that the few entries a record usually has need
// no allocation; more go to the heap.
template <class T, std::size_t count> class stacklist {
public:
    std::pmr::vector<T>& items() { return items_; }

private:
    alignas(T) std::byte room_[count * sizeof(T)];
    std::pmr::monotonic_buffer_resource arena_{room_, sizeof room_};
    std::pmr::vector<T> items_{&arena_};
};

// Deepest nesting of group parts accepted in memory or in a stored list.
constexpr int maxdepth = 64;
// Growth beyond the need, so that most records are written without resizing.
constexpr Size slack = 10000;

// The output of a writer: a handle, its first free byte and its size.
struct output {
    Handle h;
    Size o;
    Size c;
    [[nodiscard]] OSErr room(Size need);
    [[nodiscard]] OSErr bytes(const void* p, Size n);
    [[nodiscard]] OSErr blob(const void* p, Size n);  // {u32 n, bytes, pad}
    [[nodiscard]] OSErr blob(Handle data);             // a null handle gives an empty blob
    [[nodiscard]] OSErr u16(UInt16 v);
    // A blob whose data a list writer produces: the length word is reserved
    // first and filled in after.
    template <class F> OSErr wrapped(F&& write) {
        Size at = o;
        if (OSErr err = bytes("\0\0\0\0", 4)) return err;
        if (OSErr err = write()) return err;
        UInt32 length = UInt32(o - at - 4);
        std::memcpy(deref(h) + at, &length, 4);
        if (length & 1) return bytes("", 1);
        return noErr;
    }
};

// Reads the blob at o, bounded by end, into a new handle (null and no
// advance when it is not all there, as a trailing blob that was cut off).
[[nodiscard]] OSErr readblob(const UInt8* base, Size end, Size& o, Handle* out);
[[nodiscard]] inline OSErr readblob(const UInt8* base, Size end, Size& o, hslot* out) {
    Handle h;
    OSErr err = readblob(base, end, o, &h);
    *out = h;
    return err;
}
// Passes over the blob at o; false when it is not all there.
bool skipblob(const UInt8* base, Size end, Size& o);

// List writers (the list stays in use, except as noted).
// packing drops alternate-data entries without data or of type 0 and takes
// list displays down; it is the mode of a list that is being given up.
[[nodiscard]] OSErr writespots(output& out, Handle list, bool packing, int depth);
[[nodiscard]] OSErr writeprops(output& out, Handle list);  // removes malformed entries from the list
[[nodiscard]] OSErr writealts(output& out, Handle list, bool packing);
[[nodiscard]] OSErr writeitems(output& out, Handle items, bool packing);

// List readers: turn a handle holding a stored list into the memory form.
// On an error the handle is left as it was and nothing is kept.
[[nodiscard]] OSErr readspots(Handle list, int depth);
[[nodiscard]] OSErr readprops(Handle list);
[[nodiscard]] OSErr readalts(Handle list);
[[nodiscard]] OSErr readitems(Handle items);

// Frees every handle one part owns (its live text record and native control
// included) and clears its slots.
[[nodiscard]] OSErr freepart(spot& part);
// Frees everything the fixed part of a record of the given kind owns.
[[nodiscard]] OSErr freeslots(UInt8* fixed, UInt16 kind);

} // namespace packdetail
