// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "clipboard/gather.h"
#include "clipboard/draghandlers.h"
#include "clipboard/clipboardservices.h"
#include "platform/standins.h"

void PscrapRTgathertext() { VELMORA_STANDIN(); }
void PscrapRTgatherline() { VELMORA_STANDIN(); }
void PscrapRTgatherect() { VELMORA_STANDIN(); }
void PscrapRTgatheround() { VELMORA_STANDIN(); }
void PscrapRTgatheroval() { VELMORA_STANDIN(); }
void PscrapRTgatherarc() { VELMORA_STANDIN(); }
void PscrapRTgatherpoly() { VELMORA_STANDIN(); }
void PscrapRTgathergn() { VELMORA_STANDIN(); }
void PscrapRTgatherbits() { VELMORA_STANDIN(); }
void PscrapRTgathercom() { VELMORA_STANDIN(); }
void pictospot() { VELMORA_STANDIN(); }
void MySendTextDataProc() { VELMORA_STANDIN(); }
void MySendSpotDataProc() { VELMORA_STANDIN(); }
void PcopyRThandlegetservicetypesproc() { VELMORA_STANDIN(); }
void PcopyRThandleservicecopyproc() { VELMORA_STANDIN(); }
void PcopyRThandleservicepasteproc() { VELMORA_STANDIN(); }
