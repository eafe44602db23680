// Stand-in: movies and printing of the multimedia layer replace these; no movie is ever
// shown.
#include "media/mediaservices.h"

#include "platform/standins.h"

void dumpmoovs(WindowRef, SInt16) { VELMORA_STANDIN(); }
void updatemovies(WindowRef) { VELMORA_STANDIN(); }
SInt16 checkmovies(const EventRecord*) { VELMORA_STANDIN(); return 0; }
void checkprinting() { VELMORA_STANDIN(); }
