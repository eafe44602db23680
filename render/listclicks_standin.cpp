// Stand-in: list fields' clicks replace this file. A click selects nothing, is never a double click and
// scrolls nothing.
#include "platform/standins.h"
#include "render/lists.h"

SInt16 activatethelist(spot*, Point, bool* scrolled, SInt16) {
    VELMORA_STANDIN();
    if (scrolled) *scrolled = false;
    return 0;
}

void updateclicktime(spot*) { VELMORA_STANDIN(); }
