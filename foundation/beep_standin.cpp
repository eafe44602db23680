// Stand-in: the system services of foundation/ replace this file; no sound is played yet.
#include "foundation/beep_standin.h"

void VLBeep(SInt16) {}
