// Stand-in: the object-reference module replaces this file. No reference
// resolves until the object model exists.
#include "storage/objread.h"

namespace {
constexpr SInt16 errnoobject = 2;
}

SInt16 readobj(hier*, atom*, const UInt8*, Handle, SInt32* count, objread*) {
    *count = 0;
    return errnoobject;
}

SInt16 scanobj(hier*, atom*, const UInt8*, Handle, SInt32* count, objread*) {
    *count = 0;
    return errnoobject;
}

void writeobj(objread*) {}

void safewriteobj(objread*, UInt32, UInt32, SInt32) {}

SInt16 sourceobject(hier*, atom*, const UInt8*, Handle, SInt32* count, fred*) {
    *count = 0;
    return errnoobject;
}
