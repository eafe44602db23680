// The dialogs of the file layer: the item toolkit every dialog of the player
// uses, the message dialogs, the player's movable modal loop with its filters,
// the script dialogs (answer, ask, ask list, alert and sheets, the file
// choosers and the project chooser), the dialogs scripts build from dialog
// resources, and the dialog entry points handed to external code.
#pragma once

#include "platform/dialogs.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/icons.h"
#include "platform/lists.h"
#include "platform/mactypes.h"
#include "platform/navigation.h"

struct objread;

struct atom;
struct hier;
struct varentry;

// --- items ------------------------------------------------------------------------------------
// Items are numbered from 1; item 1 is the default button, item 2 the cancel button.
Handle gethand(DialogRef dialog, SInt16 item);
void getdlgrect(DialogRef dialog, SInt16 item, Rect* box);
// The item's text, at most size - 1 characters.
void getext(DialogRef dialog, SInt16 item, StringPtr text, SInt16 size);
void setext(DialogRef dialog, SInt16 item, ConstStr255Param text);
// The item's text as a number, truncated toward zero (text that is no plain number is 0).
SInt16 getnum(DialogRef dialog, SInt16 item);
void setnum(DialogRef dialog, SInt16 item, SInt16 n);
double getdouble(DialogRef dialog, SInt16 item);
void setdouble(DialogRef dialog, SInt16 item, double x);
SInt16 getvalue(DialogRef dialog, SInt16 item);
void setvalue(DialogRef dialog, SInt16 item);
void clearvalue(DialogRef dialog, SInt16 item);
void notoggle(DialogRef dialog, SInt16 item);
// 0 and 1 alternate.
void docheck(DialogRef dialog, SInt16 item);
// 0, 1 and -1 in turn.
void dotoggle(DialogRef dialog, SInt16 item);
void doradio(DialogRef dialog, SInt16 first, SInt16 last, SInt16 chosen);
// The offset from first of the first item set; last + 1 when none is; first when first > last.
SInt16 getradio(DialogRef dialog, SInt16 first, SInt16 last);
void litecon(DialogRef dialog, SInt16 item);
void dullcon(DialogRef dialog, SInt16 item);
void liteconodraw(DialogRef dialog, SInt16 item);
void dullconodraw(DialogRef dialog, SInt16 item);

// --- buttons, keys and cursor -----------------------------------------------------------------------
// Highlights the button part for 8 ticks.
void flashcontrol(ControlRef control);
void flashdefault(DialogRef dialog);
// Marks item 1 as the default push button.
void setdefault(DialogRef dialog);
// True for Return (13) or Enter (3).
Boolean keyabort(SInt16 message, char c);
// True for digits, '.' when allowed, backspace, return, '+', '-' and tab; beeps for any other.
Boolean keynumber(char c, Boolean point);
// The I-beam over the focused edit item (grown by 2), else the arrow.
void dlogcursor(DialogRef dialog);
// The Command-key edit keys of a dialog; true when it chose an item.
Boolean dialogedit(DialogRef dialog, EventRecord* event, SInt16* item);
// Theme text at the pen; -50 for no string.
OSErr DrawThemePascalString(ConstStr255Param text, UInt16 font);
[[nodiscard]] OSErr PSThemeTextBox(ConstStr255Param text, UInt16 font);

// --- message dialogs ----------------------------------------------------------------------------
// Dialog 100 with the item of the string list beside an icon (^0 to ^3 are
// the texts ParamText set); returns when an item is hit. The text goes to
// standard error too; a dialog that no input could come to answer (a
// headless run) makes the run's quit status 1 (shell/project.h).
void domessage(SInt16 list, SInt16 item, SInt16 icon);
// Caution alert 110 with the item of the string list; true when item 1 ended it.
Boolean dowarning(SInt16 list, SInt16 item);
// The modal dialog with one default button; true when item 1 was hit.
Boolean bailoutdlog(SInt16 id);

