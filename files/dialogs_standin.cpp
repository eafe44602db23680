// Stand-in: the file layer's dialogs replace this file; each answers at once as if cancelled.
#include "files/dialogframe.h"
#include "files/dialogs.h"

#include "platform/standins.h"
#include "platform/textutils.h"

SInt16 runalert(ConstStr255Param title, ConstStr255Param message, SInt16, SInt16, SInt16, ConstStr255Param,
                ConstStr255Param, ConstStr255Param, UInt32) {
    VELMORA_STANDIN();
    alertlog::note(title, message);
    return alertlog::answered();
}

void checkdialogs() {}
Boolean PdialogRTfilterfilter(DialogRef, EventRecord*, SInt16*) { return false; }
Boolean PtransMPpassfilter(DialogRef, EventRecord*, SInt16*) { return false; }

SInt16 PlistRTasklistmatchproc(const void* cell, const void* prefix, SInt16 celllength, SInt16 prefixlength) {
    if (celllength <= 0 || !cell || celllength < prefixlength) return 1;
    return IdenticalText(cell, prefix, prefixlength, prefixlength) == 0 ? 0 : 1;
}

OSStatus mySheetHandler(EventHandlerCallRef, EventRef, void*) { return eventNotHandledErr; }


SInt16 runanswerprogramX(ConstStr255Param, StringPtr) {
    VELMORA_STANDIN();
    return 2;
}
