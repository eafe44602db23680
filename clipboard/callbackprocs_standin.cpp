// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "clipboard/draghandlers.h"
#include "clipboard/clipboardservices.h"
#include "platform/standins.h"

void MySendTextDataProc() { VELMORA_STANDIN(); }
void PcopyRThandlegetservicetypesproc() { VELMORA_STANDIN(); }
void PcopyRThandleservicecopyproc() { VELMORA_STANDIN(); }
void PcopyRThandleservicepasteproc() { VELMORA_STANDIN(); }
