// Stand-in: the speech recogniser's phrase list until media/ (speech recognition) replaces it.
#pragma once

#include "platform/mactypes.h"

// The current phrases, one per line, in a new handle (empty when recognition
// is not open); null when memory is short.
void buildphrases(Handle* out);
