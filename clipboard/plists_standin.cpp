// Stand-in: the clipboard's property-list conversion replaces this; no list is converted (binary lists stay as their bytes).
#include "clipboard/plists.h"

#include "platform/standins.h"

OSErr convertbinaryplist(Handle, Size*) {
    VELMORA_STANDIN();
    return -1852;
}
