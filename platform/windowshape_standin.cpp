// Stand-in: the window manager's custom shapes replace this; a custom window keeps the shape it was made with.
#include "platform/standins.h"
#include "platform/windows.h"

OSStatus ReshapeCustomWindow(WindowRef) {
    VELMORA_STANDIN();
    return noErr;
}
