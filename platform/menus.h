// The Menu Manager of the desktop layer: the menu bar drawn across the top of
// the screen, menus by id with their items, hierarchical and pop-up menus,
// and MenuSelect, MenuKey, MenuEvent and PopUpMenuSelect with the tracking
// drawn by us. The bar always starts with the application menu (the
// player's name, with Preferences and Quit, handled as commands); a menu
// titled with the single character 0x14 (the "Apple" menu) stands left of
// it, shown as our logo; the Help menu, once asked for, stands last. A
// standard font menu and window menu can be made; the dock tile menu is kept
// but never shown (there is no dock).
#pragma once

#include "platform/mactypes.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/refs.h"

#include <string>

// A menu (MenuRef) is declared in platform/refs.h.
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using MenuAttributes = UInt32;
using CharParameter = SInt16;

// InsertMenu's beforeID for submenus (not in the bar).
constexpr MenuID hierMenu = -1;
// The Help menu's id.
constexpr MenuID kHMHelpMenuID = -16490;
// The character that marks an item as checked, and the command characters
// of an item with a submenu, of one whose icon is drawn at half size and of
// one with a small icon ('SICN').
enum : UInt8 { noMark = 0, checkMark = 0x12, hMenuCmd = 0x1B, kMenuReducedIconCmd = 0x1D, kMenuSmallIconCmd = 0x1E };

// Modifiers of an item's command key besides the command key itself.
enum : UInt8 {
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1 << 0,
    kMenuOptionModifier = 1 << 1,
    kMenuControlModifier = 1 << 2,
    kMenuNoCommandModifier = 1 << 3,
};

enum : OSStatus {
    menuPropertyInvalidErr = -5603,
    menuPropertyNotFoundErr = -5604,
    menuNotFoundErr = -5620,
    menuItemNotFoundErr = -5621,
};

// Command ids of the application and window menus.
enum : MenuCommand {
    kHICommandQuit = FOUR_CHAR_CODE("quit"),
    kHICommandPreferences = FOUR_CHAR_CODE("pref"),
    kHICommandAbout = FOUR_CHAR_CODE("abou"),
    kHICommandMinimizeWindow = FOUR_CHAR_CODE("mini"),
    kHICommandZoomWindow = FOUR_CHAR_CODE("zoom"),
    kHICommandArrangeInFront = FOUR_CHAR_CODE("frnt"),
    kHICommandSelectWindow = FOUR_CHAR_CODE("swin"),
    kHICommandAppHelp = FOUR_CHAR_CODE("ahlp"),
};

// --- menus ------------------------------------------------------------------------------
// A menu titled with Mac Roman text (a Pascal string), no items.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef);
// A new menu from the 'MENU' resource of that ID in the resource chain: its
// id, title, items with their keys, marks, styles and icons, and the enabled
// flags (bit 0 the menu, bit n item n; items beyond 31 enabled). Null when the
// resource is missing or damaged.
MenuRef GetMenu(SInt16 resourceID);
// Takes the menu out of the bar and the submenu list too.
void DisposeMenu(MenuRef theMenu);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
void SetMenuTitle(MenuRef menu, ConstStr255Param title);
StringPtr GetMenuTitle(MenuRef menu, Str255 title);
Boolean IsValidMenu(MenuRef menu);

