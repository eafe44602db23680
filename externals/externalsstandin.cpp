// Stand-in: the externals subsystem replaces this file.
#include "externals/externalsstandin.h"

void xinit(starfile*) {}
void xdump(starfile*) {}

SInt32 sendxrtnevent(WindowRef, SInt16, void*) { return 0; }

void notify(SInt32) {}
