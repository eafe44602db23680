// The dialogs of the file layer that the rest of the player calls: message
// dialogs, standard alerts, dialog upkeep and the helpers of dialog filters,
// and the dialog entry points handed to external code.
#pragma once

#include "platform/dialogs.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/navigation.h"

// The modal message dialog (dialog 100) showing the item of the string list.
void domessage(SInt16 list, SInt16 item, SInt16 icon);
// A standard alert: type (2 caution), sheet flag, button count and the button
// texts; answers the button pressed (1 the default button).
SInt16 runalert(ConstStr255Param title, ConstStr255Param message, SInt16 type, SInt16 sheet, SInt16 buttons,
                ConstStr255Param second, ConstStr255Param first, ConstStr255Param third, UInt32 timeout);
// Disposes of closed modeless dialogs and finished progress dialogs.
void checkdialogs();
void dlogcursor(DialogRef dialog);
// True for Return (13) or Enter (3).
Boolean keyabort(SInt16 message, char c);
void flashdefault(DialogRef dialog);
void setdefault(DialogRef dialog);
void setext(DialogRef dialog, SInt16 item, ConstStr255Param text);
// The modal dialog with one default button; true when item 1 was hit.
Boolean bailoutdlog(SInt16 id);
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, SInt16* item);
void MovableModalDialog(DialogRef dialog, ModalFilterProcPtr filter, SInt16* item);
Boolean PdialogRTstdialog(DialogRef dialog, EventRecord* event, SInt16* item);
Boolean PdialogRTfilterfilter(DialogRef dialog, EventRecord* event, SInt16* item);
Boolean PtransMPpassfilter(DialogRef dialog, EventRecord* event, SInt16* item);
// The password typed into the ask-password dialog.
extern Str255 passte;
// 0 when the cell's first prefixlength characters equal the prefix, else 1.
SInt16 PlistRTasklistmatchproc(const void* cell, const void* prefix, SInt16 celllength, SInt16 prefixlength);
OSStatus mySheetHandler(EventHandlerCallRef call, EventRef event, void* userdata);
OSStatus myNavGetProjectDialogReply(ConstStr255Param prompt, NavReplyRecord* reply);

// Entry points for external code.
SInt16 xanswer(ConstStr255Param prompt, SInt16 count, ConstStr255Param first, ConstStr255Param second,
               ConstStr255Param third);
SInt16 xask(ConstStr255Param prompt, ConstStr255Param answer, Handle result, Boolean password);
SInt16 xrunlist(ConstStr255Param prompt, Handle items, Handle result);
SInt16 xanswerfile(ConstStr255Param prompt, OSType type, StringPtr name, SInt16* vref, SInt32* dirid);
SInt16 xanswerfilelong(ConstStr255Param prompt, OSType type, Handle path);
SInt16 xanswerfolder(ConstStr255Param prompt, StringPtr name, SInt16* vref, SInt32* dirid);
SInt16 xanswerprogram(ConstStr255Param prompt, Handle result);

// For tests: the alerts shown since the last clear, the last one's title and
// message, and the button the next alerts answer with (1 at start); and the
// number of message dialogs shown.
namespace alertlog {
int count();
const unsigned char* title();
const unsigned char* message();
void clear();
void answer(SInt16 button);
} // namespace alertlog
int fsmessagecount();
