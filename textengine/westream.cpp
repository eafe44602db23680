// Descriptor streams: the container of the keyed flavors 'WEst' and 'WERu'.
// A stream is one list of records of keyed items; the writer appends to a
// growing handle, the reader walks the handle in place. Every word the
// reader takes is checked against the handle: an overrun is -1702.
#include "storage/records.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr FourCharCode listtype = FOUR_CHAR_CODE("list");
constexpr FourCharCode recotype = FOUR_CHAR_CODE("reco");

OSErr ensure(WEStream* s, Size needed) {
    if (s->capacity - s->written >= needed) return noErr;
    const Size size = (s->written + needed + 255) / 256 * 256;
    SetHandleSize(s->h, size);
    if (OSErr err = MemError()) return err;
    s->capacity = size;
    return noErr;
}

OSErr append(WEStream* s, const void* data, Size count) {
    if (!s->h) return nilHandleErr;
    if (OSErr err = ensure(s, count)) return err;
    if (count) std::memcpy(deref(s->h) + s->written, data, std::size_t(count));
    s->written += count;
    return noErr;
}

void addword(WEStream* s, Size offset, UInt32 delta) {
    UInt8* p = deref(s->h) + offset;
    storerec(p, loadrec<UInt32>(p) + delta);
}

// A 32-bit word of the handle at offset, when it lies inside.
bool readword(Handle h, Size offset, UInt32* value) {
    Size size = 0;
    const UInt8* p = h ? derefreadsize(h, &size) : nullptr;
    if (!p || offset < 0 || offset > size - 4) return false;
    *value = loadrec<UInt32>(p + offset);
    return true;
}

// True when n bytes from offset lie inside the handle.
bool fits(Handle h, Size offset, UInt32 n) {
    const Size size = h ? GetHandleSize(h) : 0;
    return offset >= 0 && offset <= size && n <= UInt32(size - offset);
}

// Where a container's count and first item lie.
struct container {
    Size countAt;
    Size firstAt;  // the data-type word of the first item
    bool keyed;
};
OSErr opencontainer(const WEDataDesc* d, container* c) {
    if (d->type != listtype && d->type != recotype) return -1703;
    c->keyed = d->type == recotype;
    c->countAt = d->offset == 0 ? 16 : d->offset + 8;
    UInt32 reserved = 0;
    if (!readword(d->h, c->countAt + 4, &reserved)) return weMalformedErr;
    if (reserved != 0) return -1760;
    c->firstAt = c->countAt + 8 + (c->keyed ? 4 : 0);
    return noErr;
}

// The data-type word of the item after the one at p.
OSErr nextitem(Handle h, Size p, bool keyed, Size* next) {
    UInt32 size = 0;
    if (!readword(h, p + 4, &size) || !fits(h, p + 8, size)) return weMalformedErr;
    const Size q = p + 8 + Size(size) + (keyed ? 4 : 0);
    *next = (q + 1) & ~Size(1);
    return noErr;
}

} // namespace

OSErr _WEStream_Open(Handle h, WEStream* s) {
    *s = WEStream{};
    s->depth = -1;
    s->h = h;
    return h ? noErr : nilHandleErr;
}

OSErr _WEStream_OpenList(WEStream* s) {
    if (s->depth >= 3) return paramErr;
    const UInt32 header[6] = {0, 0, 24, listtype, 0, 0};
    const Size at = s->written;
    if (OSErr err = append(s, header, sizeof header)) return err;
    s->offsets[++s->depth] = at;
    return noErr;
}

OSErr _WEStream_OpenRecord(WEStream* s, FourCharCode type) {
    if (s->depth < 0 || s->depth >= 3) return paramErr;
    const UInt32 header[4] = {type, 8, 0, 0};
    const Size at = s->written;
    if (OSErr err = append(s, header, sizeof header)) return err;
    addword(s, s->offsets[s->depth] + 16, 1);
    s->offsets[++s->depth] = at;
    return noErr;
}

OSErr _WEStream_WriteKeyDesc(WEStream* s, FourCharCode key, FourCharCode type, const void* data, Size size) {
    if (s->depth < 0 || size < 0) return paramErr;
    const UInt32 header[3] = {key, type, UInt32(size)};
    const Size total = 12 + size + (size & 1);
    if (OSErr err = ensure(s, total)) return err;
    append(s, header, sizeof header);
    append(s, data, size);
    if (size & 1) {
        const UInt8 pad = 0;
        append(s, &pad, 1);
    }
    addword(s, s->offsets[s->depth] + 4, UInt32(total));
    addword(s, s->offsets[s->depth] + 8, 1);
    return noErr;
}

OSErr _WEStream_CloseRecord(WEStream* s) {
    if (s->depth >= 0) --s->depth;
    return noErr;
}

OSErr _WEStream_CloseList(WEStream* s) { return _WEStream_CloseRecord(s); }

