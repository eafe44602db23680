// Inter-application events of the desktop layer.
// Stand-in: only the descriptor record; the inter-application event module of the desktop layer
// replaces this header.
#pragma once

#include "platform/mactypes.h"

using DescType = FourCharCode;

// A typed descriptor: its type code and the handle of its data (8 bytes).
#pragma pack(push, 2)
struct AEDesc {
    DescType descriptorType;
    Handle dataHandle;
};
#pragma pack(pop)
static_assert(sizeof(AEDesc) == 8);
