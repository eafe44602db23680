// File Manager of the desktop layer.
// Stand-in: only the file record (volume, folder, name); the file module of the desktop layer
// replaces this header.
#pragma once

#include "platform/mactypes.h"

// A file named by volume, parent folder id and name (70 bytes).
#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70);

// A file name of at most 255 UTF-16 units, as the catalog gives it.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
static_assert(sizeof(HFSUniStr255) == 512);
