// Stand-in: the engine's inline input handlers replace this file; nothing is installed and no record changes.
#include "platform/standins.h"
#include "textengine/wehooks.h"

OSStatus WEInstallTSMHandlers() {
    VELMORA_STANDIN();
    return 0;
}

OSStatus WERemoveTSMHandlers() {
    VELMORA_STANDIN();
    return 0;
}

