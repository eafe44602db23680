// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "clipboard/draghandlers.h"
#include "clipboard/clipboardservices.h"
#include "platform/standins.h"

void MySendSpotDataProc() { VELMORA_STANDIN(); }
