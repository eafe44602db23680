// Stand-in: recognition is never open, so the phrase list is empty; replaced by the speech recogniser of media/.

#include "platform/memory.h"

#include "media/mediaservices.h"
#include "platform/standins.h"
void buildphrases(Handle* out) { VELMORA_STANDIN(); *out = NewHandle(0); }
