// Dialog Manager of the desktop layer: dialogs built from 'DLOG', 'ALRT' and
// 'DITL' resources (or in code), their items (text, edit text, controls,
// icons, pictures, user items), the event handling of a dialog (DialogSelect,
// ModalDialog with its standard filter), alerts and standard alerts and sheets.
//
// A dialog is a window of its own, named by a 32-bit id of the slot-table rule
// (platform/slottable.h: ids from 0x6A001 upward, stale once the dialog is
// disposed); GetDialogWindow gives its window.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/windows.h"

#include <span>
#include <string>
#include <vector>

struct DialogKind;
using DialogRef = SlotId<DialogKind>;
using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemType = SInt16;

// Item types (the low seven bits) and the disabled bit.
enum : DialogItemType {
    kUserDialogItem = 0,
    kButtonDialogItem = 4,         // control item 4 + 0
    kCheckBoxDialogItem = 5,       // control item 4 + 1
    kRadioButtonDialogItem = 6,    // control item 4 + 2
    kResourceControlDialogItem = 7,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128,
};
// GetDialogItemAsControl on an item that is no control.
constexpr OSErr errItemNotControl = -30596;

// An item's left edge at or beyond this is hidden (HideDialogItem adds 16384).
constexpr SInt16 kHiddenItemLeft = 16001;

// User item procedure: draws item of dialog.
using UserItemProcPtr = void (*)(DialogRef dialog, DialogItemIndex item);
using UserItemUPP = UserItemProcPtr;
inline UserItemUPP NewUserItemUPP(UserItemProcPtr proc) { return proc; }
// Modal filter: true when it handled the event and set *item.
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
using ModalFilterUPP = ModalFilterProcPtr;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) { return proc; }

// How AppendDITL places the new items.
enum : SInt16 {
    overlayDITL = 0,
    appendDITLRight = 1,
    appendDITLBottom = 2,
};

// Alert kinds and standard alert parameters.
enum : SInt16 {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};
enum : SInt16 {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};
enum : SInt16 {
    kStdOkItemIndex = 1,
    kStdCancelItemIndex = 2,
};
struct AlertStdAlertParamRec {
    Boolean movable = false;
    Boolean helpButton = false;
    ModalFilterProcPtr filterProc = nullptr;
    std::string defaultText;  // empty: "OK"; "-": no button
    std::string cancelText;   // empty: no cancel button
    std::string otherText;    // empty: no third button
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;  // 0: none, else the button Escape chooses
    UInt16 position = 0;      // 0: the alert position of the main screen
};

// Dialogs from resources and from code.
DialogRef GetNewDialog(SInt16 dialogID, void* storage, WindowRef behind);
// A dialog of the window class (kMovableModalWindowClass 4, kModalWindowClass 2 ...)
// over bounds (global), with items from the item list resource itemsID.
DialogRef NewFeaturesDialog(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                            WindowRef behind, Boolean goAwayFlag, SRefCon refCon, SInt16 itemsID, UInt32 flags);
void DisposeDialog(DialogRef dialog);
Boolean IsValidDialog(DialogRef dialog);
WindowRef GetDialogWindow(DialogRef dialog);
// The dialog of a window, or null.
DialogRef GetDialogFromWindow(WindowRef window);
CGrafPtr GetDialogPort(DialogRef dialog);

// Items, numbered from 1.
DialogItemIndex CountDITL(DialogRef dialog);
// Type, control (for control items; else null) and rectangle of an item.
void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* type, ControlRef* control, Rect* box);
void SetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType type, UserItemProcPtr proc, const Rect* box);
[[nodiscard]] OSErr GetDialogItemAsControl(DialogRef dialog, DialogItemIndex item, ControlRef* control);
// The text of a static or edit text item, or a control's title (Mac Roman).
void GetDialogItemText(DialogRef dialog, DialogItemIndex item, Str255 text);
void SetDialogItemText(DialogRef dialog, DialogItemIndex item, ConstStr255Param text);
std::string GetDialogItemString(DialogRef dialog, DialogItemIndex item);
void SetDialogItemString(DialogRef dialog, DialogItemIndex item, const std::string& text);
// How a static text item's lines stand: teFlushDefault or teFlushLeft, teCenter.
void SetDialogItemJustification(DialogRef dialog, DialogItemIndex item, SInt16 just);
void HideDialogItem(DialogRef dialog, DialogItemIndex item);
void ShowDialogItem(DialogRef dialog, DialogItemIndex item);
// Selects characters [start, end) of an edit item and makes it the focus.
void SelectDialogItemText(DialogRef dialog, DialogItemIndex item, SInt16 start, SInt16 end);
DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog);
// The text-editing record of the focused edit item (null when there is none).
TEHandle GetDialogTextEditHandle(DialogRef dialog);
// Adds the items of the item list resource itemsID (see overlayDITL ...);
// a negative method appends relative to item -method.
void AppendDITL(DialogRef dialog, SInt16 itemsID, SInt16 method);
void ShortenDITL(DialogRef dialog, DialogItemIndex numberItems);

// The texts that replace ^0 to ^3 in static text items (null leaves one as it is).
void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3);
// Copies the texts last set by ParamText (empty before any; cut at 255
// characters); null arguments are skipped.
void GetParamText(StringPtr param0, StringPtr param1, StringPtr param2, StringPtr param3);
// A static text item's text with ^0-^3 replaced.
std::string paramtextof(const std::string& text);

