// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "externals/pictures.h"
#include "platform/standins.h"

void importimageshort() { VELMORA_STANDIN(); }
