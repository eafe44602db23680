// Stand-in: the clipboard layer replaces these; the clipboards and the drag hold nothing, and no drag of parts starts.
#include "commands/clipservices.h"
#include "platform/standins.h"

const char* clipname() { VELMORA_STANDIN(); return "empty"; }
Handle cardclip() { VELMORA_STANDIN(); return Handle{}; }
Handle cliptext() { VELMORA_STANDIN(); return Handle{}; }
Handle cliprtf() { VELMORA_STANDIN(); return Handle{}; }
Handle clipflavors() { VELMORA_STANDIN(); return Handle{}; }
SInt32 clipflavorcount() { VELMORA_STANDIN(); return 0; }
Handle clipflavor(SInt32) { VELMORA_STANDIN(); return Handle{}; }
Handle clipobject(SInt32) { VELMORA_STANDIN(); return Handle{}; }

void PickSpot(const EventRecord*, const objread*) { VELMORA_STANDIN(); }
void PickSelectedSpots(const EventRecord*, const objread*) { VELMORA_STANDIN(); }
