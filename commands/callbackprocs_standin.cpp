// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "commands/findtext.h"
#include "platform/standins.h"

void PfindRTmyhook() { VELMORA_STANDIN(); }
