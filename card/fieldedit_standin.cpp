// Stand-in: the text tool's editing glue replaces this file. Text goes in at the selection as it is;
// the read-only and smart-cut settings are not switched around it.

#include "card/textediting.h"
#include "platform/standins.h"
#include "textengine/we.h"

void weinsert(const void* text, SInt32 length, WEReference we) {
    VELMORA_STANDIN();
    SInt32 start, end;
    WEGetSelection(&start, &end, we);
    WEPut(start, end, text, length, 0xFFF, 0, 0, nullptr, nullptr, we);
}
