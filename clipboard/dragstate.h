// The state one drag shares between the drag sources, the tracking and
// receive handlers and the drop hilite, and the installation of the two
// application-wide handlers that allowDragAndDrop switches.
#pragma once

#include "platform/drag.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "state/windloc.h"
#include "script/objread.h"
#include "storage/records.h"

struct dragvars {
    DragTrackingHandlerProcPtr tracker = nullptr;  // the installed handlers
    DragReceiveHandlerProcPtr receiver = nullptr;
    objread dragread{};        // the object or text drag started here
    spot dragspot{};           // the dragged part of an object drag
    FlavorType dragflavor = FOUR_CHAR_CODE("    ");  // 'TEXT', 'PICT', 'RTF ', '????' or blanks
    bool istext = false, isimage = false, isrtf = false, isspot = false, isicon = false;
    bool canaccept = false;      // the window under the drag can take it
    bool isfavorite = false;     // the target part's favourite flavours match
    bool iswindowfavorite = false;
    bool cursorincontent = false;  // a target is hilited
    windloc targetdesk{};        // the record of the window under the drag
    Handle targetq{};            // the target part's list and index (-1 none)
    SInt16 targetidx = -1;
    spot targetobj{};
    UInt32 targetrec = 0;        // the target field's text record
    bool inopenfield = false;
    SInt32 insertposition = -1;  // where dropped text goes
    SInt32 caretoffset = -1, lastoffset = -1;
    bool caretshow = false;
    UInt32 carettime = 0;
    UInt32 sourcerec = 0;        // the source record of a text drag
    WindowRef topbeforedrag{};   // the front card window when a drop began
    bool duplicatingspot = false;
    // The drop hilite: its region and window, and the pixels it covers.
    RgnHandle hiliteregion{};
    WindowRef hilitewindow{};
    GWorldPtr hilitebits{};       // the pixels under the band (its bounds)
    Rect hilitebox{};
    // The window under the drag and whether it is a card window of ours.
    WindowRef dragwindow{};
    bool dragwindowknown = false;
};

// The one drag under way.
extern dragvars gDrag;

// 1 when the Drag Manager is present.
int hasDragMgr();
// Install and remove the tracking and receive handlers for all windows:
// 0 or the Drag Manager's error; without a Drag Manager the result gets
// its text and nothing changes.
[[nodiscard]] OSErr MyInitDragManager();
[[nodiscard]] OSErr MyKillDragManager();
// Resets the drag state; a hilite still shown is taken off the screen.
void clearDragVars();
// The modifier keys that are part of the drag: down now, at its mouse-down
// or at its mouse-up.
SInt16 dragmodifiers(DragRef drag);
