// Stand-in: the card display's keys, mouse messages, anchoring, field activation and painting replace this
// file.

#include "card/anchoring.h"
#include "card/fieldactivation.h"
#include "card/keys.h"
#include "card/mouse.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "card/wheel.h"
#include "platform/standins.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/eventloop.h"
#include "shell/messagebox.h"
#include "platform/windows.h"

namespace {

const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

} // namespace

void checktooltip(UInt32) { VELMORA_STANDIN(); }
void cleartooltip() { VELMORA_STANDIN(); }
void updatetooltip() { VELMORA_STANDIN(); }
void HandleFakeMouseWheelEvent() { VELMORA_STANDIN(); }

SInt16 sendmous(SInt16 token) {
    VELMORA_STANDIN();
    if (mainglobals.mousespot < 0) return 0;
    const char* message = token == mouseentertoken   ? "\012mouseEnter"
                          : token == mousewithintoken ? "\013mouseWithin"
                                                      : "\012mouseLeave";
    SInt16 index = mainglobals.mousespot;
    Handle list = mainglobals.mouselist;
    WindowRef window = mainglobals.mousewind;
    if (token == mouseleavetoken) {
        mainglobals.mousespot = -1;
        mainglobals.mouselist = Handle();
        mainglobals.mousewind = 0;
    }
    if (!mainglobals.allowmousemessages) return 0;
    return SInt16(spotsend(0, list, index, pstr(message), window));
}

void objectcursor(SInt16) { VELMORA_STANDIN(); }
void curscase(Point) { VELMORA_STANDIN(); }
void resizespots(windloc*, SInt16, SInt16, SInt16) { VELMORA_STANDIN(); }
SInt16 putdownbmap() { VELMORA_STANDIN(); return 0; }
void bmapidle() { VELMORA_STANDIN(); }
void charcase(SInt32 message) {
    VELMORA_STANDIN();
    if (mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind)) runmess(actionkey, UInt32(message));
}
