// Dialog Manager of the desktop layer.
// Stand-in: only the dialog reference type; the dialog module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

struct OpaqueDialogPtr;
using DialogRef = OpaqueDialogPtr*;
using DialogPtr = DialogRef;
