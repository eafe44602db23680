// Stand-in: the clipboard of clipboard/ replaces this file.
#include "clipboard/clipboard_standin.h"

SInt16 putdownstuff() { return 0; }
void killall() {}
