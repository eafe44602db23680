// Stand-in: replaced by shell/mainglobals.cpp when the full global state record lands.
#include "shell/mainglobals_standin.h"

MainGlobalsStandin mainglobals;
