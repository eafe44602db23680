// Reads arbitrary bytes as the alternate data of a picture (entries 1, 3 and 4,
// stored big-endian) and works them through every accessor, the texts and the
// filter-list operations.
#include "platform/memory.h"
#include "render/filterlist.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/byteorder.h"
#include "storage/partlists.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The next run of the input: a 16-bit length, then that many bytes.
bool take(const std::uint8_t*& data, std::size_t& size, Handle* out) {
    if (size < 2) return false;
    std::size_t n = std::size_t(data[0]) << 8 | data[1];
    data += 2;
    size -= 2;
    // A length beyond the input is cut to what is left: bytes 01 00 ask for 256, but with 10 bytes
    // remaining the run gets 10. Such a run uses up the input, so the next call returns false.
    if (n > size) n = size;
    if (PtrToHand(data, out, Size(n)) != noErr) return false;
    data += n;
    size -= n;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    Handle info, filters, matrix;
    if (!take(data, size, &info)) return 0;
    if (!take(data, size, &filters)) {
        DisposeHandle(info);
        return 0;
    }
    if (!take(data, size, &matrix)) {
        DisposeHandle(info);
        DisposeHandle(filters);
        return 0;
    }
    // The swaps of entries 1 and 4 are given no length, so the size is tested first; the filter
    // swap takes the size and needs no test here.
    if (GetHandleSize(info) >= 102) endianswapictinfo(deref(info));
    endianswapictrans(deref(filters), GetHandleSize(filters), 0);
    if (GetHandleSize(matrix) >= 36) endianswapmatrix(deref(matrix));

    spot s{};
    s.style = 100;
    s.rect = Rect{10, 10, 60, 90};
    s.alts = NewHandle(0);
    // From here the three handles are reached through the list and no longer disposed of by name;
    // the deletealt calls at the end remove entries 1, 3 and 4 before the list itself goes.
    setaltdata(s.alts, info, 1);
    setaltdata(s.alts, filters, 3);
    setaltdata(s.alts, matrix, 4);

    Handle text = NewHandle(0);
    GetPictureInfo(&s, text, "pictureInfo");
    for (const char* key : {"filters", "picturePath", "quad", "opacity", "aspect"}) GetPictureInfo(&s, text, key);
    MatrixRecord m;
    (void)GetPictMatrix(s.alts, &m);
    Point quad[4] = {};
    GetQuad(s.alts, quad);
    Rect dest;
    calcdestrect(&s, &dest);
    const Rect moved{20, 30, 80, 120};
    // The old rectangle is 50 high and 80 wide, the new one 60 by 90, so this both moves and
    // resizes.
    offsetpicturerects(&s, &s.rect, &moved);
    if (size >= sizeof(PictInfo)) {
        PictInfo setting;
        std::memcpy(&setting, data, sizeof setting);
        setting.fieldMask &= ~UInt32(maskdontcache);  // the cache is not set up here
        (void)SetAltToPicInfo(&s, &setting);
    }

    Handle list = GetPictFilterHandle(s.alts);
    const UInt16 count = countfilters(list);
    // Runs one step past each end: a count of 2 gives -1, 0, 1 and 2. The count is compared as a
    // signed number, so -1 passes the test even when the list is empty.
    for (SInt32 i = -1; i <= count; ++i) {
        Handle r = getfilterbyidx(list, i);
        OSType type;
        UInt8 reserved, enabled;
        Str255 name;
        UInt32 length;
        Handle params;
        // Called before r is tested for null, so a lookup that found nothing goes through here
        // too. The params handle is ours to dispose of only when the call succeeds.
        if (unFlattenFilterInfo(r, &type, &reserved, &enabled, name, &length, &params)) DisposeHandle(params);
        SInt16 flag;
        (void)getfilterenablebyidx(list, i, &flag);
        (void)enablefilterbyidx(list, i, 1);
        (void)filteridxtoname(list, i, name);
        UInt16 index;
        (void)filternametoidx(list, name, &index);
        (void)getfilteroffsetbyidx(list, i);
        if (r) {
            // Writes the entry back where it came from, through a copy of the handle variable, so
            // list keeps its value for the later passes.
            Handle replaced = list;
            (void)setfilterbyidx(&replaced, r, i);
            DisposeHandle(r);
        }
    }
    getfilterstring(text, true, "filters", list);
    (void)killfilterbyidx(list, 0);

    DisposeHandle(text);
    for (UInt32 type : {1u, 3u, 4u}) deletealt(s.alts, type);
    DisposeHandle(s.alts);
    return 0;
}
