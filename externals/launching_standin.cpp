// Stand-in: the launching code of the externals replaces this; no application is listed and nothing is launched (227).
#include "externals/launching.h"

#include "platform/memory.h"
#include "platform/standins.h"

SInt16 listapplications(Handle* out) {
    VELMORA_STANDIN();
    *out = NewHandle(0);
    return *out ? 0 : 37;
}

OSErr newlaunch(const char*, const char*) {
    VELMORA_STANDIN();
    return 227;
}
