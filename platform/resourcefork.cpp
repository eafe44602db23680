// Reading and writing the classic resource fork layout.
#include "platform/resourcefork.h"

#include <algorithm>
#include <map>

namespace {

constexpr size_t headersize = 16;
constexpr size_t mapheadersize = 28; // header copy, next map, file ref, attributes, two offsets
constexpr size_t typeentrysize = 8;
constexpr size_t refentrysize = 12;
constexpr size_t datastart = 256; // header plus the reserved system and application areas
// The data offset in a reference entry takes three bytes, so 2^24 - 1 is the largest that fits. It
// bounds where a resource starts, not where it ends.
constexpr UInt32 maxdataoffset = 0xFFFFFF;

UInt16 get16(const UInt8* p) {
    return UInt16((p[0] << 8) | p[1]);
}
UInt32 get24(const UInt8* p) {
    return (UInt32(p[0]) << 16) | (UInt32(p[1]) << 8) | p[2];
}
// The bytes are widened to UInt32 before shifting, because a promoted int would have a byte of
// 0x80 or more shifted into its sign bit.
UInt32 get32(const UInt8* p) {
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

// Overwrites two bytes that v must already hold; it does not grow v. Callers size the buffer
// first.
void put16(std::vector<UInt8>& v, size_t at, UInt16 x) {
    v[at] = UInt8(x >> 8);
    v[at + 1] = UInt8(x);
}
void put32(std::vector<UInt8>& v, size_t at, UInt32 x) {
    v[at] = UInt8(x >> 24);
    v[at + 1] = UInt8(x >> 16);
    v[at + 2] = UInt8(x >> 8);
    v[at + 3] = UInt8(x);
}

// A range [offset, offset + length) lies within size, without overflow.
bool within(UInt64 offset, UInt64 length, UInt64 size) {
    // The first test keeps size - offset from wrapping. With offset 10, length 0xFFFFFFFF and size
    // 20, the length is compared with 10 and refused, where a 32-bit sum would have wrapped to 9
    // and passed.
    return offset <= size && length <= size - offset;
}

} // namespace

// Works from the outside in: header, map, type list, reference lists, then each name and data
// block. A range is checked before anything in it is read, and the contents gather in a local
// result that replaces out only at the end.
OSErr ParseResourceFork(std::span<const UInt8> bytes, ResourceForkContents& out) {
    if (bytes.empty()) {
        out = ResourceForkContents{};
        return noErr;
    }
    const UInt8* base = bytes.data();
    const UInt64 size = bytes.size();
    if (size < headersize) return mapReadErr;
    const UInt32 dataoffset = get32(base), mapoffset = get32(base + 4);
    const UInt32 datalength = get32(base + 8), maplength = get32(base + 12);
    if (!within(dataoffset, datalength, size) || !within(mapoffset, maplength, size))
        return mapReadErr;
    // The two extra bytes are the type count, so the shortest map accepted is 30 bytes and the
    // fixed fields read below lie inside it.
    if (maplength < mapheadersize + 2) return mapReadErr;

    const UInt8* map = base + mapoffset;
    const UInt8* data = base + dataoffset;
    ResourceForkContents result;
    result.fileattributes = get16(map + 22);
    const UInt32 typelistoffset = get16(map + 24);
    const UInt32 namelistoffset = get16(map + 26);
    // The name list may start exactly at the end of the map. It is then empty, and an entry that
    // claims a name is refused below.
    if (!within(typelistoffset, 2, maplength) || namelistoffset > maplength) return mapReadErr;
    const UInt8* typelist = map + typelistoffset;
    const UInt8* namelist = map + namelistoffset;
    const UInt32 namelistlength = maplength - namelistoffset;

    // count - 1, so 0xFFFF is an empty list.
    const UInt32 typecount = UInt16(get16(typelist) + 1);
    if (!within(typelistoffset + 2, UInt64(typecount) * typeentrysize, maplength))
        return mapReadErr;

    // Reference lists may not claim more entries than the map can hold, nor
    // resources more bytes than the data area has: lists or data shared
    // between entries would otherwise multiply what is read.
    UInt64 totalrefs = 0, totaldata = 0;
    for (UInt32 t = 0; t < typecount; ++t) {
        const UInt8* entry = typelist + 2 + t * typeentrysize;
        const ResType type = get32(entry);
        // Widened before adding 1, unlike the type count: a stored 0xFFFF means 65536 entries
        // here, and a listed type has at least one.
        const UInt32 count = UInt32(get16(entry + 4)) + 1;
        const UInt32 refoffset = typelistoffset + get16(entry + 6); // from the type list's start
        if (!within(refoffset, UInt64(count) * refentrysize, maplength)) return mapReadErr;
        totalrefs += count;
        // A map of 100 bytes can hold at most 8 entries of 12 bytes, so a ninth, at 108, is
        // refused even if its list overlaps another.
        if (totalrefs * refentrysize > maplength) return mapReadErr;
        for (UInt32 r = 0; r < count; ++r) {
            const UInt8* ref = map + refoffset + r * refentrysize;
            ResourceItem item;
            item.type = type;
            item.id = SInt16(get16(ref));
            const SInt16 nameoffset = SInt16(get16(ref + 2));
            item.attributes = ref[4];
            const UInt32 itemoffset = get24(ref + 5);
            if (nameoffset != -1) {
                // The length byte must be inside the name list before name[0] can be read; the
                // next test then covers the characters it announces.
                if (nameoffset < 0 || !within(UInt32(nameoffset), 1, namelistlength))
                    return mapReadErr;
                const UInt8* name = namelist + nameoffset;
                if (!within(UInt32(nameoffset) + 1, name[0], namelistlength)) return mapReadErr;
                item.hasname = true;
                item.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
            }
            if (!within(itemoffset, 4, datalength)) return mapReadErr;
            const UInt32 length = get32(data + itemoffset);
            if (!within(UInt64(itemoffset) + 4, length, datalength)) return mapReadErr;
            // The 4-byte length prefix counts too, so that many empty resources pointing at one
            // place also use up the total.
            totaldata += UInt64(length) + 4;
            if (totaldata > datalength) return mapReadErr;
            item.data.assign(data + itemoffset + 4, data + itemoffset + 4 + length);
            result.items.push_back(std::move(item));
        }
    }
    out = std::move(result);
    return noErr;
}

// Builds the data, names, references and type list in separate buffers, so that the lengths and
// offsets are known before they are joined. The fork replaces out only on success; a paramErr
// leaves out as it was.
OSErr WriteResourceFork(const ResourceForkContents& contents, std::vector<UInt8>& out) {
    // Group the items by type, types in order of first appearance.
    std::vector<ResType> types;
    // The lists point into contents.items, which must not change until the fork is built. The map
    // only groups; the order of the output comes from types.
    std::map<ResType, std::vector<const ResourceItem*>> bytype;
    for (const ResourceItem& item : contents.items) {
        auto& list = bytype[item.type];
        if (list.empty()) types.push_back(item.type);
        list.push_back(&item);
    }
    if (types.size() > 32767) return paramErr;

    // Data area, name list and reference lists.
    std::vector<UInt8> data, names, refs;
    std::vector<UInt8> typelist(2 + types.size() * typeentrysize);
    // With no types the subtraction wraps and 0xFFFF is stored, which the reader turns back into a
    // count of 0.
    put16(typelist, 0, UInt16(types.size() - 1));
    const size_t typelistbytes = typelist.size();
    for (size_t t = 0; t < types.size(); ++t) {
        const auto& list = bytype[types[t]];
        if (list.size() > 32768) return paramErr;
        const size_t at = 2 + t * typeentrysize;
        put32(typelist, at, types[t]);
        put16(typelist, at + 4, UInt16(list.size() - 1));
        // With two types the type list takes 2 + 2 * 8 = 18 bytes, so the first reference list is
        // at 18. If that type has 3 resources, the second list is at 18 + 36 = 54.
        const size_t refoffset = typelistbytes + refs.size(); // from the type list's start
        if (refoffset > 0xFFFF) return paramErr;
        put16(typelist, at + 6, UInt16(refoffset));
        for (const ResourceItem* item : list) {
            if (data.size() > maxdataoffset || item->data.size() > 0xFFFFFFFFu - 4) return paramErr;
            std::vector<UInt8> ref(refentrysize, 0);
            put16(ref, 0, UInt16(item->id));
            if (item->hasname) {
                // The offset is read back as a signed number with -1 for no name, so it must not
                // pass 32767. The length has one byte, hence 255.
                if (names.size() > 32767 || item->name.size() > 255) return paramErr;
                put16(ref, 2, UInt16(names.size()));
                names.push_back(UInt8(item->name.size()));
                names.insert(names.end(), item->name.begin(), item->name.end());
            } else {
                put16(ref, 2, 0xFFFF);
            }
            const UInt32 offset = UInt32(data.size());
            ref[4] = UInt8(item->attributes & ~resChanged);
            ref[5] = UInt8(offset >> 16);
            ref[6] = UInt8(offset >> 8);
            ref[7] = UInt8(offset);
            refs.insert(refs.end(), ref.begin(), ref.end());
            const size_t lengthat = data.size();
            data.resize(data.size() + 4);
            put32(data, lengthat, UInt32(item->data.size()));
            data.insert(data.end(), item->data.begin(), item->data.end());
        }
    }
    const size_t typelistoffset = mapheadersize;
    const size_t namelistoffset = typelistoffset + typelistbytes + refs.size();
    if (namelistoffset > 0xFFFF) return paramErr;
    const size_t maplength = namelistoffset + names.size();
    // Without resources the map is 28 + 2 = 30 bytes at offset 256, which makes a fork of 286
    // bytes.
    const size_t mapoffset = datastart + data.size();
    if (UInt64(mapoffset) + maplength > 0xFFFFFFFFu) return paramErr;

    // The header's place is left zero here and filled last, together with its copy in the map.
    std::vector<UInt8> fork(datastart, 0);
    fork.insert(fork.end(), data.begin(), data.end());
    std::vector<UInt8> map(mapheadersize, 0);
    put16(map, 22, UInt16(contents.fileattributes & ~mapChanged));
    put16(map, 24, UInt16(typelistoffset));
    put16(map, 26, UInt16(namelistoffset));
    map.insert(map.end(), typelist.begin(), typelist.end());
    map.insert(map.end(), refs.begin(), refs.end());
    map.insert(map.end(), names.begin(), names.end());
    fork.insert(fork.end(), map.begin(), map.end());
    // The header, and its copy at the start of the map.
    for (size_t at : {size_t(0), mapoffset}) {
        put32(fork, at, UInt32(datastart));
        put32(fork, at + 4, UInt32(mapoffset));
        put32(fork, at + 8, UInt32(data.size()));
        put32(fork, at + 12, UInt32(maplength));
    }
    out = std::move(fork);
    return noErr;
}
