// Platform strings and data: reference-counted objects holding UTF-16 text
// (CFString) or bytes (CFData), with conversion to and from the encodings the
// player uses (Mac Roman, UTF-8, UTF-16, ASCII, Latin-1). Objects are made
// with a retain count of 1 by every Create call and freed by the CFRelease
// that brings the count to 0.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>

using CFIndex = long;
using CFTypeRef = const void*;
using CFAllocatorRef = const void*;
using CFStringEncoding = UInt32;
using CFOptionFlags = unsigned long;
using CFComparisonResult = CFIndex;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    return {location, length};
}

struct CFStringObject;
struct CFDataObject;
using CFStringRef = const CFStringObject*;
using CFMutableStringRef = CFStringObject*;
using CFDataRef = const CFDataObject*;
using CFMutableDataRef = CFDataObject*;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
constexpr CFIndex kCFNotFound = -1;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingUnicode = 0x0100, // UTF-16 in host order (a byte-order mark is honoured)
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingWindowsLatin2 = 0x0501,
    kCFStringEncodingWindowsCyrillic = 0x0502,
    kCFStringEncodingWindowsBalticRim = 0x0507,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFu,
};

enum : CFComparisonResult {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

// --- every object -------------------------------------------------------
CFTypeRef CFRetain(CFTypeRef object); // null is returned as it is
void CFRelease(CFTypeRef object);     // null is ignored
CFIndex CFGetRetainCount(CFTypeRef object);
// Strings equal character for character, or data equal byte for byte.
bool CFEqual(CFTypeRef a, CFTypeRef b);

// --- strings ------------------------------------------------------------
// Null when the bytes are not valid in the encoding or the encoding is unknown.
// With isExternalRepresentation, UTF-16 bytes may start with a byte-order mark.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);

CFIndex CFStringGetLength(CFStringRef str); // UTF-16 code units
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index);
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);

// Converts the range into the buffer (or only measures when buffer is null).
// Characters the encoding lacks become lossByte, or stop the conversion when
// lossByte is 0. Returns the number of characters converted; *usedBufLen gets
// the bytes written (or needed).
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen);
// The whole string, NUL-terminated; false when it does not fit or a character
// cannot be expressed in the encoding.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The most bytes that length UTF-16 units can need in the encoding; -1 for an
// unknown encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

// maxLength 0 means no limit; appends past a limit are cut.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef str);
void CFStringAppend(CFMutableStringRef str, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex numChars);
void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding encoding);

// The string's bytes in the encoding (UTF-16 with a byte-order mark); null
// when a character cannot be expressed and lossByte is 0.
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef str,
                                               CFStringEncoding encoding, UInt8 lossByte);

// --- data ---------------------------------------------------------------
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
