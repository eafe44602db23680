// Stand-in: defines the partial global record until shell/mainglobals replaces it.
#include "shell/mainglobals_standin.h"

mainglobalsrec mainglobals;
