// Stand-in: the start using command's script slots replace this; no slot is ever dropped.
#include "script/usings.h"

void checkusings() {}
