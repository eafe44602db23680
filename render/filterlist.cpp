/*
 * Keeps filters in one packed handle: a two-byte count, then variable-length records that each
 * start with their own length. Nothing stores where a record begins, so access by index or name
 * walks the lengths from the front again on each call. The stored count and the records reached
 * can differ, because the walk stops at the first record whose lengths do not fit. Edits work on
 * the bytes of the list and then bring the count in line, while lookups hand out copies.
 */
#include "render/filterlist.h"

#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "platform/memory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes through memcpy because names and data of odd length leave later records unaligned. Byte
// order is the machine's own.
UInt32 get32(const UInt8* p) {
    UInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}
void put32(UInt8* p, UInt32 v) { std::memcpy(p, &v, 4); }
UInt16 get16(const UInt8* p) {
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// Offsets of the records the list's stored lengths reach, in order, with the
// end of the last one; the walk stops at the first record that fails.
struct walk {
    // With records of 20 and 30 bytes, starts holds 2 and 22, and end is 52.
    std::vector<Size> starts;
    Size end = 2;
};

walk walklist(Handle list) {
    walk w;
    Size size = 0;
    const UInt8* bytes = list ? derefreadsize(list, &size) : nullptr;
    if (!bytes || size < 2) return w;
    const UInt16 count = get16(bytes);
    if (count > maxfilters) return w;
    Size at = 2;
    for (UInt16 i = 0; i < count; ++i) {
        // The order of these checks matters: a whole header must remain before its length and name
        // length are read. A length below the header's is refused, so the walk always moves
        // forward.
        if (size - at < filterheader) break;
        const UInt32 length = get32(bytes + at);
        if (length < filterheader || length > UInt32(size - at)) break;
        // Lets the other functions copy the name of any record reached without checking its bounds
        // again.
        if (UInt32(filterheader + bytes[at + 10]) > length) break;
        w.starts.push_back(at);
        at += Size(length);
    }
    w.end = at;
    return w;
}

// The bounds of record index, false when the walk does not reach it.
bool recordat(Handle list, SInt32 index, Size* start, Size* length) {
    if (index < 0) return false;
    walk w = walklist(list);
    if (size_t(index) >= w.starts.size()) return false;
    *start = w.starts[size_t(index)];
    *length = (size_t(index) + 1 < w.starts.size() ? w.starts[size_t(index) + 1] : w.end) - *start;
    return true;
}

Handle copyrecord(Handle list, Size start, Size length) {
    Handle copy = NewHandle(length);
    // The list is dereferenced after the allocation, since NewHandle may move blocks.
    if (copy) std::memcpy(deref(copy), derefread(list) + start, size_t(length));
    return copy;
}

bool namematches(Handle list, Size start, ConstStr255Param name) {
    Str255 own;
    const UInt8* p = derefread(list) + start + 10;
    std::memcpy(own, p, size_t(p[0]) + 1);
    return myequalstring(own, name) != 0;
}

} // namespace

// Gives the stored count without looking at the records; a count above maxfilters reads as 0.
UInt16 countfilters(Handle list) {
    Size size = 0;
    const UInt8* bytes = list ? derefreadsize(list, &size) : nullptr;
    if (!bytes || size < 2) return 0;
    const UInt16 count = get16(bytes);
    return count > maxfilters ? 0 : count;
}

void setfiltercount(Handle list, UInt16 count) {
    if (list && GetHandleSize(list) >= 2) std::memcpy(deref(list), &count, 2);
}

// Packs length, type, a zero byte, the enabled byte, the name with its length byte, the data
// length and the data. With a 4-character name, the characters take offsets 11 to 14 and the data
// length goes at 15. A null name or null data counts as empty.
Handle flattenFilterInfo(OSType type, SInt16 enabled, ConstStr255Param name, Handle data) {
    const Size namelength = name ? name[0] : 0;
    const Size datalength = data ? GetHandleSize(data) : 0;
    const Size length = filterheader + namelength + datalength;
    Handle record = NewHandleClear(length);
    if (!record) return {};
    UInt8* p = deref(record);
    put32(p, UInt32(length));
    put32(p + 4, type);
    p[8] = 0;
    p[9] = enabled ? 1 : 0;
    p[10] = UInt8(namelength);
    if (namelength) std::memcpy(p + 11, name + 1, size_t(namelength));
    put32(p + 11 + namelength, UInt32(datalength));
    if (datalength) std::memcpy(p + filterheader + namelength, derefread(data), size_t(datalength));
    return record;
}

