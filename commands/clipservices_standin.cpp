// Stand-in: the drag layer replaces these; the drag holds nothing, and no drag of parts starts.
#include "commands/clipservices.h"
#include "platform/standins.h"

void PickSpot(const EventRecord*, const objread*) { VELMORA_STANDIN(); }
void PickSelectedSpots(const EventRecord*, const objread*) { VELMORA_STANDIN(); }
