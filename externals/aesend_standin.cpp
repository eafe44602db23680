// Stand-in: the inter-application events that scripts send replace this; until then "send ... to program"
// sends nothing and answers 0.
#include "externals/aesend.h"

#include "platform/standins.h"

SInt16 sendae(hier*, atom*, const UInt8*, Handle, fred*, UInt16, SInt16) {
    VELMORA_STANDIN();
    return 0;
}