// --- the modal loop and its filters ------------------------------------------------------------------
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, SInt16* item);
// Who moves a dialog by its title bar: the loop (the script dialogs), or the
// filter, which then sees every mouse-down first, as the platform's modal
// dialog offers it (a resource dialog's display), and the loop drags nothing.
enum class DialogDrag { byloop, byfilter };
// Runs the dialog until an item is hit (its number in *item, 0 on entry); a
// null dialog returns at once. When no input can come (no host, or its
// scripted input has ended) the item is the one alertlog::answer names.
void MovableModalDialog(DialogRef dialog, ModalFilterProcPtr filter, SInt16* item,
                        DialogDrag drag = DialogDrag::byloop);
// The item a dialog or sheet answers for a user who cannot come: the one
// alertlog::answer names when a person could press it, else its live cancel
// button.
SInt16 answeralone(DialogRef dialog);
// The standard filter of answer and ask (callback slot 265).
Boolean PdialogRTstdialog(DialogRef dialog, EventRecord* event, SInt16* item);
// The plain modal filter (callback slot 14).
Boolean PdialogMPstdialog(DialogRef dialog, EventRecord* event, SInt16* item);
// The display filter of resource dialogs and the shell's fatal dialogs (slot 10).
Boolean PdialogRTmystdialog(DialogRef dialog, EventRecord* event, SInt16* item);
// The view filter of resource dialogs (slot 9): ends the loop at its second call.
Boolean PdialogRTviewproc(DialogRef dialog, EventRecord* event, SInt16* item);
Boolean PdialogRTfilterfilter(DialogRef dialog, EventRecord* event, SInt16* item);
// Entry points of editors the player has not (slots 171-173 and the rest): they do nothing.
Boolean PdialogRTfilterprop(DialogRef dialog, EventRecord* event, SInt16* item);
void PdialogRTupropscroll(ControlRef control, SInt16 part);
SInt16 PdialogRTautotext();
SInt16 editfilters();
SInt16 editfilterbyidx();
// The picture-filter list of the graphic the reference designates, or 0 for
// anything else and for a line.
Handle getfilters(const objread* ref);
SInt16 edituprop();
SInt16 editupropbyidx();
void updateupropeditor();
// The ask-password filter (slot 57): typing goes to passte, the field shows bullets.
Boolean PtransMPpassfilter(DialogRef dialog, EventRecord* event, SInt16* item);
// True when the window is valid and its port lies on a screen.
Boolean isonscreen(WindowRef window);
// The next line of a NUL-terminated text (at most 255 characters; *truncated
// set when longer); the pointer is left on the return or NUL; true for a return.
Boolean collectoreturn(const UInt8** text, StringPtr line, SInt16* truncated);

// The password typed into the ask-password dialog (its characters as typed).
extern Str255 passte;

// --- ask list -----------------------------------------------------------------------------------------
#pragma pack(push, 2)
struct asklistrec {
    const UInt8* items;  // lines separated by returns, ended by a NUL; advanced while read
    SInt32 h;
    SInt32 v;
    SInt16 buttons;
    SInt16 returntext;
    Handle hilited;      // 16-bit line numbers to select at the start; disposed by the dialog
    Str255 title1;
    Str255 title2;
    Str255 prompt;
    SInt8 selflags;
};
#pragma pack(pop)
// Runs the list dialog, appends the answer to result; the item that ended it (1 or 2).
SInt16 runlist(asklistrec* request, Handle result);
Boolean PcomaRTlistdlog(DialogRef dialog, EventRecord* event, SInt16* item);
// 0 when the cell's first prefixlength characters equal the prefix, else 1.
SInt16 PlistRTasklistmatchproc(const void* cell, const void* prefix, SInt16 celllength, SInt16 prefixlength);
[[nodiscard]] OSStatus PcomaRTasklistmousewheelproc(EventHandlerCallRef call, EventRef event, void* userdata);
// The largest content rectangle the window may take on its screen.
void GetMaxRect(WindowRef window, Rect* rect);

