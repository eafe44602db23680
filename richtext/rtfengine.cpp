// The player's styled text records under the RTF reader and writer:
// attributes go through the engine's own attribute calls by tag, and the
// engine reaches the reader and writer for its 'RTF ' flavor through here.
#include "richtext/rtfengine.h"

#include "platform/memory.h"
#include "richtext/rtf.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"
#include "textengine/werichtext.h"
#include "textengine/westyleorder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>


OSErr EngineTextTarget::Put(const void* text, SInt32 length) {
    const OSErr err = WEPut(-1, -1, text, length, 0xFFF, 2, 0, nullptr, nullptr, we);
    // No text in: the character before the point is not one given the
    // attributes.
    if (err || length <= 0) haslast = false;
    return err;
}

namespace {

// Whether n bytes are the same: the short values of attributes compared
// without a call.
template <class T> T load(const UInt8* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool samebytes(const UInt8* a, const UInt8* b, std::size_t n) {
    switch (n) {
    case 0: return true;
    case 1: return a[0] == b[0];
    case 2: return load<UInt16>(a) == load<UInt16>(b);
    case 4: return load<UInt32>(a) == load<UInt32>(b);
    case 6: return load<UInt32>(a) == load<UInt32>(b) && load<UInt16>(a + 4) == load<UInt16>(b + 4);
    default: return std::memcmp(a, b, n) == 0;
    }
}

// Whether the values lie one after another in one block, each at its
// offset from the first (no early exit: the loop is a few vector steps).
bool inoneblock(SInt32 count, const void* const* values, const std::size_t* offsets) {
    const auto base = reinterpret_cast<std::uintptr_t>(values[0]);
    bool all = true;
    for (SInt32 i = 0; i < count; ++i) all &= reinterpret_cast<std::uintptr_t>(values[i]) == base + offsets[i];
    return all;
}

// Where two blocks of n bytes first differ (n when they do not), from at
// on: 32 bytes a step. A run's attributes differ from the last ones in a
// place or two, so whether the rest differs at all is asked first in one
// compare.
std::size_t firstdifference(const UInt8* a, const UInt8* b, std::size_t at, std::size_t n) {
    if (at >= n || std::memcmp(a + at, b + at, n - at) == 0) return n;
    for (; at + 32 <= n; at += 32) {
        UInt64 x = 0;
        for (std::size_t k = 0; k < 32; k += 8) x |= load<UInt64>(a + at + k) ^ load<UInt64>(b + at + k);
        if (x) break;
    }
    for (; at + 8 <= n; at += 8) {
        const UInt64 x = load<UInt64>(a + at) ^ load<UInt64>(b + at);
        if (x) {
            // The byte at the lowest address is the low byte on a little-endian processor.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x);
            return at + std::size_t(bit / 8);
        }
    }
    while (at < n && a[at] == b[at]) ++at;
    return at;
}

} // namespace

OSErr EngineTextTarget::SetAttributes(SInt32 start, SInt32 end, SInt32 count,
                                      const FourCharCode* tags, const void* const* values,
                                      const SInt32* sizes) {
    if (count < 0) return paramErr;
    SInt32 from = 0, to = 0;
    WEGetSelection(&from, &to, we);
    const bool atpoint = start == -1 && end == -1 && from == to;
    const bool same = atpoint && haslast && lastgiven.size() == std::size_t(count) &&
                      std::memcmp(lasttags.data(), tags, sizeof *tags * std::size_t(count)) == 0 &&
                      std::memcmp(lastsizes.data(), sizes, sizeof *sizes * std::size_t(count)) == 0;
    changedtags.clear();
    changedvalues.clear();
    changedsizes.clear();
    // The values lie in one block when they are where they were in the last
    // call and lay in one block then, or when they are checked to.
    const bool samevalues = same && lastvalues.size() == std::size_t(count) &&
                            std::memcmp(lastvalues.data(), values, sizeof *values * std::size_t(count)) == 0;
    const bool block = same && count > 0 &&
                       (samevalues ? lastinoneblock : inoneblock(count, values, lastoffsets.data()));
    if (same && !samevalues) {
        lastvalues.assign(values, values + count);
        lastinoneblock = block;
    }
    if (block) {
        // The values lie as the last ones are kept: the bytes are compared
        // in one sweep, and only a tag whose bytes differ is looked at.
        const auto* now = static_cast<const UInt8*>(values[0]);
        UInt8* last = lastbytes.data();
        const std::size_t total = lastbytes.size();
        if (lastowner.size() != total) {
            lastowner.resize(total);
            for (std::size_t k = 0; k < lastgiven.size(); ++k)
                std::fill_n(lastowner.begin() + std::ptrdiff_t(lastgiven[k].offset),
                            std::max<SInt32>(lastgiven[k].size, 0), k);
        }
        std::size_t at = 0;
        for (;;) {
            at = firstdifference(now, last, at, total);
            if (at >= total) break;
            const SInt32 i = SInt32(lastowner[at]);
            const std::size_t place = lastgiven[std::size_t(i)].offset, n = std::size_t(sizes[i]);
            std::memcpy(last + place, now + place, n);
            changedtags.push_back(tags[i]);
            changedvalues.push_back(values[i]);
            changedsizes.push_back(sizes[i]);
            at = place + n;
        }
    } else {
        for (SInt32 i = 0; i < count; ++i) {
            if (same) {
                const auto* v = static_cast<const UInt8*>(values[i]);
                UInt8* last = lastbytes.data() + lastgiven[std::size_t(i)].offset;
                const std::size_t n = std::size_t(std::max<SInt32>(sizes[i], 0));
                if (samebytes(v, last, n)) continue;
                std::memcpy(last, v, n);
            }
            changedtags.push_back(tags[i]);
            changedvalues.push_back(values[i]);
            changedsizes.push_back(sizes[i]);
        }
    }
    const OSErr err = changedtags.empty()
                          ? OSErr(noErr)
                          : WESetAttributes(start, end, SInt32(changedtags.size()), changedtags.data(),
                                            changedvalues.data(), changedsizes.data(), we);
    haslast = atpoint && !err;
    if (haslast && !same) {
        lastgiven.resize(std::size_t(count));
        lasttags.assign(tags, tags + count);
        lastsizes.assign(sizes, sizes + count);
        lastbytes.clear();
        lastvalues.clear();
        lastoffsets.resize(std::size_t(count));
        for (SInt32 i = 0; i < count; ++i) {
            const auto* v = static_cast<const UInt8*>(values[i]);
            const SInt32 n = std::max<SInt32>(sizes[i], 0);
            lastoffsets[std::size_t(i)] = lastbytes.size();
            lastgiven[std::size_t(i)] = {tags[i], sizes[i], lastbytes.size()};
            lastbytes.insert(lastbytes.end(), v, v + n);
        }
        lastowner.clear();  // made when first wanted
    }
    return err;
}

OSErr EngineTextTarget::SetProperty(OSType creator, OSType tag, Size size, const void* value) {
    return WESetProperty(creator, tag, size, value, we);
}

SInt16 EngineTextTarget::FeatureFlag(SInt16 feature, SInt16 action) {
    return WEFeatureFlag(feature, action, we);
}

void EngineTextTarget::SetSelection(SInt32 start, SInt32 end) {
    haslast = false;
    WESetSelection(start, end, we);
}

OSErr EngineTextTarget::CalText() {
    return WECalText(we);
}

// The record's width (none is set while a paste is under way).
OSErr EngineTextTarget::SetTabSize(SInt16 points) {
    return WESetTabSize(points, we);
}

// Objects go only into a record configured for them (a field that allows
// embedded objects); the object handlers it has installed make them field
// objects.
Boolean EngineTextTarget::AllowObjects() {
    return WEAllowsObjects(we);
}

OSErr EngineTextTarget::InsertObject(FourCharCode kind, Handle data, Point size) {
    haslast = false;
    if (!AllowObjects() || !data) return paramErr;
    return WEInsertObject(kind, data, size, we);
}

OSErr EngineTextTarget::SetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size size,
                                          const void* value) {
    haslast = false;
    Handle object;
    if (OSErr err = WEGetObjectAtOffset(offset, &object, we)) return err;
    return WESetObjectProperty(object, creator, tag, size, value);
}

