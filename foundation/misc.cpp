/*
 * Serves small, mostly independent jobs: editing arrays held in handles, counting folder uses,
 * drawing random numbers, finding screen devices, decoding stored effect records and recoding
 * text. The array routines treat a handle as packed elements of one size and derive the count from
 * the handle's size; addir builds its list on qadd. Several routines read or set mainglobals. A
 * handle's block can move when memory is allocated or resized, so pointers are fetched again after
 * such calls.
 */
#include "foundation/misc.h"

#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "state/defaults.h"
#include "state/mainglobals.h"
#include "state/statrec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// --- handle arrays -------------------------------------------------------------

int qadd(Handle h, SInt32* index, SInt16 elementsize) {
    // Opens a gap for one element and leaves its bytes for the caller to fill. Zero means success;
    // bad arguments also answer 0, without changing anything.
    if (!index || *index < 0 || elementsize <= 0) return 0;
    if (!IsValidHandle(h)) return 1;
    const Size oldsize = GetHandleSize(h);
    const SInt32 count = oldsize / elementsize;
    // An index past the end becomes an append, and the caller reads the position actually used
    // from *index.
    if (*index > count) *index = count;
    const SInt64 newsize = SInt64(count + 1) * elementsize;
    if (newsize > 0x7FFFFFFF) return 1;
    if (int refused = nomemory(newsize)) return refused;
    SetHandleSize(h, Size(newsize));
    if (MemError() != noErr) return 1;
    UInt8* bytes = deref(h);
    const std::size_t at = std::size_t(*index) * elementsize;
    // With 5 elements of 4 bytes and index 2, the 12 bytes from offset 8 move to offset 12. The
    // ranges overlap, hence memmove.
    std::memmove(bytes + at + elementsize, bytes + at, std::size_t(count) * elementsize - at);
    return 0;
}

void qdelete(Handle h, SInt16 index, SInt16 elementsize) {
    if (elementsize <= 0 || index < 0) return;
    const SInt32 count = GetHandleSize(h) / elementsize;
    // An index outside the array is ignored. Deleting the last element moves no bytes and just
    // shortens the handle.
    if (index >= count) return;
    UInt8* bytes = deref(h);
    const std::size_t at = std::size_t(index) * elementsize;
    std::memmove(bytes + at, bytes + at + elementsize, std::size_t(count - index - 1) * elementsize);
    SetHandleSize(h, (count - 1) * elementsize);
}

void addir(SInt16 volume, UInt32 folder) {
    if (!mainglobals.dirqueue) mainglobals.dirqueue = NewHandle(0);
    Handle list = mainglobals.dirqueue;
    if (!list) return;
    constexpr SInt16 size = sizeof(dirqueueentry);
    const SInt32 count = GetHandleSize(list) / size;
    auto* entries = derefas<dirqueueentry>(list);
    for (SInt32 i = 0; i < count; ++i) {
        if (entries[i].volume == volume && entries[i].folder == folder) {
            entries[i].uses = entries[i].uses + 1;
            return;
        }
    }
    SInt32 at = count;
    // When the list cannot grow, the folder simply goes unrecorded and the caller is not told.
    if (qadd(list, &at, size)) return;
    // The list is dereferenced again because qadd resized it and entries may point at the old
    // block.
    derefas<dirqueueentry>(list)[at] = {volume, folder, 1};
}

// --- numbers and bytes -----------------------------------------------------------

void randomrange(SInt32 n, SInt32* result) {
    if (!result) return;
    // The 64-bit type keeps r * n from overflowing for large n. For n = 10 and r = 16384 the
    // result is 1 + 5 = 6; any n below 1 gives 1.
    SInt64 r = std::abs(SInt32(Random()));
    *result = n < 1 ? 1 : SInt32(1 + r * n / 32768);
}

Boolean diffdata(const void* a, const void* b, SInt32 count) {
    return count >= 1 && std::memcmp(a, b, std::size_t(count)) != 0;
}

void zero(void* address, SInt32 count) {
    if (address && count > 0) std::memset(address, 0, std::size_t(count));
}

Boolean CFRangeEqual(CFIndex location1, CFIndex length1, CFIndex location2, CFIndex length2) {
    return location1 == location2 && length1 == length2;
}

// --- global settings ---------------------------------------------------------------

void setdirtyflag(SInt16 value) { mainglobals.drawdirty = value; }

SInt16 getdirtyflag() { return mainglobals.drawdirty; }

void lowreset() {
    setpaintdefaults();
    // The size check keeps the read inside the handle; a shorter record leaves textfont as
    // setpaintdefaults left it.
    if (GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)))
        mainglobals.textfont = derefas<statrec>(mainglobals.stat)->word[statButtonFont];
}

