// Stand-in: recognition is never open, so the phrase list is empty; replaced by the speech recogniser of media/.
#include "media/speech_standin.h"

#include "platform/memory.h"

void buildphrases(Handle* out) { *out = NewHandle(0); }
