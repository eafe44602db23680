// Stand-in: the file layer's dialogs replace this file; dialogs are recorded and answered at once.
#include "files/dialogs.h"

#include "platform/textutils.h"

#include "platform/standins.h"

#include <cstring>

namespace {

int shown = 0;
int messages = 0;
SInt16 preset = 1;
Str255 lasttitle{};
Str255 lastmessage{};

void copy(ConstStr255Param from, Str255 to) {
    if (from)
        std::memcpy(to, from, std::size_t(from[0]) + 1);
    else
        to[0] = 0;
}

} // namespace

Str255 passte{};

void domessage(SInt16, SInt16, SInt16) { ++messages; }
int fsmessagecount() { return messages; }

SInt16 runalert(ConstStr255Param title, ConstStr255Param message, SInt16, SInt16, SInt16, ConstStr255Param,
                ConstStr255Param, ConstStr255Param, UInt32) {
    VELMORA_STANDIN();
    ++shown;
    copy(title, lasttitle);
    copy(message, lastmessage);
    return preset;
}

namespace alertlog {
int count() { VELMORA_STANDIN(); return shown; }
const unsigned char* title() { VELMORA_STANDIN(); return lasttitle; }
const unsigned char* message() { VELMORA_STANDIN(); return lastmessage; }
void clear() {
    VELMORA_STANDIN();
    shown = 0;
    lasttitle[0] = lastmessage[0] = 0;
}
void answer(SInt16 button) { VELMORA_STANDIN(); preset = button; }
} // namespace alertlog

void checkdialogs() {}
void dlogcursor(DialogRef) {}
Boolean keyabort(SInt16, char c) { return c == 13 || c == 3; }
void flashdefault(DialogRef) {}
void setdefault(DialogRef) {}
void setext(DialogRef, SInt16, ConstStr255Param) {}
Boolean bailoutdlog(SInt16) { return true; }
void MovableModalDialog(DialogRef, ModalFilterProcPtr, SInt16* item) {
    if (item) *item = 1;
}
Boolean PdialogRTstdialog(DialogRef, EventRecord*, SInt16*) { return false; }
Boolean PdialogRTfilterfilter(DialogRef, EventRecord*, SInt16*) { return false; }
Boolean PtransMPpassfilter(DialogRef, EventRecord*, SInt16*) { return false; }

SInt16 PlistRTasklistmatchproc(const void* cell, const void* prefix, SInt16 celllength, SInt16 prefixlength) {
    if (celllength <= 0 || !cell || celllength < prefixlength) return 1;
    return IdenticalText(cell, prefix, prefixlength, prefixlength) == 0 ? 0 : 1;
}

OSStatus mySheetHandler(EventHandlerCallRef, EventRef, void*) { return eventNotHandledErr; }

OSStatus myNavGetProjectDialogReply(ConstStr255Param, NavReplyRecord* reply) {
    reply->validRecord = false;
    return noErr;
}

SInt16 xanswer(ConstStr255Param, SInt16, ConstStr255Param, ConstStr255Param, ConstStr255Param) { return 1; }
SInt16 xask(ConstStr255Param, ConstStr255Param, Handle, Boolean) { return 2; }
SInt16 xrunlist(ConstStr255Param, Handle, Handle) { return 2; }
SInt16 xanswerfile(ConstStr255Param, OSType, StringPtr, SInt16*, SInt32*) { return 2; }
SInt16 xanswerfilelong(ConstStr255Param, OSType, Handle) { return 2; }
SInt16 xanswerfolder(ConstStr255Param, StringPtr, SInt16*, SInt32*) { return 2; }
SInt16 xanswerprogram(ConstStr255Param, Handle) { return 2; }
