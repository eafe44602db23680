// Shared machinery of the record and list packers: the growing output of a
// writer, blob reading, and the writers and readers of each sub-list. The
// list writers produce a list's data (entries, blobs, count) without the
// blob's length word; blobs() wraps them.
#pragma once

#include "platform/memory.h"
#include "storage/records.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace packdetail {

// A list of what a reader or freer collects: the first count entries live
// in the caller's frame, so that the few entries a record usually has need
// no allocation; more go to the heap (std::bad_alloc when there is none,
// the list unchanged). Entries are plain records, copied as bytes.
template <class T, std::size_t count> class stacklist {
    static_assert(std::is_trivially_copyable_v<T> && count > 0);

public:
    stacklist() = default;
    stacklist(const stacklist&) = delete;
    stacklist& operator=(const stacklist&) = delete;

    void push_back(const T& item) {
        if (size_ == capacity_) grow(2 * capacity_);
        data_[size_++] = item;
    }
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n);
    }
    void pop_back() { --size_; }
    T& back() { return data_[size_ - 1]; }
    T& operator[](std::size_t i) { return data_[i]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }

private:
    void grow(std::size_t n) {
        auto bigger = std::make_unique<T[]>(n);
        std::memcpy(static_cast<void*>(bigger.get()), data_, size_ * sizeof(T));
        heap_ = std::move(bigger);
        data_ = heap_.get();
        capacity_ = n;
    }

    T room_[count];
    T* data_ = room_;
    std::size_t size_ = 0, capacity_ = count;
    std::unique_ptr<T[]> heap_;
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

// Reads the blob at o, bounded by end, into a new handle. A blob that is
// not all there (its length word or bytes cut off, as in a record that ends
// early) is absent: *out stays null, o stays where it is and the answer is
// noErr, so every later blob is absent too. Inline: a record's reader calls
// it for every blob.
[[nodiscard]] inline OSErr readblob(const UInt8* base, Size end, Size& o, Handle* out) {
    *out = {};
    if (!base || end - o < 4) return noErr;
    UInt32 length = loadrec<UInt32>(base + o);
    if (length > UInt32(end - o - 4)) return noErr;
    Handle h = NewHandle(Size(length));
    if (!h) return MemError();
    if (length) std::memcpy(deref(h), base + o + 4, length);
    o += 4 + Size(length) + Size(length & 1);
    *out = h;
    return noErr;
}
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
// readspots for a stored list of size bytes at base: the parts' blobs are
// copied straight from base and the entries written into *list, which is
// made (of the entries' size) when it is null, as for a list lying in a
// record's block. On an error *list is left as it was (null when it was).
[[nodiscard]] OSErr readspotsfrom(const UInt8* base, Size size, Handle* list, int depth);
[[nodiscard]] OSErr readprops(Handle list);
// readprops for a stored list of size bytes at base, as readspotsfrom.
[[nodiscard]] OSErr readpropsfrom(const UInt8* base, Size size, Handle* list);
[[nodiscard]] OSErr readalts(Handle list);
[[nodiscard]] OSErr readitems(Handle items);

// Frees every handle one part owns (its live text record and native control
// included) and clears its slots.
[[nodiscard]] OSErr freepart(spot& part);
// Frees everything the fixed part of a record of the given kind owns.
[[nodiscard]] OSErr freeslots(UInt8* fixed, UInt16 kind);

} // namespace packdetail
