// Stand-in: the media commands replace this; closing files, movies, sounds, pictures and batch print jobs, closing user files, movie controllers and listening do nothing yet.
#include "commands/mediacommands.h"

#include "platform/standins.h"

SInt16 closemedia(hier*, atom*, const UInt8*, Handle) {
    VELMORA_STANDIN();
    return 0;
}

void showhidecontrollers(SInt16) { VELMORA_STANDIN(); }

SInt16 comlisten(hier*, atom*, const UInt8*, Handle) {
    VELMORA_STANDIN();
    return 0;
}

void closealluserfiles() { VELMORA_STANDIN(); }
