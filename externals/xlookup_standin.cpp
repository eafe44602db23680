// Stand-in: the external code modules replace this file.
#include "externals/xlookup.h"

#include "platform/standins.h"

SInt32 loadedexternals = 0;

OSErr xlookup(hier*, atom*, const UInt8*, Handle, SInt16* handled, fred*, SInt16) {
    VELMORA_STANDIN();
    *handled = 0;
    return 0;
}
