// Stand-in: printing replaces this file.

#include "shell/mainglobals.h"

#include "media/mediaservices.h"
#include "platform/standins.h"
void closebatchprintsession() { VELMORA_STANDIN(); mainglobals.printflags = mainglobals.printflags & ~0x10000000u; }

#include "foundation/fred.h"
#include "media/printing.h"
SInt16 zeroprinting(const zerocall&, fred* value) { VELMORA_STANDIN(); return textonewfred("", value); }
