// Dialog Manager of the desktop layer.
// Stand-in: only the dialog reference type; the dialog module of the desktop layer replaces this
// header.
#pragma once

#include "platform/mactypes.h"

struct OpaqueDialogPtr;
using DialogRef = OpaqueDialogPtr*;
using DialogPtr = DialogRef;

// The four texts that replace ^0 to ^3 in alert and dialog texts. A null
// argument leaves that text as it was.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);
// Copies the texts last set by ParamText (empty before any); null arguments
// are skipped.
void GetParamText(StringPtr param0, StringPtr param1, StringPtr param2, StringPtr param3);
