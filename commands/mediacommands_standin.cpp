// Stand-in: the media commands replace this; opening sounds, films and pictures does nothing yet.
#include "commands/mediacommands.h"

#include "platform/standins.h"
#include "shell/mainglobals.h"


SInt16 openfilm(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 opensound(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
SInt16 openpics(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }

