// Stand-in: the inter-application commands replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"
#include "platform/standins.h"

SInt16 comreply(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comrequest(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
