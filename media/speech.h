// Speech, listening and sound input as functions: "voices", "speechBusy",
// "recogState" and "soundDevices"; the speech queue of "say" and the
// operations of speech recognition that the properties and commands call.
#pragma once

#include "commands/funzero.h"
#include "media/mediaservices.h"
#include "platform/mactypes.h"

#include <string>

struct fred;

SInt16 zerospeech(const zerocall& call, fred* value);

// Queues a request to speak the value's text with the voice of that name
// (compared without regard to case) or, with an empty name, the first voice
// of the gender (0 neuter, 1 male, 2 female); rate in words per minute and
// pitch (0-100) as 16.16 numbers, 0 for the voice's own; mode 'TEXT' or
// 'PHON'. 0 (result text 44 when no voice matches) or the error of
// converting the text.
SInt16 sayfred(fred* text, SInt16 gender, ConstStr255Param voicename, Fixed rate, Fixed pitch, OSType mode);
// "say stop" (0: the request speaking) and "say stop all" (1: every request).
void stopspeech(SInt16 all);

// A phrase was heard (status 0): "speechHeard" with it goes to the current
// card, its quotes intact. Other statuses send nothing.
OSErr speechdone(SInt16 status, const std::string& heard);
// The idle step of recognition: hands what was heard to speechdone.
void checkrecognition();
