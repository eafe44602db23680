/*
 * Keeps key and value pairs in a vector and finds a key by comparing with CFEqual from the front,
 * so both setting and getting take time in proportion to the count.
 */
#include "platform/cfdictionary.h"

#include "platform/cfobject.h"

namespace {
constexpr CFTypeID dictionaryid = 18;
}

CFTypeID CFDictionaryGetTypeID() {
    return dictionaryid;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, const void*, const void*) {
    auto* dictionary = new CFDictionaryObject;
    if (capacity > 0) dictionary->entries.reserve(static_cast<std::size_t>(capacity));
    return dictionary;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (!dictionary || !key || !value) return;
    const CFObjectBase* v = cfbase(value);
    // The new value is retained before the old one is released: setting the same object again
    // could otherwise free it just before it is stored.
    cfretainobject(v);
    for (auto& entry : dictionary->entries)
        if (CFEqual(entry.first, key)) {
            cfreleaseobject(entry.second);
            // The entry keeps its first key object; the equal key passed now is not retained.
            entry.second = v;
            return;
        }
    const CFObjectBase* k = cfbase(key);
    cfretainobject(k);
    dictionary->entries.emplace_back(k, v);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    return dictionary ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    if (!dictionary || !key) return nullptr;
    for (const auto& [k, v] : dictionary->entries)
        if (CFEqual(k, key)) return v;
    return nullptr;
}
