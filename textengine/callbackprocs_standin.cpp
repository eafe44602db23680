// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "textengine/weobjects.h"
#include "textengine/wehooks.h"
#include "platform/standins.h"

void HandleClickPicture() { VELMORA_STANDIN(); }
void HandleClickLegacyIota() { VELMORA_STANDIN(); }
void HandleClickIota() { VELMORA_STANDIN(); }