// --- choosers -----------------------------------------------------------------------------------
// The project chooser: fills the reply when it ran without error.
[[nodiscard]] OSStatus myNavGetProjectDialogReply(ConstStr255Param prompt, NavReplyRecord* reply);
[[nodiscard]] OSStatus myNavGetProjectDialog(ConstStr255Param prompt, StringPtr name, FSSpec* fsspec, FSRef* ref);
Boolean myProjectsFilterProc(const AEDesc* item, const NavFileOrFolderInfo* info, void* userdata,
                             NavFilterModes mode);
// True when a file of this type and Mac Roman name is a project file.
Boolean isprojectfile(OSType type, ConstStr255Param name);
// The event procedure of every chooser (callback slot 292).
void naveventproc(NavEventCallbackMessage selector, NavCBRec* params, void* userdata);
Boolean NavLaunchServicesFilterProc(const AEDesc* item, const NavFileOrFolderInfo* info, void* userdata,
                                    NavFilterModes mode);
Boolean myImagesFilterProc(const AEDesc* item, const NavFileOrFolderInfo* info, void* userdata,
                           NavFilterModes mode);
[[nodiscard]] OSErr BuildFileTypeList();
// The hook of the old file dialogs: its first call (item -1) puts the prompt into item 11.
SInt16 PcomaRTplaceprompt(SInt16 item, DialogRef dialog);
// The save dialog of ask file.
[[nodiscard]] OSStatus myNavPutFile(NavDialogCreationOptions* options, NavReplyRecord* reply, NavEventUPP eventproc,
                      OSType filetype, OSType creator);

// --- answer, ask, alert -------------------------------------------------------------------------
// Kind 0 buttons (the item hit), 1 file, 2 folder, 3 volume, 4 picture (1 when chosen).
SInt16 runanswer(SInt16 kind, SInt16 count, ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3,
                 SInt32 h, SInt32 v, StringPtr name, SInt16* volume, SInt32* folder);
void adjustanswer(DialogRef dialog);
// The lines text takes in a rectangle of that width in the system font.
SInt16 getlines(ConstStr255Param text, const Rect* box);
// Kind 1 the save dialog (1 when a file was named), else the text dialog (the item that ended it).
SInt16 runask(SInt16 kind, ConstStr255Param prompt, StringPtr answer, SInt32 h, SInt32 v, StringPtr name,
              Boolean password, SInt16* volume, SInt32* folder);
void adjustask(DialogRef dialog);
// A standard alert or sheet: kind 0 stop, 1 note, 2 caution, 3 plain; the
// titles in the order written (the last is the default button); the time-out
// in seconds (0 none). The item hit, 0 for a sheet.
SInt16 runalert(ConstStr255Param message, ConstStr255Param explanation, SInt16 kind, SInt16 sheet,
                SInt16 count, ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, UInt32 timeout);
[[nodiscard]] OSStatus mySheetHandler(EventHandlerCallRef call, EventRef event, void* userdata);
// Gives an event of a sheet the alert command showed to its sheet; true when it was one.
Boolean sheetevent(EventRecord* event);
// The filter of the program chooser (callback slot 394).
Boolean PcomaRTPPCdlog(DialogRef dialog, EventRecord* event, SInt16* item);
// The answer program chooser: host in (the default host), out (the answer on OK).
SInt16 runanswerprogramX(ConstStr255Param prompt, StringPtr host);

// --- ask icon ------------------------------------------------------------------------------------
// The largest size the icon family holds: 512, 256, 128, 32 or 16 (32 when none is known).
SInt16 iconmaxsize(IconRef icon);

