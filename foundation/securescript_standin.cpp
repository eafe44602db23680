// Stand-in: the miscellaneous utilities replace this file. No script is secured.
#include "foundation/securescript.h"

SInt16 securescript(Handle) { return 0; }
