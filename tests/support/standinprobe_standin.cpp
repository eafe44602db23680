// Stand-in: nothing replaces this; the script-test runner offers it to a file that asks with "--@ probe", as the external command standInProbe, so that its check of the stand-ins a test reaches always has one to reach.
#include "externals/velmora_external.h"
#include "platform/standins.h"

extern "C" void standinprobe(VLXCmdBlock*) { VELMORA_STANDIN(); }
