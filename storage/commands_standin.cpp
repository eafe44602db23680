// Stand-in: the project commands of the object model replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

SInt16 compact(hier*, atom*, const UInt8*, Handle) { return 0; }
SInt16 comnew(hier*, atom*, const UInt8*, Handle) { return 0; }
