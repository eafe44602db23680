// Stand-in: the card display's anchoring, mouse wheel, field activation and painting replace this file.

#include "card/anchoring.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "card/wheel.h"
#include "platform/standins.h"

void HandleFakeMouseWheelEvent() { VELMORA_STANDIN(); }

void resizespots(windloc*, SInt16, SInt16, SInt16) { VELMORA_STANDIN(); }
SInt16 putdownbmap() { VELMORA_STANDIN(); return 0; }
void bmapidle() { VELMORA_STANDIN(); }