OSErr _WEStream_Close(WEStream* s) {
    if (!s || !s->h) return nilHandleErr;
    SetHandleSize(s->h, s->written);
    const OSErr err = MemError();
    s->h = Handle();
    s->capacity = s->written = 0;
    return err;
}

OSErr _WEDataDesc_CountItems(const WEDataDesc* d, SInt32* count) {
    *count = 0;
    if (d->type != listtype && d->type != recotype) return -1703;
    UInt32 n = 0;
    if (!readword(d->h, d->offset == 0 ? 16 : d->offset + 8, &n)) return weMalformedErr;
    if (n > 0x7FFFFFFF) return weMalformedErr;
    *count = SInt32(n);
    return noErr;
}

namespace {
// Where the item last found in each of a few containers lies, so that
// reading a list's items in order walks it once, also while the items of
// each record in it are read in between: valid while the handle has not
// changed since. A container asked again takes the place of the one asked
// longest ago, so the list being read keeps its place however many of its
// records are opened between two of its items.
struct nthplace {
    Handle h;
    Size container;
    std::uint64_t changes;
    SInt32 index;
    Size at;
    std::uint64_t used;  // when it was last asked, by the count below
};
constexpr int nthplaces = 4;
nthplace lastnth[nthplaces]{};
std::uint64_t nthasks = 0;

nthplace* nthplaceof(Handle h, Size container) {
    for (nthplace& p : lastnth)
        if (p.h == h && p.container == container) return &p;
    return nullptr;
}

nthplace* oldestnthplace() {
    return std::min_element(std::begin(lastnth), std::end(lastnth),
                            [](const nthplace& a, const nthplace& b) { return a.used < b.used; });
}
} // namespace

OSErr _WEDataDesc_GetNthItem(const WEDataDesc* d, SInt32 index, FourCharCode* key, WEDataDesc* item) {
    container c;
    if (OSErr err = opencontainer(d, &c)) return err;
    UInt32 count = 0;
    if (!readword(d->h, c.countAt, &count)) return weMalformedErr;
    if (index < 0 || UInt32(index) >= count) return -1705;
    Size p = c.firstAt;
    SInt32 i = 0;
    const std::uint64_t changes = handlechanges(d->h);
    nthplace* known = nthplaceof(d->h, d->offset);
    if (known && known->changes == changes && known->index <= index) {
        p = known->at;
        i = known->index;
    }
    for (; i < index; ++i)
        if (OSErr err = nextitem(d->h, p, c.keyed, &p)) return err;
    if (!known) known = oldestnthplace();
    *known = nthplace{d->h, d->offset, changes, index, p, ++nthasks};
    UInt32 type = 0, size = 0, k = 0;
    if (!readword(d->h, p, &type) || !readword(d->h, p + 4, &size) || (c.keyed && !readword(d->h, p - 4, &k)))
        return weMalformedErr;
    if (!fits(d->h, p + 8, size)) return weMalformedErr;
    if (key) *key = c.keyed ? k : 0;
    *item = WEDataDesc{type, d->h, p};
    return noErr;
}

OSErr _WEDataDesc_GetKeyItem(const WEDataDesc* d, FourCharCode key, WEDataDesc* item) {
    if (d->type != recotype) return -1703;
    container c;
    if (OSErr err = opencontainer(d, &c)) return err;
    UInt32 count = 0;
    if (!readword(d->h, c.countAt, &count)) return weMalformedErr;
    if (count < 1) return -1705;
    Size p = c.firstAt;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 k = 0, type = 0, size = 0;
        if (!readword(d->h, p - 4, &k) || !readword(d->h, p, &type) || !readword(d->h, p + 4, &size)) return weMalformedErr;
        if (!fits(d->h, p + 8, size)) return weMalformedErr;
        if (k == key) {
            *item = WEDataDesc{type, d->h, p};
            return noErr;
        }
        if (OSErr err = nextitem(d->h, p, true, &p)) return err;
    }
    return -1705;
}

const UInt8* _WEDataDesc_GetData(const WEDataDesc* d, Size* size) {
    if (size) *size = 0;
    if (!d->h) return nullptr;
    Size total = 0;
    const UInt8* p = derefreadsize(d->h, &total);
    if (d->offset == 0) {
        if (size) *size = total;
        return p;
    }
    UInt32 n = 0;
    if (!readword(d->h, d->offset + 4, &n) || !fits(d->h, d->offset + 8, n)) return nullptr;
    if (size) *size = Size(n);
    return p + d->offset + 8;
}

OSErr _WEDataDesc_CopyData(const WEDataDesc* d, Size* size, void* buffer, Size maximum) {
    Size n = 0;
    const UInt8* p = _WEDataDesc_GetData(d, &n);
    if (!p && d->h && d->offset != 0) return weMalformedErr;
    if (size) *size = n;
    if (buffer && p) std::memcpy(buffer, p, std::size_t(std::min(n, std::max<Size>(maximum, 0))));
    return noErr;
}
