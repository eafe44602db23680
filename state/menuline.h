// The menu sets: sixteen ordered lists of inserted menus, one of which (the
// menuSet property, mainglobals.menuset) the menu bar shows. Each inserted
// menu is one menuline entry; mainglobals.dockline holds a copy of the entry
// of the menu shown as the dock menu.
//
// A menuline keeps the classic order and widths of its fields, packed to 2
// bytes (40 bytes with 32-bit addresses: ten 32-bit words and two 16-bit
// ones); handles are 32-bit ids and the two project fields host pointers, so
// here the entry is 48 bytes.
#pragma once

#include "platform/mactypes.h"

struct starfile; // an open project (storage/)

#pragma pack(push, 2)
struct menuline {
    starfile* project; // the open project that holds the menu
    Handle index;      // the project's menu index record (record 2), held in use
    SInt32 number;     // the menu's 1-based position in that index
    UInt32 recid;      // record id of the menu record
    UInt32 idnum;      // the menu's ID number
    Handle menu;       // the menu record, held in use
    Handle items;      // the menu record's item list
    // Project and index number of the menu named as reference at insertion
    // (for attached kinds the menu it hangs from), 0 when none; the dock
    // menu: its own project and record id.
    starfile* refproject;
    SInt32 refnumber;
    SInt16 kind; // one of menulinekind
    // Submenu: number of the parent item; pop-up, bar and help menus: the
    // position asked for at insertion; the dock menu: 7.
    SInt16 extra;
};
#pragma pack(pop)

inline constexpr int kMenulineClassicSize = 40;
static_assert(sizeof(menuline) == kMenulineClassicSize + 2 * (sizeof(void*) - 4));

// Kinds of menuline entries; kinds below menuInBar hang from another menu.
enum menulinekind : SInt16 {
    menuSubmenu = 3, // attached to an item of another menu
    menuPopUp = 4,   // a pop-up menu, only while it is shown
    menuInBar = 5,   // a menu of the menu bar
    menuInHelp = 6,  // merged into the system's Help menu
    menuDock = 7,    // the dock menu
};

// One menu set (an entry of the table menusets): the handle of its menuline entries and their
// number.
#pragma pack(push, 2)
struct menusetrec {
    Handle lines;
    SInt16 count;
};
static_assert(sizeof(menusetrec) == 6);
#pragma pack(pop)

inline constexpr int kMenuSetCount = 16;
