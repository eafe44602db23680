// Stand-in: the multimedia and printing commands replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"
#include "platform/standins.h"

SInt16 comprint(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