// --- items -----------------------------------------------------------------------------
// Items from text with meta-characters: ";" separates items, "^n" an icon,
// "!c" a mark, "<B" "<I" "<U" "<O" "<S" a style, "/c" a command key ("/"
// and 0x1B: a submenu), "(" disabled; an item "-" (or "(-") is a separator.
void AppendMenu(MenuRef menu, ConstStr255Param data);
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem);
// One item whose text is taken as it is.
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, UInt32 numItems);
UInt16 CountMenuItems(MenuRef theMenu);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar);
OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers);
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, SInt16 chStyle);
void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style* chStyle);
// The icon of an item: number n (1 to 255) is resource 256 + n of the
// resource chain, the 'cicn' or else the 'ICON' of that id (32 by 32, or half
// that with kMenuReducedIconCmd as the command character), or with
// kMenuSmallIconCmd the 'SICN' (16 by 16); 0 for none. One-bit icons take the
// colour of the item's text. An icon taller than the text makes its row taller.
void SetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 iconIndex);
void GetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16* iconIndex);
OSStatus SetMenuItemFontID(MenuRef inMenu, MenuItemIndex inItem, SInt16 inFontID);
OSStatus GetMenuItemFontID(MenuRef inMenu, MenuItemIndex inItem, SInt16* outFontID);
// Item 0 is the whole menu: disabling it dims the menu's title and every item.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID);
// The itemIndex-th item (from 1) with the command id, in the menu and its
// submenus, or in every menu when inMenu is 0 (the application menu first).
[[nodiscard]] OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
// The submenu of an item by its menu id (0 for none).
OSStatus SetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID inHierID);
OSStatus GetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID* outHierID);
// Bytes kept with an item (item 0: the menu) by (creator, tag).
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 propertySize, const void* propertyData);
[[nodiscard]] OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer);
[[nodiscard]] OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                                 UInt32* size);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag);

// --- the menu bar ----------------------------------------------------------------------------
// Into the bar before the menu with beforeID (0 or an id not there: at the
// end), or with hierMenu into the submenu list.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
void ClearMenuBar();
// A menu of the bar or the submenu list by id (the Help menu once made).
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void DrawMenuBar();
void InvalMenuBar();
// Highlights one title of the bar (0: none).
void HiliteMenu(MenuID menuID);
void ShowMenuBar();
void HideMenuBar();
Boolean IsMenuBarVisible();
// The height of the menu bar; 0 while it is hidden.
SInt16 GetMBarHeight();

// --- choosing ---------------------------------------------------------------------------------
// Tracks the mouse from a click in the bar through the menus (holding the
// button, or clicking again when it was let go on the title) and answers the
// choice. A menu taller than the screen shows arrows at its top and bottom
// while it has items beyond them; the mouse over an arrow, or past it,
// scrolls the items by one every three ticks. The answer: menu id in the high 16 bits, item in the low; 0 when nothing was
// chosen. The chosen menu's title stays highlighted (HiliteMenu(0) clears
// it). Items of the application and window menus act at once (as commands).
long MenuSelect(Point startPt);
// The enabled item whose command key is ch (with the command key alone),
// its menu's title highlighted; 0 when none.
long MenuKey(CharParameter ch);
// The same for a key-down event, honouring the shift, option and control
// modifiers items ask for.
UInt32 MenuEvent(const EventRecord* inEvent);
// Shows the menu with item popUpItem at (left, top) global and tracks it
// while the button is down; the choice, or 0.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// --- standard menus ------------------------------------------------------------------------------
// The Help menu (made on first use, last in the bar) and its first item that
// the program may use.
OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex);
// Appends the font families after afterItem, in order of name.
OSStatus CreateStandardFontMenu(MenuRef menu, MenuItemIndex afterItem, MenuID firstHierMenuID, UInt32 options,
                                UInt32* outHierMenuCount);
OSStatus UpdateStandardFontMenu(MenuRef menu, UInt32* outHierMenuCount);
[[nodiscard]] OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item, SInt16* outFontFamily,
                                        SInt16* outStyle);
// Window, with Minimize, Zoom and Bring All to Front, then the windows that
// go in it; choosing acts on the windows.
OSStatus CreateStandardWindowMenu(UInt32 inOptions, MenuRef* outMenu);
// Kept for the player's dock menu; never shown.
OSStatus SetApplicationDockTileMenu(MenuRef inMenu);
MenuRef GetApplicationDockTileMenu();

namespace velmenus {
// The bar and every menu in it with its items, as text.
std::string dump();
// Empties the bar, disposes every menu (tests).
void reset();
// The menu of the bar whose title is under a global point (0: none), and
// where a menu's title is in the bar (empty when not shown).
MenuRef titleat(Point where);
// The title of the bar shown highlighted (0: none).
MenuRef hilited();
Rect titlebox(MenuRef menu);
} // namespace velmenus
