// Stand-in: the deletion of windows and menus replaces these; nothing is deleted.
#include "clipboard/windowdeletion.h"
#include "platform/standins.h"

SInt16 deletecurrentwindow() { VELMORA_STANDIN(); return 0; }
SInt16 deletemenu(const objread*) { VELMORA_STANDIN(); return 0; }
