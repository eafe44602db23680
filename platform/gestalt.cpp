#include "platform/gestalt.h"

namespace {

struct Answer {
    OSType selector;
    SInt32 response;
};

constexpr Answer answers[] = {
    {FOUR_CHAR_CODE("sysv"), emulatedsystemversion},  // system version, BCD
    {FOUR_CHAR_CODE("cntl"), 1},                      // control manager present
    {FOUR_CHAR_CODE("uisv"), 0x0007},                 // styled text layout available
};

} // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    for (const Answer& a : answers) {
        if (a.selector != selector) continue;
        if (response) *response = a.response;
        return noErr;
    }
    return gestaltUndefSelectorErr;
}
