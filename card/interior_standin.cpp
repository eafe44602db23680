// Stand-in: the card window's clipping routines replace this file.
#include "card/interior_standin.h"

#include "platform/quickdraw.h"

void getinterior(Rect* interior) {
    GrafPtr port = GetQDPort();
    if (!port || !GetPortBounds(port, interior)) *interior = Rect{};
}
