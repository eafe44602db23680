// Arrays of platform objects (CFArray): each value is retained while the array
// holds it and released with the array. Arrays cross between the player and
// its plug-ins like strings and data (platform/cfobject.h).
#pragma once

#include "platform/cfnumber.h"
#include "platform/cfstring.h"

struct CFArrayObject;
using CFArrayRef = const CFArrayObject*;
using CFMutableArrayRef = CFArrayObject*;

CFTypeID CFArrayGetTypeID();

// A new array of the values, each retained (null values are refused: null).
// The callbacks argument is ignored: values are always platform objects.
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                         const void* callBacks);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const void* callBacks);
// Appends and retains a value; a null array or value is ignored.
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
CFIndex CFArrayGetCount(CFArrayRef array); // 0 for null
// The value at the index, not retained; null outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
