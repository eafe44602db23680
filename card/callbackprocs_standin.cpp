// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "card/creation.h"
#include "card/fieldgeometry.h"
#include "card/scrollbars.h"
#include "platform/standins.h"

void PcreateRTweautotext() { VELMORA_STANDIN(); }
