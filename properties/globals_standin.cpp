// Stand-in: the global properties of properties/ replace this file; no property is known yet.
#include "properties/globals_standin.h"

SInt16 lowglobal(SInt16, fred*) { return 1; }
