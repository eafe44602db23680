// Stand-in: the clone, layer and undo commands replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

#include "platform/standins.h"

SInt16 combring(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comclone(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comredo(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comshuffle(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comundo(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
