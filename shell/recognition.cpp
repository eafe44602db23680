/*
 * Starts and stops speech recognition, setting mainglobals.allowrecog only after success; phrases
 * start it on demand.
 */
#include "shell/recognition.h"

#include "media/mediaservices.h"
#include "state/mainglobals.h"

void setrecognition(bool on) {
    if ((mainglobals.allowrecog != 0) == on) return;
    if (on) {
        if (initspeechrecog()) mainglobals.allowrecog = 1;
    } else if (closespeechrecog()) {
        mainglobals.allowrecog = 0;
    }
}

SInt16 setrecognitionphrases(fred* value) {
    if (!mainglobals.allowrecog) {
        // When the start fails, the phrases are dropped and 0 comes back.
        if (!initspeechrecog()) return 0;
        mainglobals.allowrecog = 1;
    }
    return setphrases(value);
}
