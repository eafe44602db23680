// Stand-in: the card display's anchoring, mouse wheel and field activation replace this file.

#include "card/fieldactivation.h"
#include "card/textgraphics.h"
#include "platform/standins.h"


