// Stand-in: the card display's revert and save commands replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

#include "platform/standins.h"

SInt16 comrevert(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 comsave(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
