// Stand-in: the card clipboard and the deletion of cards, windows and menus replace these; nothing is copied or deleted.
#include "clipboard/cardclip.h"
#include "clipboard/windowdeletion.h"
#include "platform/standins.h"

SInt16 cardcopy(const windloc*) { VELMORA_STANDIN(); return 0; }
SInt16 cardpaste() { VELMORA_STANDIN(); return 0; }
SInt16 deletecurrentwindow() { VELMORA_STANDIN(); return 0; }
SInt16 deletemenu(const objread*) { VELMORA_STANDIN(); return 0; }
