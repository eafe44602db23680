// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "properties/windowprops.h"
#include "properties/picturedata.h"
#include "properties/resources.h"
#include "platform/standins.h"

void dontActivateProc() { VELMORA_STANDIN(); }
void lowsetpicturedata() { VELMORA_STANDIN(); }
void lowmovepicturedata() { VELMORA_STANDIN(); }
void shufflepicture() { VELMORA_STANDIN(); }
void findrez() { VELMORA_STANDIN(); }
void lowrez() { VELMORA_STANDIN(); }
