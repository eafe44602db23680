// Stand-in: the movies of media/ replace this file.
#include "media/movies_standin.h"

void dumpmoovs(WindowRef, SInt16) {}
void updatemovies(WindowRef) {}
