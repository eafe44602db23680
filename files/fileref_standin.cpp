// Stand-in: the file layer replaces this file; no path resolves yet.
#include "files/fileref_standin.h"

#include "platform/standins.h"

SInt16 hfspath2fsref(const char*, FSRef*) { VELMORA_STANDIN(); return -43; }
SInt16 fsrefdeletefile(const FSRef*) { VELMORA_STANDIN(); return 227; }
OSErr FSDeleteContainer(const FSRef*) { VELMORA_STANDIN(); return -43; }
