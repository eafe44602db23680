// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "media/movies.h"
#include "platform/standins.h"

void interceptqtvr() { VELMORA_STANDIN(); }
void enteringnode() { VELMORA_STANDIN(); }
void leavingnode() { VELMORA_STANDIN(); }
void mouseoverhotspot() { VELMORA_STANDIN(); }
