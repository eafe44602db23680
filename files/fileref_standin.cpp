// Stand-in: the file layer replaces this file; no path resolves yet.
#include "files/fileref_standin.h"

SInt16 hfspath2fsref(const char*, FSRef*) { return -43; }
SInt16 fsrefdeletefile(const FSRef*) { return 227; }
OSErr FSDeleteContainer(const FSRef*) { return -43; }
