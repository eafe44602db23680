// Stand-in: the object clipboard and the desktop layer's system clipboard replace these; the
// clipboard never changes and holds nothing.
#include "clipboard/clipboardservices.h"

void killall() {}
SInt16 putdownstuff() { return 0; }
void readesk() {}
int hasDragMgr() { return 1; }
UInt32 currentscrap() { return 1; }
void loadscrap() {}