// Default and cancel items (0: none); the default has its ring.
OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item);
OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item);
DialogItemIndex GetDialogDefaultItem(DialogRef dialog);
DialogItemIndex GetDialogCancelItem(DialogRef dialog);
// After seconds of the user's idleness (velinput::idleticks) the dialog acts
// as if item were pressed (0: never).
OSErr SetDialogTimeout(DialogRef dialog, DialogItemIndex item, UInt32 seconds);
// Fires once when the user has been idle for delay ticks while the dialog
// runs; again only after new input.
using DialogIdleProcPtr = void (*)(DialogRef dialog, void* data);
void SetDialogIdleTimer(DialogRef dialog, UInt32 delayticks, DialogIdleProcPtr proc, void* data);

// Events.
void DrawDialog(DialogRef dialog);
void UpdateDialog(DialogRef dialog, RgnHandle updateRgn);
Boolean IsDialogEvent(const EventRecord* event);
// Handles an event of a dialog: true with the dialog and item when an enabled item was hit.
Boolean DialogSelect(const EventRecord* event, DialogRef* dialog, DialogItemIndex* item);
// The standard filter: Return and Enter press the default item, Escape and
// Command-period the cancel item, Command-X, C and V cut, copy and paste in the
// focused edit item; the time-out presses its item.
Boolean StdFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
// Runs the front dialog until an enabled item is hit: filter first (null: the standard filter).
void ModalDialog(ModalFilterProcPtr filter, DialogItemIndex* item);
void DialogCut(DialogRef dialog);
void DialogCopy(DialogRef dialog);
void DialogPaste(DialogRef dialog);
void DialogDelete(DialogRef dialog);

// Alerts from 'ALRT' resources: the item hit, -1 when the alert cannot be made.
SInt16 Alert(SInt16 alertID, ModalFilterProcPtr filter);
SInt16 StopAlert(SInt16 alertID, ModalFilterProcPtr filter);
SInt16 NoteAlert(SInt16 alertID, ModalFilterProcPtr filter);
SInt16 CautionAlert(SInt16 alertID, ModalFilterProcPtr filter);

// Standard alerts: an icon of the kind, a message, an explanation, up to three buttons.
[[nodiscard]] OSErr StandardAlert(SInt16 alertType, const std::string& error, const std::string& explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit);
[[nodiscard]] OSErr CreateStandardAlert(SInt16 alertType, const std::string& error, const std::string& explanation,
                          const AlertStdAlertParamRec* param, DialogRef* outAlert);
// Runs an alert made by CreateStandardAlert and disposes of it.
OSErr RunStandardAlert(DialogRef alert, ModalFilterProcPtr filter, SInt16* outItemHit);
// A sheet alert: its buttons send a control-hit event ('cntl' 1) to target with
// the button's item as the command of the control (its reference value).
[[nodiscard]] OSErr CreateStandardSheet(SInt16 alertType, const std::string& error, const std::string& explanation,
                          const AlertStdAlertParamRec* param, EventTargetRef target, DialogRef* outSheet);
OSErr CloseStandardSheet(DialogRef sheet, UInt32 resultSignature);

namespace veldialogs {

// The fields of a 'DLOG' resource.
struct DialogTemplate {
    Rect bounds{};
    SInt16 procID = 0;
    bool visible = false;
    bool goAway = false;
    SInt32 refCon = 0;
    SInt16 itemsID = 0;
    std::string title;  // Mac Roman
    UInt16 position = 0;  // 0: as given; 0x300A: alert position on the main screen ...
};
// The fields of an 'ALRT' resource.
struct AlertTemplate {
    Rect bounds{};
    SInt16 itemsID = 0;
    UInt16 stages = 0;
    UInt16 position = 0;
};
// One item of a 'DITL' resource: text for text and control items 4-6, an id
// (resource control, icon, picture), nothing for user items.
struct ItemTemplate {
    Rect bounds{};
    UInt8 type = 0;
    std::string text;
    SInt16 resourceID = 0;
};
// One item of a 'MENU' resource.
struct MenuItemTemplate {
    std::string text;
    UInt8 icon = 0, key = 0, mark = 0, style = 0;
};
struct MenuTemplate {
    SInt16 id = 0;
    SInt16 procID = 0;
    UInt32 enableFlags = 0;
    std::string title;
    std::vector<MenuItemTemplate> items;
};

// Readers of the resources' bytes: false when a count, length or offset runs
// beyond the bytes (a damaged resource counts as missing).
bool parsedlog(std::span<const UInt8> bytes, DialogTemplate& out);
bool parsealrt(std::span<const UInt8> bytes, AlertTemplate& out);
bool parseditl(std::span<const UInt8> bytes, std::vector<ItemTemplate>& out);
bool parsemenu(std::span<const UInt8> bytes, MenuTemplate& out);

// Where a window of that size goes on the main screen for a position code of
// 'DLOG' and 'ALRT' (0x300A alert position, 0x700A parent alert, 0xB00A
// centred, 0x280A staggered); bounds unchanged for 0.
Rect positioned(const Rect& bounds, UInt16 position);

// A dialog in code: a hidden window of the class over bounds (global), with the items given.
DialogRef newdialog(WindowClass wclass, const Rect& bounds, const std::string& title,
                    const std::vector<ItemTemplate>& items);

// The application's About box: a modeless window (of the application kind, 8)
// showing the application's icon, its name, version, an optional description
// and the copyright line (texts Mac Roman; empty ones leave their line out).
// Shown in front; a second call replaces the one still open. The caller
// disposes of it (DisposeDialog) when its window is closed.
DialogRef aboutbox(const std::string& name, const std::string& version, const std::string& description,
                   const std::string& copyright);

// Text dump of a dialog: one line per item, e.g.
//   1 button "OK" [20,20,40,100] default
//   3 edit "name" [50,10,66,200] focus 0-4
std::string dump(DialogRef dialog);
// Disposes of every dialog and clears ParamText (tests).
void reset();

} // namespace veldialogs