void EngineTextTarget::GetSelection(SInt32* start, SInt32* end) {
    WEGetSelection(start, end, we);
}

SInt32 EngineTextTarget::TextLength() {
    return WEGetTextLength(we);
}

SInt32 EngineTextTarget::TabWidth() {
    return WEGetTabSize(we);
}

OSErr EngineTextTarget::StreamText(SInt32 start, SInt32 end, Handle out) {
    return WEStreamRange(start, end, FOUR_CHAR_CODE("TEXT"), 0, out, we);
}

OSErr EngineTextTarget::GetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags,
                                      void* const* values, const SInt32* sizes) {
    if (count < 0) return paramErr;
    // The writer asks for a few dozen at most: those need no allocation.
    Size local[48];
    std::vector<Size> more;
    Size* widths = local;
    if (count > SInt32(std::size(local))) {
        more.resize(std::size_t(count));
        widths = more.data();
    }
    std::copy(sizes, sizes + count, widths);
    return WEGetAttributes(offset, count, tags, values, widths, we);
}

OSErr EngineTextTarget::GetProperty(OSType creator, OSType tag, Size size, Size* actualSize,
                                    void* value) {
    return WEGetProperty(creator, tag, size, actualSize, value, we);
}

SInt32 EngineTextTarget::CountRuns() {
    return WECountRuns(we);
}
void EngineTextTarget::GetRunRange(SInt32 index, SInt32* start, SInt32* end) {
    WEGetRunRange(index, start, end, we);
}
SInt32 EngineTextTarget::CountParaRuns() {
    return WECountParaRuns(we);
}
void EngineTextTarget::GetParaRunRange(SInt32 index, SInt32* start, SInt32* end) {
    WEGetParaRunRange(index, start, end, we);
}
SInt32 EngineTextTarget::OffsetToRun(SInt32 offset) {
    return WEOffsetToRun(offset, we);
}
SInt32 EngineTextTarget::OffsetToParaRun(SInt32 offset) {
    return WEOffsetToParaRun(offset, we);
}

