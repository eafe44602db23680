// Stand-in: list fields replace this file. Until then there are no live lists.
#include "render/lists.h"

#include "platform/standins.h"

void cleanlist() { VELMORA_STANDIN(); }
