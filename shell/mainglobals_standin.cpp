// Stand-in: shell/mainglobals.cpp (the global state record) replaces this file.
#include "shell/mainglobals_standin.h"

mainglobalsrecord mainglobals;
