// Stand-in: movies, dialing and printing of the multimedia layer replace these; no movie is ever
// shown.
#include "media/mediaservices.h"

void dumpmoovs(WindowRef, SInt16) {}
void updatemovies(WindowRef) {}
SInt16 checkmovies(const EventRecord*) { return 0; }
void checkdialing(SInt16, UInt32) {}
void checkprinting() {}
