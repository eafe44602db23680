// Stand-in: the desktop layer's theme cursors replace this; the cursor shape is not shown yet.
#include "shell/utilities.h"

#include "platform/standins.h"

void showthemecursor(ThemeCursor) { VELMORA_STANDIN(); }
