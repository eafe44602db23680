// Stand-in: the picture cache, visual effects and native controls replace these; there is nothing
// to purge or clear.
#include "render/renderservices.h"

void purgepictbuffer() {}
void cleareffect(SInt16) {}
SInt16 hasAppearanceMgr() { return 1; }
int cleanpicts() { return 0; }