int unFlattenFilterInfo(Handle record, OSType* type, UInt8* reserved, UInt8* enabled, Str255 name,
                        UInt32* datalength, Handle* data) {
    // All outputs are cleared first, so each failure below leaves them empty.
    if (type) *type = 0;
    if (reserved) *reserved = 0;
    if (enabled) *enabled = 0;
    if (name) name[0] = 0;
    if (datalength) *datalength = 0;
    if (data) *data = {};
    Size size = 0;
    const UInt8* p = record ? derefreadsize(record, &size) : nullptr;
    if (!p || size < filterheader) return 0;
    const UInt32 length = get32(p);
    // The handle must hold exactly one record, with no bytes left over.
    if (length != UInt32(size)) return 0;
    const Size namelength = p[10];
    if (filterheader + namelength > size) return 0;
    const UInt32 n = get32(p + 11 + namelength);
    // A record without data is refused as well. The subtraction cannot go negative after the name
    // check above.
    if (n == 0 || n > UInt32(size - filterheader - namelength)) return 0;
    Handle copy = NewHandle(Size(n));
    if (!copy) return 0;
    // Fetched again because the allocation may have moved the record.
    p = derefread(record);
    std::memcpy(deref(copy), p + filterheader + namelength, n);
    if (type) *type = get32(p + 4);
    if (reserved) *reserved = p[8];
    if (enabled) *enabled = p[9];
    if (name) std::memcpy(name, p + 10, size_t(namelength) + 1);
    if (datalength) *datalength = n;
    // The copy becomes the caller's to dispose of; when nobody asks for it, it is released here.
    if (data)
        *data = copy;
    else
        DisposeHandle(copy);
    return 1;
}

SInt16 addfilter(Handle* list, Handle record) {
    if (!*list) {
        *list = NewHandleClear(2);
        if (!*list) return errnomemory;
    }
    const UInt16 count = countfilters(*list);
    if (count >= maxfilters) return errtoomanyfilters;
    // Such a short handle counted as 0 above, and the count written below fills the two bytes.
    if (GetHandleSize(*list) < 2) {
        SetHandleSize(*list, 2);
        if (MemError()) return errnomemory;
    }
    // Appended before the count is raised; the other way round, a failure would leave the count
    // one ahead of the records.
    if (record && HandAndHand(record, *list) != noErr) return errnomemory;
    setfiltercount(*list, UInt16(count + 1));
    return 0;
}

SInt16 setfilterbyidx(Handle* list, Handle record, SInt32 index) {
    if (!*list) {
        *list = NewHandleClear(2);
        if (!*list) return errnomemory;
    }
    Size start = 0, length = 0;
    // An index outside the list, or one the walk cannot reach, appends instead of replacing.
    if (index < 0 || index >= countfilters(*list) || !recordat(*list, index, &start, &length))
        return addfilter(list, record);
    // The new list is made aside, so a failure leaves the old one whole.
    const Size total = GetHandleSize(*list);
    const Size newlength = record ? GetHandleSize(record) : 0;
    // Replacing the 20-byte record at 2 in a 52-byte list by one of 25 bytes makes 57 bytes; the
    // 30 bytes after it move from 22 to 27.
    Handle made = NewHandle(total - length + newlength);
    if (!made) return errnomemory;
    UInt8* out = deref(made);
    const UInt8* in = derefread(*list);
    std::memcpy(out, in, size_t(start));
    if (newlength) std::memcpy(out + start, derefread(record), size_t(newlength));
    std::memcpy(out + start + newlength, derefread(*list) + start + length, size_t(total - start - length));
    // The result goes back into the same handle, so other holders of the list keep a valid one.
    SetHandleSize(*list, GetHandleSize(made));
    if (MemError()) {
        DisposeHandle(made);
        return errnomemory;
    }
    std::memcpy(deref(*list), derefread(made), size_t(GetHandleSize(made)));
    DisposeHandle(made);
    return 0;
}

