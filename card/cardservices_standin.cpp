// Stand-in: the card windows (drawing, actions, mouse messages, tooltips, fields) replace these;
// a card window draws nothing and takes no action.
#include "card/cardservices.h"

#include "shell/mainglobals.h"

void runedit(SInt16, UInt32, WindowRef) {}
void drawedit(windloc*, SInt16) {}
void draweditall() {}
OSErr sendmous(SInt16) {
    mainglobals.mousespot = -1;
    return noErr;
}
void checktooltip(UInt32) {}
void cleartooltip() {}
void updatetooltip() {}
OSErr putdownfield() { return noErr; }
OSErr putdownmodes() { return noErr; }
void HandleFakeMouseWheelEvent() {}
