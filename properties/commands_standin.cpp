// Stand-in: the property commands and functions replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"
#include "commands/sysfun_standin.h"
#include "commands/sysfun.h"

SInt16 comset(hier*, atom*, Handle, Handle) { return 0; }

SInt16 funcommon(hier* path, atom* atoms, Handle text, Handle vars, SInt32* count, fred* value) {
    return funstandin(path, atoms, text, vars, count, value);
}
