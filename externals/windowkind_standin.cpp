// Stand-in: the inter-application layer's window classes replace this file.
#include "externals/windowkind_standin.h"

int windowkind(WindowRef, SInt16) { return 0; }
