// The reference types of speech that records hold: a speech channel, a
// recognition system and a recognizer, each named by a 32-bit id (0 = none).
#pragma once

#include "platform/mactypes.h"

using SpeechChannel = UInt32;
using SRRecognitionSystem = UInt32;
using SRRecognizer = UInt32;
