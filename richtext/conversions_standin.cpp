// Stand-in: the text services' document conversions replace this; no document is converted yet.
#include "richtext/conversions.h"

#include "platform/standins.h"

Boolean convertwordtortf(Handle) { return false; }
Boolean convertpdftortf(Handle) { return false; }

OSErr converthtmltortfd(Handle) {
    VELMORA_STANDIN();
    return -1;
}
OSErr convertwordtortfd(Handle) {
    VELMORA_STANDIN();
    return -1;
}
OSErr convertwordxmltortfd(Handle) {
    VELMORA_STANDIN();
    return -1;
}
OSErr convertwebarchivedatatortfd(Handle) {
    VELMORA_STANDIN();
    return -1;
}
OSErr convertwebarchivetortfd(Handle) {
    VELMORA_STANDIN();
    return -1;
}
