// Stand-in: the handlers of the player's object kinds replace this file; until then no kind is registered.
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

OSErr InstallHyperlinkObjects(WEReference) { return noErr; }
OSErr InstallIotaObject(WEReference) { return noErr; }
