// Stand-in: the application list of the launching code replaces this; no application is listed.
#include "externals/applications.h"

#include "platform/standins.h"

SInt16 listapplications(Handle) {
    VELMORA_STANDIN();
    return 0;
}
