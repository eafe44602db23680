// Stand-in: the styled text engine's embedded objects replace this file. No
// text holds embedded objects yet.
#include "textengine/weobjects_standin.h"

#include "platform/standins.h"

SInt32 WECountObjects(WEReference) { VELMORA_STANDIN(); return 0; }

OSErr WEGetObjectAt(SInt32, UInt32*, Handle*, WEReference) { VELMORA_STANDIN(); return paramErr; }
