// Stand-in: the drawing geometry routines of the creation tools replace these; until then the shift key
// neither squares, straightens nor locks an axis.
#include "card/drawgeometry.h"
#include "platform/standins.h"

void shiftrect(Rect*, Point, Point) { VELMORA_STANDIN(); }
void shiftpoint(Point, Point*, SInt16) { VELMORA_STANDIN(); }
void constrain(Point, Point*, SInt16*) { VELMORA_STANDIN(); }
