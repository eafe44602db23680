// Stand-in: the card windows (drawing, actions, mouse messages, tooltips, fields) replace these;
// a card window draws nothing, and of its actions only keys are passed on, to the message box.
#include "card/cardservices.h"

#include "platform/windows.h"
#include "shell/mainglobals.h"
#include "shell/messagebox.h"

void runedit(SInt16 action, UInt32 parameter, WindowRef) {
    // No field is ever open: a key goes to the message box when it is visible.
    if (action == actionkey && mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind))
        runmess(actionkey, parameter);
}
void draweditall() {}
OSErr sendmous(SInt16) {
    mainglobals.mousespot = -1;
    return noErr;
}
void checktooltip(UInt32) {}
void cleartooltip() {}
void updatetooltip() {}
OSErr putdownmodes() { return noErr; }
void HandleFakeMouseWheelEvent() {}
