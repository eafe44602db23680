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
