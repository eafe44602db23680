// Stand-in: the object clipboard and the desktop layer's system clipboard replace these; the
// clipboard never changes and holds nothing.
#include "clipboard/clipboardservices.h"

#include "foundation/fred.h"
#include "platform/standins.h"

void killall() { VELMORA_STANDIN(); }
SInt16 putdownstuff() { VELMORA_STANDIN(); return 0; }
void readesk() { VELMORA_STANDIN(); }
int hasDragMgr() { VELMORA_STANDIN(); return 1; }
UInt32 currentscrap() { VELMORA_STANDIN(); return 1; }
void loadscrap() { VELMORA_STANDIN(); }

// The clipboards and the drag hold nothing until the clipboard layer answers.
SInt16 clipname(fred* value) { VELMORA_STANDIN(); return textonewfred("empty", value); }
SInt16 cardclip(fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
SInt16 cliptext(fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
SInt16 cliprtf(fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
SInt16 clipflavors(fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
SInt32 clipflavorcount() { VELMORA_STANDIN(); return 0; }
SInt16 clipflavor(SInt32, fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
SInt16 clipobject(SInt32, fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
Handle dragflavordata(SInt16, UInt32, bool) { VELMORA_STANDIN(); return Handle{}; }
