// Stand-in: the text-service functions replace these.
// Each command succeeds without effect until then.
#include "commands/syscom.h"
#include "commands/sysfun_standin.h"
#include "commands/sysfun.h"
#include "platform/standins.h"

SInt16 funspellcheck(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    VELMORA_STANDIN();
    return funstandin(path, atoms, text, vars, count, value);
}
