/*
 * Keeps ordered lists of platform objects, with CFArrayAppendValue as the one place that retains a
 * value and the array's destructor giving each retain back.
 */
#include "platform/cfarray.h"

#include "platform/cfobject.h"

namespace {
constexpr CFTypeID arrayid = 19;
}

CFTypeID CFArrayGetTypeID() {
    return arrayid;
}

CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                         const void* callBacks) {
    if (numValues < 0 || (numValues > 0 && !values)) return nullptr;
    // The values are checked before the array exists: CFArrayAppendValue skips a null silently,
    // which would leave the array shorter than numValues and shift the later indexes.
    for (CFIndex i = 0; i < numValues; ++i)
        if (!values[i]) return nullptr;
    CFMutableArrayRef array = CFArrayCreateMutable(alloc, numValues, callBacks);
    for (CFIndex i = 0; i < numValues; ++i) CFArrayAppendValue(array, values[i]);
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const void*) {
    auto* array = new CFArrayObject;
    if (capacity > 0) array->values.reserve(static_cast<std::size_t>(capacity));
    return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    if (!array || !value) return;
    const CFObjectBase* object = cfbase(value);
    cfretainobject(object);
    array->values.push_back(object);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    return array ? static_cast<CFIndex>(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    // The index is tested while still signed, since a negative one cast to size_t would become
    // huge.
    if (!array || index < 0 || index >= CFArrayGetCount(array)) return nullptr;
    return array->values[static_cast<std::size_t>(index)];
}
