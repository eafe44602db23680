// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "shell/windowmotion.h"
#include "platform/standins.h"

void PeditRTHandleWindowMenuZooms() { VELMORA_STANDIN(); }
void PeditRTRedrawForLiveResize() { VELMORA_STANDIN(); }
void PeditRTRedrawForDrag() { VELMORA_STANDIN(); }
void PappRTExpandCollapseWindowProc() { VELMORA_STANDIN(); }
void widget() { VELMORA_STANDIN(); }
