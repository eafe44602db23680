#include "commands/capabilities.h"

#include "platform/gestalt.h"
#include "shell/mainglobals.h"

namespace {

bool featurebit(OSType selector, int bit) {
    SInt32 v = 0;
    return Gestalt(selector, &v) == noErr && ((UInt32(v) >> bit) & 1);
}

} // namespace

SInt16 hasquicktime() { return 1; }
SInt16 hasqtvr() { return 1; }
SInt16 haspeech() { return 1; }
SInt16 haspeechrecog() { return 1; }

SInt16 hasfileplay() {
    mainglobals.soundversion = SndSoundManagerVersion();
    if ((mainglobals.soundversion >> 24) < 3) return featurebit(FOUR_CHAR_CODE("hdwr"), 3) ? 1 : 0;
    return featurebit(FOUR_CHAR_CODE("snd "), 10) ? 1 : 0;
}
