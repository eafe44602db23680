// Stand-in: the object-reference parser of the object model replaces this file.
#include "storage/objread_standin.h"

// No project objects exist yet: every reference fails as a missing word.
SInt16 readobj(hier*, atom*, Handle, Handle, UInt32* count, objread*) {
    *count = 0;
    return 2;
}

void writeobj(objread*) {}
