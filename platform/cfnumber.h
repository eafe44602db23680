// Platform numbers and booleans, and the type of any platform object.
//
// A number keeps whether it was made from an integer or a floating type and
// answers in any other type, reporting when the value does not fit exactly.
// The two booleans are shared constants: retaining and releasing them is
// harmless.
#pragma once

#include "platform/cfstring.h"

using CFTypeID = unsigned long;
using CFNumberType = CFIndex;

struct CFNumberObject;
struct CFBooleanObject;
using CFNumberRef = const CFNumberObject*;
using CFBooleanRef = const CFBooleanObject*;

enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
};

CFTypeID CFGetTypeID(CFTypeRef object); // 0 for null
CFTypeID CFStringGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();

// Null for an unknown type or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType type, const void* valuePtr);
// The type the number was made with.
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to the type; false when the conversion is not
// exact (a fraction dropped, a value out of range: then the nearest value is
// stored) or the type is unknown.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
