// Stand-in: the shell's window colour palettes replace this; until then no palette is loaded.

#include "platform/standins.h"
#include "shell/windowmotion.h"

void buildpalette() { VELMORA_STANDIN(); }
