// The menu sets and the menu bar, choosing menus and menu keys, the upkeep
// of the sets, the menu commands of the language and the dock menu; the menu
// bar's state (shown, hidden, disabled around a modal state) and the lookups
// of open windows, inserted menus and background numbers that the shell, the
// object model and the commands share.
#pragma once

#include "platform/mactypes.h"
#include "platform/menus.h"
#include "state/menuline.h"
#include "state/windloc.h"

struct atom;
struct hier;
struct objread;
struct starfile;

// --- the sets and the bar -------------------------------------------------------------------
// Makes the sixteen empty menu sets.
void initmenusets();
// Builds the menu bar from the current menu set (nothing while lockMenus is set).
void buildmenubar();
// Brings the bar's menus in step with the current set also while lockMenus
// holds back rebuilding (before the event loop's first pass, when the
// command-line statements run, so that a dialog of theirs shows the bar);
// the bar is not drawn for it. The application menu loses its Preferences
// item, as whenever the bar is drawn.
void readymenubar();
// Shows and draws the menu bar when it is wanted and the player is in front.
void drawmenubar();
// The current menu set's entries (menuline records) and their number.
Handle currentline();
SInt16 currentnumlines();
// Makes the system menu of one entry with that menu id and puts it in the
// bar, the Help menu or the submenu list by the entry's kind.
MenuRef loadmenu(const menuline& entry, MenuID id);
// Appends the entry's items after those the menu has.
void drawmenuitem(MenuRef menu, const menuline& entry);
// Merges the menu's items into the system's Help menu (result text 64 when
// there is none).
void InsertHelpMenu(MenuRef menu);
// Shows the font menu's items in their own faces, or all in the system font.
void WysiwygFontMenu(SInt16 on);

// --- choosing ---------------------------------------------------------------------------------
// Acts on a menu choice (menu id in the high 16 bits, item in the low):
// "itemSelect" to the item, About, the Help menu's merged items and the font
// menu. The result of the message sent, 0, or 63 for no such menu or item.
[[nodiscard]] SInt16 docommand(SInt32 choice);
// Sends "menuKey", "enterKey" or "returnKey" for a command key no menu took
// to the top card window; the send's result.
[[nodiscard]] SInt16 sendmenukey(SInt16 character);

// --- keeping the sets ---------------------------------------------------------------------------
// Inserts menu number of the project (resolved from its location) into the
// current set with the kind (a menu already there moves); extra is the
// parent item of a submenu, else the position asked for. 0 or an error
// (113: attached to itself). With rebuild the bar follows.
[[nodiscard]] SInt16 lowinsert(starfile* project, SInt32 number, starfile* refproject, SInt32 refnumber, SInt16 extra, SInt16 kind,
                 bool rebuild);
// Removes entry n (0-based) of the current set and gives back what it held.
void deleteline(SInt16 n);
// Drops attached entries whose menu left the set and moves attached entries
// behind the bar menus.
void reorderlines();
// Keeps the submenus of a menu in step when its item itemindex came or went.
void adjusthiers(starfile* refproject, SInt32 refnumber, SInt16 itemindex, bool inserting);
// Removes every entry of the current set (protected ones only when forced;
// otherwise they stay and the result becomes text 107).
void closemenus(bool force);
// Removes a project's menus from all sixteen sets, as closemenus.
void killprojmenus(starfile* project, bool force);

// --- the menu commands --------------------------------------------------------------------------
// The menu and item forms of insert and remove (the commands' other forms
// are theirs).
[[nodiscard]] SInt16 insertmenu(hier* h, atom* atoms, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 removemenu(hier* h, atom* atoms, const UInt8* text, Handle vars);
// A menu or menu-item reference: a literal one, "me" or an expression whose
// value is one, resolved into ref (given back with writeobj on success);
// count is the tokens used; item is 1-based, 0 for a whole menu. Other
// objects give 2.
[[nodiscard]] SInt16 scanmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref,
                SInt32* item);
// Sets or clears the protected flag of the inserted menus of one project
// (null: of every project) in every set.
void protectprojmenus(starfile* project, bool protect);

// --- the dock menu ---------------------------------------------------------------------------------
// Non-zero when the reference's menu line names the dock menu.
int isdockmenuline(const void* line);
// "set the dockMenu to": the menu reference at the atoms becomes the dock
// menu, or "none" removes it. 0 or the reference's error.
[[nodiscard]] SInt16 setdockmenu(hier* h, atom* atoms, const UInt8* text, Handle vars);
// Makes the menu of the entry's project and number the dock menu.
void setdockmenuline(const menuline& entry);
// Removes the dock menu and gives back what it held.
void removedockmenu();
// The command id of dock menu item n (from 1): 'DM01' ...
UInt32 dockcommandid(UInt32 n);

// --- the bar's state and the shared lookups (shell/menubarstate.cpp) ------------------------
// Marks the menu bar wanted and, while the player is in front, shows it
// unless a resident external takes the event; that external's answer, else 0.
SInt32 showmenu();
void hidemenu();
// Disables the menus of the current menu set for a modal state; answers the
// mask (bit id mod 32) of those that were enabled, for ReEnableMenuBar.
UInt32 DisableMenuBar();
void ReEnableMenuBar(UInt32 mask);
// Makes the system rebuild the menu's command-key table after its items changed.
void FlushBuggyOSXMenuKeyCache(MenuRef menu);

// The open windows of the project.
SInt16 totwind(starfile* project);
// The first open window of the project with that window number whose system
// window still exists; copied into out.
bool haswind(starfile* project, SInt32 windid, windloc* out);
// The first entry of the current menu set for that project and menu number;
// copied into out with its 0-based index.
bool hasmenu(starfile* project, SInt32 menunumber, menuline* out, SInt16* index);
// Closes the project when nothing uses it: not the shared project and no
// record of it in use.
void dumpfile(starfile* project);
// The 1-based number of a background in the order of first use along the
// window's cards: 0, 60 when no card uses it, 37 when memory is short.
[[nodiscard]] SInt16 backidtobacknum(starfile* project, Handle window, UInt32 backid, SInt32* number);
