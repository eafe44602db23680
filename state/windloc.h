// The open-window record. Every open card window has one; the records of all
// open windows sit in one handle (mainglobals.windlist) in the order in which
// the windows were opened, and mainglobals.curwind holds the working copy of
// the current window's record. An object reference carries a copy too.
//
// The record is seen by external code, so its fields keep their classic order
// and widths, packed to 2 bytes without gaps (106 bytes with 32-bit
// addresses). As everywhere in our fixed layouts, handles, windows and
// controls are 32-bit ids, while proj is a host pointer: here the record is
// 110 bytes, and the window list's size is windcount * sizeof(windloc).
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

struct starfile; // an open project (storage/)

#pragma pack(push, 2)
struct windloc {
    starfile* proj;     // the open project the window belongs to
    Handle head;        // the project's head record (record 0)
    Handle lib;         // the project's window index record (record 1)
    SInt32 windid;      // the window's 1-based position in the window index
    SInt32 windrec;     // record id of the window's stored record
    SInt32 windidnum;   // the window's ID number
    Handle wind;        // the window record in memory
    SInt32 cardpos;     // 1-based position of the current card in the window
    SInt32 cardrec;     // record id of the current card
    SInt32 cardid;      // ID number of the current card
    Handle card;        // the current card record
    Handle cardspots;   // part list of the current card
    Handle cardclut;    // colour table of the current card
    SInt32 backrec;     // record id of the current background
    SInt32 backid;      // ID number of the current background
    Handle back;        // the current background record
    Handle backspots;   // part list of the current background
    Handle backclut;    // colour table of the current background
    WindowRef window;   // the platform window; 0 in a record built for a window that is not open
    ControlRef hscroll; // horizontal card scroll bar
    ControlRef vscroll; // vertical card scroll bar
    // Use stamp (mainglobals.usestamp raised by one) taken when the window
    // opens and when another window's contents replace its own; unchanged
    // while it goes between cards or is re-created in another style.
    UInt32 cardstamp;
    // Taken at the same times as cardstamp and also on every card change;
    // message senders compare it before and after a message.
    UInt32 windstamp;
    SInt16 tool;     // current tool of the window (100 browse)
    SInt16 editback; // background editing is on: new parts go to the background
    UInt8 reserved[4];
    SInt16 plugin;      // the window runs in restricted (plug-in) mode
    UInt16 flags;       // bit 0: the window is shown as a sheet
    SInt16 hilitecolor; // colour index used to highlight selected parts
};
#pragma pack(pop)

// 106 bytes in the classic layout, plus 4 for the host pointer proj.
inline constexpr int kWindlocClassicSize = 106;
static_assert(sizeof(windloc) == kWindlocClassicSize + (sizeof(void*) - 4));
