// Stand-in: the menu sets, menu bar and menu commands of the shell replace these; every menu set
// is empty and no menu command is sent.
#include "shell/menubar.h"

void initmenusets() {}
void buildmenubar() {}
Handle currentline() { return Handle(); }
SInt16 currentnumlines() { return 0; }
int isdockmenuline(const void*) { return 0; }
void docommand(SInt32) {}
void sendmenukey(SInt16) {}
