// Stand-in: palette transparency of the shell (paletteOpacity followed while the mouse moves)
// replaces this; until then palettes keep the opacity they were given.
#include "shell/windowmotion.h"

#include "platform/standins.h"

void checkpalettealpha() { VELMORA_STANDIN(); }
