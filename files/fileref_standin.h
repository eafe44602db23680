// Stand-in: the file layer's references and deletions replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

// A reference to an existing file or folder.
struct FSRef {
    UInt8 hidden[80];
};

// The reference of the item an HFS path names; non-zero when it does not exist.
SInt16 hfspath2fsref(const char* path, FSRef* ref);
// Deletes a file; 227 on failure.
SInt16 fsrefdeletefile(const FSRef* ref);
// Deletes a folder and everything in it.
OSErr FSDeleteContainer(const FSRef* ref);