// Returns 0 whether or not a record was removed.
SInt16 killfilterbyidx(Handle list, SInt32 index) {
    Size start = 0, length = 0;
    if (!list || index < 0 || index >= countfilters(list) || !recordat(list, index, &start, &length)) return 0;
    // Shrinking in place: nothing to allocate, nothing to lose.
    const Size total = GetHandleSize(list);
    UInt8* p = deref(list);
    // The ranges can overlap, hence memmove. The tail must move before the handle shrinks, or its
    // last bytes would be cut off.
    std::memmove(p + start, p + start + length, size_t(total - start - length));
    SetHandleSize(list, total - length);
    setfiltercount(list, UInt16(countfilters(list) - 1));
    return 0;
}

// Offset 0 means failure, as records start at 2. An index equal to the count gives the end of the
// last record: for two records of 20 and 30 bytes, index 2 gives 52.
Size getfilteroffsetbyidx(Handle list, SInt32 index) {
    const UInt16 count = countfilters(list);
    if (!list || count == 0 || index > count) return 0;
    if (index <= 0) return 2;
    walk w = walklist(list);
    if (size_t(index) > w.starts.size()) return 0;
    return size_t(index) == w.starts.size() ? w.end : w.starts[size_t(index)];
}

// The caller owns the copy; changing it leaves the list as it was.
Handle getfilterbyidx(Handle list, SInt32 index) {
    Size start = 0, length = 0;
    if (!recordat(list, index, &start, &length)) return {};
    return copyrecord(list, start, length);
}

Handle getfilterbyname(Handle list, ConstStr255Param name) {
    UInt16 index = 0;
    if (!filternametoidx(list, name, &index)) return {};
    return getfilterbyidx(list, index);
}

// The first of several equal names wins. When none matches, index is left at 65535.
int filternametoidx(Handle list, ConstStr255Param name, UInt16* index) {
    *index = 65535;
    walk w = walklist(list);
    for (size_t i = 0; i < w.starts.size(); ++i)
        if (namematches(list, w.starts[i], name)) {
            *index = UInt16(i);
            return 1;
        }
    return 0;
}

// The name buffer must have room for a full Str255.
int filteridxtoname(Handle list, SInt32 index, Str255 name) {
    name[0] = 0;
    Size start = 0, length = 0;
    if (!recordat(list, index, &start, &length)) return 0;
    const UInt8* p = derefread(list) + start + 10;
    std::memcpy(name, p, size_t(p[0]) + 1);
    return 1;
}

// Changes one byte in place, so the list keeps its size and its offsets stay valid.
int enablefilterbyidx(Handle list, SInt32 index, SInt16 flag) {
    Size start = 0, length = 0;
    if (!recordat(list, index, &start, &length)) return 0;
    deref(list)[start + 9] = flag ? 1 : 0;
    return 1;
}

// The result tells a missing record from a disabled one, as flag is 0 for both.
int getfilterenablebyidx(Handle list, SInt32 index, SInt16* flag) {
    *flag = 0;
    Size start = 0, length = 0;
    if (!recordat(list, index, &start, &length)) return 0;
    *flag = derefread(list)[start + 9] ? 1 : 0;
    return 1;
}

// Appends one line to text: key "Filters" with records Blur and Wave gives "Filters=Blur,Wave" and
// a return. A count of 0 adds nothing, not even the key.
void getfilterstring(Handle text, bool withkey, std::string_view key, Handle list) {
    if (!text || countfilters(list) == 0) return;
    walk w = walklist(list);
    std::string s;
    if (withkey) {
        s.append(key);
        s += '=';
    }
    for (size_t i = 0; i < w.starts.size(); ++i) {
        if (i) s += ',';
        const UInt8* p = derefread(list) + w.starts[i] + 10;
        s.append(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    s += '\r';
    (void)PtrAndHand(s.data(), text, Size(s.size()));  // a short text: nothing to report
}

