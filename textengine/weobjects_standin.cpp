// Stand-in: the styled text engine's embedded objects replace this file. No
// text holds embedded objects yet.
#include "textengine/weobjects_standin.h"

SInt32 WECountObjects(WEReference) { return 0; }

OSErr WEGetObjectAt(SInt32, UInt32*, Handle*, WEReference) { return paramErr; }
