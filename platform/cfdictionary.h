// Dictionaries of platform objects (CFDictionary): each key and value is
// retained while the dictionary holds it. Dictionaries cross between the
// player and its plug-ins like arrays (platform/cfobject.h).
#pragma once

#include "platform/cfnumber.h"
#include "platform/cfstring.h"

struct CFDictionaryObject;
using CFDictionaryRef = const CFDictionaryObject*;
using CFMutableDictionaryRef = CFDictionaryObject*;

CFTypeID CFDictionaryGetTypeID();

// A new empty dictionary. The callbacks are ignored: keys and values are
// always platform objects.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const void* keyCallBacks,
                                                 const void* valueCallBacks);
// Sets the value of the key (both retained), replacing the value an equal
// key had; a null dictionary, key or value is ignored.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary); // 0 for null
// The value of the key equal to the one given (CFEqual), not retained; null
// when none or for a null dictionary.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
