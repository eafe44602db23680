// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "render/lists.h"
#include "platform/standins.h"

void MyListDefinition() { VELMORA_STANDIN(); }
