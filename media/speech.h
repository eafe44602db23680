// Speech, listening and sound input as functions: "voices", "speechBusy",
// "recogState" and "soundDevices"; the speech queue of "say" and the
// operations of speech recognition that the properties and commands call.
#pragma once

#include "commands/funzero.h"
#include "media/mediaservices.h"
#include "platform/appleevents.h"
#include "platform/mactypes.h"

#include <string>

struct fred;

[[nodiscard]] SInt16 zerospeech(const zerocall& call, fred* value);

// Queues a request to speak the value's text with the voice of that name
// (compared without regard to case) or, with an empty name, the first voice
// of the gender (0 neuter, 1 male, 2 female); rate in words per minute and
// pitch (0-100) as 16.16 numbers, 0 for the voice's own; mode 'TEXT' or
// 'PHON'. 0 (result text 44 when no voice matches) or the error of
// converting the text.
[[nodiscard]] SInt16 sayfred(fred* text, SInt16 gender, ConstStr255Param voicename, Fixed rate, Fixed pitch, OSType mode);
// "say stop" (0: the request speaking) and "say stop all" (1: every request).
void stopspeech(SInt16 all);

// The handler of the speech-done event ('sprc' 'srsd'), installed while
// recognition is open: with status 0 the result's text goes to the current
// card as "speechHeard", its quotes intact, and the result is released;
// another status sends nothing. The error of reading a parameter, or the
// result's text, is answered and nothing is sent.
[[nodiscard]] OSErr speechdone(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// The idle step of recognition: what was heard arrives as speech-done events.
void checkrecognition();