// The engine's runs of one style-table entry have the same attributes.
SInt32 EngineTextTarget::StyleKey(SInt32 offset) {
    return WEGetStyleIndex(offset, we);
}

// A field object as the writer sees it: the iota record's link kind (its
// alternate data 301, else its kind), data, file name, address (300) and
// image type (302); other objects give their kind alone.
Boolean EngineTextTarget::GetObjectAt(SInt32 offset, RTFObject* object) {
    Handle descriptor;
    if (WEGetObjectAtOffset(offset, &descriptor, we) != noErr || !descriptor) return false;
    *object = RTFObject();
    object->kind = WEGetObjectType(descriptor);
    object->size = WEGetObjectSize(descriptor);
    if (object->kind != FOUR_CHAR_CODE("Iota") && object->kind != FOUR_CHAR_CODE("iota")) return true;
    WEFieldObjectInfo info;
    if (!WEGetFieldObjectInfo(WEGetObjectDataHandle(descriptor), &info)) return true;
    object->linkkind = info.linkkind;
    object->data = info.data;
    object->name = info.name;
    object->address = info.address;
    object->imagetype = info.imagetype;
    return true;
}

OSErr EngineTextTarget::GetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size* size,
                                          void* value) {
    Handle object;
    if (WEGetObjectAtOffset(offset, &object, we) != noErr || !object) return -5751;
    return WEGetObjectProperty(object, creator, tag, *size, size, value);
}

SInt32 wereadrtf(SInt32 start, SInt32 end, Handle rtf, WEReference we) {
    EngineTextTarget target(we);
    return SInt32(RTFReadHandleCrutch(start, end, target, rtf));
}

SInt32 wewritertf(SInt32 start, SInt32 end, Handle out, WEReference we) {
    EngineTextTarget target(we);
    return SInt32(RTFWriteHandleCrutch(start, end, target, out, nullptr, 0));
}
