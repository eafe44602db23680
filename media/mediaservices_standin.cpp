// Stand-in: printing of the multimedia layer replaces this; nothing is printed.
#include "media/mediaservices.h"

#include "platform/standins.h"

void checkprinting() { VELMORA_STANDIN(); }
