// Stand-in: printing replaces this file.

#include "shell/mainglobals.h"

#include "media/mediaservices.h"
void closebatchprintsession() { mainglobals.printflags = mainglobals.printflags & ~0x10000000u; }
