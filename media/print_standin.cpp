// Stand-in: printing replaces this file.
#include "media/print_standin.h"

#include "shell/mainglobals.h"

void closebatchprintsession() { mainglobals.printflags = mainglobals.printflags & ~0x10000000u; }
