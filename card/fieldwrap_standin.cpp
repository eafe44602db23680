// Stand-in: the field configuration's wrap flag replaces this; the mark is not kept (the line-break hook alone decides).
#include "card/fieldconfig.h"
#include "platform/standins.h"

void SetDontWrapFlag(WEReference, bool) { VELMORA_STANDIN(); }