// --- resource dialogs ----------------------------------------------------------------------------
// Disposes of the resource dialogs left when control returns to the main loop.
void checkdialogs();
Boolean isresourcedialog(WindowRef window);
// A click in a dialog of the dialog function that no display or view runs
// (one a handler left open, modeless until it is run again): the dialog comes
// forward and takes the click, and a push button pressed in it closes it, as
// dispose would, since no handler waits for its item. False when the window
// is no such dialog.
bool modelessdialogclick(WindowRef window, const EventRecord* event);
void getitemstring(DialogRef dialog, SInt16 item, StringPtr description);
// Draws a user item by its description's state: erase, picture, text (callback slot 62).
void PdialogRTdialoguseraction(DialogRef dialog, SInt16 item);
// The action of scroll controls in resource dialogs (slot 11).
void PdialogRTtxtscroll(ControlRef control, SInt16 part);
// Forgets the variables of a handler that is ending: its dialogs no longer
// read or write them.
void forgetdialogvars(Handle vars);
// Counts the variable tables handed to loaded dialogs: a handler whose run
// left it unchanged handed its table to none, and need not forget it.
extern UInt32 dialogvarsgiven;

// --- entry points for external code --------------------------------------------------------------
SInt16 xanswer(ConstStr255Param prompt, SInt16 count, ConstStr255Param b1, ConstStr255Param b2,
               ConstStr255Param b3);
SInt16 xask(SInt16 kind, ConstStr255Param prompt, StringPtr answer, SInt32 h, SInt32 v, StringPtr result,
            Boolean password, SInt16* volume, SInt32* folder);
SInt16 xrunlist(asklistrec* request, Handle result);
SInt16 xanswerfile(ConstStr255Param prompt, ConstStr255Param type1, ConstStr255Param type2,
                   ConstStr255Param type3, StringPtr name, SInt16* volume, SInt32* folder);
SInt16 xanswerfilelong(ConstStr255Param prompt, ConstStr255Param type1, ConstStr255Param type2,
                       ConstStr255Param type3, ConstStr255Param ext1, ConstStr255Param ext2,
                       ConstStr255Param ext3, StringPtr name, SInt16* volume, SInt32* folder);
SInt16 xanswerfolder(ConstStr255Param prompt, StringPtr name, SInt16* volume, SInt32* folder);
SInt16 xanswervolume(ConstStr255Param prompt, StringPtr name);
SInt16 xanswerprogram(ConstStr255Param prompt, ConstStr255Param defaulthost, StringPtr answer);
SInt16 xalert(ConstStr255Param message, ConstStr255Param explanation, SInt16 kind, SInt16 sheet, SInt16 count,
              ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3);

// The alerts shown since the last clear, the last one's message and
// explanation, and the item a dialog answers when no input can come (1 at
// start); and the number of message dialogs shown.
namespace alertlog {
int count();
const unsigned char* title();
const unsigned char* message();
void clear();
void answer(SInt16 button);
SInt16 answered();
} // namespace alertlog
int fsmessagecount();

// Procedures handed to the platform through the callback table.
void PdialogRTiconscroll(ControlRef control, ControlPartCode part);
[[nodiscard]] OSStatus PiconRThandlemousewheelproc(EventHandlerCallRef call, EventRef event, void* data);
Boolean PdialogRTfiltericon(DialogRef dialog, EventRecord* event, SInt16* item);
// Redraws the card windows behind a dialog that moved or collapsed.
void redrawbehind();
// The adornment user items of resource dialogs (a frame, a double line, a
// grey line, a 2-pixel frame, a grey box, a grey frame) and the copyright
// item, which draws nothing: the About box draws its copyright itself.
void PfileRTcopyrightproc(DialogRef dialog, SInt16 item);
void PdialogRTdrawBox(DialogRef dialog, SInt16 item);
void PdialogRTdrawDblLine(DialogRef dialog, SInt16 item);
void PdialogRTdrawGrayLine(DialogRef dialog, SInt16 item);
void PdialogRTdrawModalBox(DialogRef dialog, SInt16 item);
void PdialogRTdrawGrayBox(DialogRef dialog, SInt16 item);
void PdialogRTdrawGrayLineBox(DialogRef dialog, SInt16 item);
