// Stand-in: the card display's anchoring, mouse wheel, field activation and painting replace this file.

#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "platform/standins.h"


SInt16 putdownbmap() { VELMORA_STANDIN(); return 0; }
void bmapidle() { VELMORA_STANDIN(); }
