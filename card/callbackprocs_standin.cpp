// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "card/creation.h"
#include "card/fieldgeometry.h"
#include "card/wheel.h"
#include "card/scrollbars.h"
#include "card/painting.h"
#include "platform/standins.h"

void PcreateRTcontrollscroll() { VELMORA_STANDIN(); }
void PcreateRTweautotext() { VELMORA_STANDIN(); }
void destview() { VELMORA_STANDIN(); }
void PeditRThandlemousewheelproc() { VELMORA_STANDIN(); }
void PobjRTwescrollcallbackproc() { VELMORA_STANDIN(); }
void PeditRTRedrawScrollbarsAfterExpand() { VELMORA_STANDIN(); }
void PpaintRTmatchproc() { VELMORA_STANDIN(); }
void PpaintRTgathercom() { VELMORA_STANDIN(); }
