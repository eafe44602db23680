// Stand-in: the media commands replace this; opening sounds, films and pictures, print dialogs and batch print jobs do nothing yet (a print job only counts as open).
#include "commands/mediacommands.h"

#include "platform/standins.h"
#include "shell/mainglobals.h"


SInt16 pagesetup() { VELMORA_STANDIN(); return 0; }
SInt16 pagefile() { VELMORA_STANDIN(); return 0; }

// The job is open at once, as if its dialogs were answered.
SInt16 openbatchprintsession(SInt16, Handle) {
    VELMORA_STANDIN();
    mainglobals.printflags = mainglobals.printflags | 0x10000000u;
    return 0;
}

