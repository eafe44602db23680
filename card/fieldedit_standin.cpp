// Stand-in: the card display's field editing replaces this file.
#include "card/fieldedit_standin.h"

void weinsert(const void*, SInt32, WEReference) {}
