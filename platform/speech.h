// Speech synthesis and recognition of the desktop layer.
// Stand-in: only the reference types the global record holds; the speech module of the desktop
// layer replaces this header.
#pragma once

#include "platform/mactypes.h"

// A speech channel, a recognition system and a recognizer, each named by a
// 32-bit id (0 = none).
using SpeechChannel = UInt32;
using SRRecognitionSystem = UInt32;
using SRRecognizer = UInt32;
