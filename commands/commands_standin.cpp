// Stand-in: the command families of the later command and function work replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

#include "platform/standins.h"

SInt16 comimport(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
