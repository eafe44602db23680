// Stand-in: the menu and protection commands of the application shell replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

#include "platform/standins.h"

SInt16 comdomenu(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comenabdisab(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 compopup(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comprotect(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comunprotect(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