SInt16 cfSetResult(CFStringRef text) { return cfstrtohand(text, mainglobals.result); }

void UpdateWatchCursor() {}

// --- devices -----------------------------------------------------------------------

Boolean indextodevice(SInt16 n, GDHandle* device) {
    // Devices count from 1. An n below 1 leaves *device untouched, whereas an n past the end of
    // the list stores null.
    if (n < 1 || !device) return false;
    GDHandle d = GetDeviceList();
    for (SInt16 i = 1; i < n && d; ++i) d = GetNextDevice(d);
    *device = d;
    return bool(d);
}

// --- scripts in another language ---------------------------------------------------

SInt16 doscript(const char*) {
    // This system has no scripting component, so it can never be found or opened.
    return 1;
}

// --- stored data -------------------------------------------------------------------

namespace {
UInt32 bigendian32(const UInt8* p) {
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}
} // namespace

// The record holds a 4-byte type, a 2-byte value and a 4-byte length, all big-endian, then the
// parameter bytes. Output pointers may be null. A null info answers 0 and sets none of them.
SInt16 unFlattenEffectInfo(Handle info, UInt32* type, UInt16* value, UInt32* length,
                           Handle* parameters) {
    if (!info) return 0;
    constexpr Size header = 10;
    const Size size = GetHandleSize(info);
    const UInt8* bytes = deref(info);
    if (!bytes || size < header) return errrecord;
    const UInt32 n = bigendian32(bytes + 6);
    // Subtracting the header from the size avoids the wrap that adding it to a huge n could cause.
    // A 30-byte record allows n up to 20.
    if (n > UInt32(size - header)) return errrecord;

    // The copy is made before any output is written, so a failure leaves them all untouched. With
    // no parameter bytes the caller receives a null handle; otherwise it owns the copy.
    Handle copy;
    if (n > 0 && ptrtonewh(bytes + header, SInt32(n), &copy) != 0) return errnomemory;
    bytes = deref(info);
    if (type) *type = bigendian32(bytes);
    if (value) *value = UInt16((bytes[4] << 8) | bytes[5]);
    if (length) *length = n;
    if (parameters)
        *parameters = copy;
    else if (copy)
        DisposeHandle(copy);
    return 0;
}

SInt16 securescript(Handle script) {
    constexpr Size marklength = 8;
    const UInt8* bytes = deref(script);
    if (!bytes || GetHandleSize(script) < marklength) return plainscript;
    if (std::memcmp(bytes, securedscriptmark, sizeof securedscriptmark) != 0) return plainscript;
    // The eighth byte tells the forms apart; a marked script with any other character there is
    // still reported as secured, of unknown form.
    switch (bytes[7]) {
    case '2': return securedformone;
    case '3': return securedformtwo;
    default: return securedunknown;
    }
}

OSStatus cfconvertextencoding(Handle text, CFStringEncoding from, CFStringEncoding to) {
    if (!IsValidHandle(text)) return -41;
    CFStringRef source = CFStringCreateWithBytes(kCFAllocatorDefault, deref(text), GetHandleSize(text),
                                                 from, false);
    if (!source) return -41;

    // Line ends: CR LF first, then the lone LFs, all become CR.
    const CFIndex length = CFStringGetLength(source);
    // The extra element keeps the buffer non-empty even for an empty text.
    std::vector<UniChar> chars(std::size_t(length) + 1);
    CFStringGetCharacters(source, CFRangeMake(0, length), chars.data());
    CFRelease(source);
    std::size_t out = 0;
    for (CFIndex i = 0; i < length; ++i) {
        UniChar c = chars[std::size_t(i)];
        if (c == '\r' && i + 1 < length && chars[std::size_t(i) + 1] == '\n') ++i;
        // Compacting in place works because out never passes i. A CR LF pair skips its LF and
        // keeps the CR, so the five characters a CR LF b LF become a CR b CR.
        chars[out++] = c == '\n' ? UniChar('\r') : c;
    }
    CFStringRef lines = CFStringCreateWithCharacters(kCFAllocatorDefault, chars.data(), CFIndex(out));
    if (!lines) return -41;

    // The handle first grows to the worst case for the target encoding and is trimmed to the bytes
    // used afterwards. Characters the encoding lacks become question marks.
    const CFIndex most = CFStringGetMaximumSizeForEncoding(CFIndex(out), to);
    SetHandleSize(text, Size(most));
    if (OSErr err = MemError()) {
        CFRelease(lines);
        return err;
    }
    CFIndex used = 0;
    CFStringGetBytes(lines, CFRangeMake(0, CFIndex(out)), to, '?', false, deref(text), most, &used);
    CFRelease(lines);
    SetHandleSize(text, Size(used));
    return noErr;
}
