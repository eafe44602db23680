// Stand-in: the card display's push, pop, revert and save commands replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"

SInt16 compop(hier*, atom*, Handle, Handle) { return 0; }
SInt16 compush(hier*, atom*, Handle, Handle) { return 0; }
SInt16 comrevert(hier*, atom*, Handle, Handle) { return 0; }
SInt16 comsave(hier*, atom*, Handle, Handle) { return 0; }
