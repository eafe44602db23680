// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "externals/appleevents.h"
#include "platform/standins.h"

void Psys7RTwildwild() { VELMORA_STANDIN(); }
void Psys7RTfsspectotext() { VELMORA_STANDIN(); }
void Psys7RTtextotarg() { VELMORA_STANDIN(); }
void Psys7RTidleproc() { VELMORA_STANDIN(); }
void Psys7RTeventproc() { VELMORA_STANDIN(); }
