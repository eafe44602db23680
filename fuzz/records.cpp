// Hostile stored records and lists: converting, unpacking, measuring,
// copying and disposing never crash or overread; whatever unpacks is written
// again identically.
#include "platform/memory.h"
#include "storage/byteorder.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

Handle handleof(const uint8_t* data, size_t size) {
    Handle h = NewHandle(Size(size));
    // An empty input gives an empty handle and skips the copy.
    if (h && size) std::memcpy(deref(h), data, size);
    return h;
}

// Takes a snapshot, so that a handle converted in place later can be compared with what it held
// before.
std::vector<UInt8> bytesof(Handle h) { return std::vector<UInt8>(deref(h), deref(h) + GetHandleSize(h)); }

// A whole record from the file: what unpacks is stored again, read again,
// and gives the same stored bytes.
void record(const uint8_t* data, size_t size) {
    Handle h = handleof(data, size);
    // The byte order must be native before unpack reads the record. If either step fails, h is
    // released as a plain handle, not with dump.
    if (endianswapackedstarBtoL(h) || unpack(h)) {
        DisposeHandle(h);
        return;
    }
    getsize(h);
    Handle first = NewHandle(0);
    if (fast(h, first) == noErr) {
        std::vector<UInt8> written = bytesof(first);
        // Converting to stored order and back must restore the same bytes.
        if (endianswapackedstarLtoB(first) || endianswapackedstarBtoL(first)) std::abort();
        if (bytesof(first) != written) std::abort();
        if (unpack(first)) std::abort();
        Handle second = NewHandle(0);
        // The second packing is compared with the first, not with the input, so input that is
        // packed differently but still unpacks is accepted.
        if (fast(first, second) || bytesof(second) != written) std::abort();
        DisposeHandle(second);
        (void)dump(first);
    } else {
        DisposeHandle(first);
    }
    // Copies of the parts of cards and backgrounds.
    UInt16 kind = loadrec<UInt16>(deref(h));
    if ((kind == kindcard || kind == kindback) && GetHandleSize(h) >= 36) {
        Handle spots = loadrec<Handle>(deref(h) + 32);
        Handle copy = spots;
        // If copy is unchanged it still names the record's own list, which must stay for the
        // cloning below and the final dump.
        if (dupespot(&copy) == noErr && copy != spots) (void)dumpspot(copy);
        Handle clones = NewHandle(0);
        for (Size i = 0; i < entrycount<spot>(spots); ++i) (void)clonespot(spots, i, clones);
        (void)dumpspot(clones);
    }
    if (dump(h)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Values 0 to 6 have their own case and 7 falls to the default; a first byte of 15 gives 7.
    UInt8 what = data[0] % 8;
    ++data;
    --size;
    // Case 0 makes its own handle from the same bytes, so this one is simply released at the end.
    Handle h = handleof(data, size);
    switch (what) {
    case 0: record(data, size); break;
    case 1:
        if (unpackspot(h) == noErr) {
            sizespot(h, sizeall);
            (void)dumpspot(h);
            // The unpacked list has been freed by its own routine, so h is cleared to keep the
            // common DisposeHandle from freeing it again. If unpacking fails, h is kept and
            // released there.
            h = Handle{};
        }
        break;
    case 2:
        if (unpackprop(h) == noErr) {
            sizeprop(h);
            dumprop(h);
            h = Handle{};
        }
        break;
    case 3:
        if (unpackalt(h) == noErr) {
            // Here too an unchanged copy means there is no second list, and freeing both names
            // would free one list twice.
            Handle copy = h;
            if (dupealt(&copy) == noErr && copy != h) dumpalt(copy);
            dumpalt(h);
            h = Handle{};
        }
        break;
    case 4:
        if (endianswapackediota(deref(h), GetHandleSize(h), tonative) == noErr && unpackiota(h) == noErr) {
            // Only what the record points to is freed here, through a copy of its fields; h itself
            // stays set and goes at the end.
            iotarec r = loadrec<iotarec>(deref(h));
            for (Handle part : {Handle(r.data), Handle(r.text), Handle(r.extra)}) DisposeHandle(part);
            dumpalt(r.alts);
            dumprop(r.uprops);
        }
        break;
    case 5: (void)endianswapwestreamscrap(deref(h), GetHandleSize(h), tonative); break;
    case 6: {
        static const ResType types[] = {FOUR_CHAR_CODE("CURS"), FOUR_CHAR_CODE("cicn"), FOUR_CHAR_CODE("clut"),
                                        FOUR_CHAR_CODE("snd ")};
        // One size picks both type and direction, so they are tied: even sizes send 'CURS' or
        // 'clut' to big-endian, odd ones 'cicn' or 'snd ' to native.
        endianswapimportedxres(h, types[size % 4], size % 2 ? tonative : tobig);
        break;
    }
    default: {
        static const OSType flavors[] = {FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("WEst"),
                                         FOUR_CHAR_CODE("WEru"), FOUR_CHAR_CODE("FISH"), FOUR_CHAR_CODE("SOUP")};
        (void)flipourscrapformats(0, flavors[size % 6], 0, deref(h), GetHandleSize(h), size % 2);
        break;
    }
    }
    DisposeHandle(h);
    return 0;
}
