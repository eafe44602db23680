// Stand-in: the text graphics, the paint text and paint cursors replace these; until then a key for a text
// graphic or paint text does nothing and the paint tools show the cross.
#include "card/painting.h"
#include "card/textgraphics.h"
#include "platform/screen.h"
#include "platform/standins.h"

void bmapkey(SInt16) { VELMORA_STANDIN(); }
void paintcurs(SInt16, Point) {
    VELMORA_STANDIN();
    SetThemeCursor(kThemeCrossCursor);
}
