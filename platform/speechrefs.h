// The reference types of speech that records hold: a speech channel, a
// recognition system and a recognizer, each named by a 32-bit id (0 = none).
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

// Each its own kind of id (platform/slottable.h): a recognizer does not pass
// where a recognition system is wanted.
struct SpeechChannelKind;
struct SRRecognitionSystemKind;
struct SRRecognizerKind;
using SpeechChannel = SlotId<SpeechChannelKind>;
using SRRecognitionSystem = SlotId<SRRecognitionSystemKind>;
using SRRecognizer = SlotId<SRRecognizerKind>;
