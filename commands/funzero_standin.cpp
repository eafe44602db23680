// Stand-in: the families of the words without argument that are not built yet (environment). Each answers the empty text.
#include "commands/funzero.h"
#include "commands/sysfun.h"
#include "commands/sysfun_standin.h"
#include "platform/standins.h"

SInt16 zeroenvironment(const zerocall&, fred* value) {
    VELMORA_STANDIN();
    return textonewfred("", value);
}
