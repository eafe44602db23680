// Stand-in: the text tool's key handling replaces this file. A typed key goes straight to the engine's
// key handling, and the record is marked changed.
#include "card/fieldactivation.h"
#include "card/textediting.h"
#include "platform/standins.h"
#include "shell/mainglobals.h"
#include "textengine/we.h"

void wekey(SInt16 character, WEReference we) {
    VELMORA_STANDIN();
    if (!we) return;
    WEKey(character, mainglobals.event.modifiers, we);
    setfieldel(we, 1);
}
