/*
 * Answers with constants for movies and speech, and queries the system only for sound file play.
 */
#include "commands/capabilities.h"

#include "platform/gestalt.h"
#include "state/mainglobals.h"

SInt16 hasquicktime() { return 1; }
SInt16 hasqtvr() { return 0; }  // movies show no panoramas here
SInt16 haspeech() { return 1; }
SInt16 haspeechrecog() { return 1; }

SInt16 hasfileplay() {
    mainglobals.soundversion = SndSoundManagerVersion();
    // The top byte holds the major version: 0x02000000 gives 2 and takes this branch.
    if ((mainglobals.soundversion >> 24) < 3) return gestaltbit(FOUR_CHAR_CODE("hdwr"), 3) ? 1 : 0;
    return gestaltbit(FOUR_CHAR_CODE("snd "), 10) ? 1 : 0;
}
