// Stand-in: the find command replaces this; nothing is ever found, so nothing is highlighted.
#include "commands/findservices.h"

#include "platform/standins.h"

void clearfind() { VELMORA_STANDIN(); }
