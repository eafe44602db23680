// Stand-in: the menu sets, menu bar and menu commands of the shell replace these; every menu set
// is empty and no menu command is sent.
#include "shell/menubar.h"

#include "platform/standins.h"

void initmenusets() { VELMORA_STANDIN(); }
void buildmenubar() { VELMORA_STANDIN(); }
Handle currentline() { VELMORA_STANDIN(); return Handle(); }
SInt16 currentnumlines() { VELMORA_STANDIN(); return 0; }
int isdockmenuline(const void*) { VELMORA_STANDIN(); return 0; }
SInt16 setdockmenu(hier*, atom*, const UInt8*, Handle) { VELMORA_STANDIN(); return 0; }
void docommand(SInt32) { VELMORA_STANDIN(); }
void sendmenukey(SInt16) { VELMORA_STANDIN(); }
