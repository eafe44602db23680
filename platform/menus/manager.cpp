// Menus and items, the bar, properties, the standard menus and the dump.
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/menus/internal.h"
#include "platform/process.h"
#include "platform/textutils.h"
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace mm {

namespace {

// Keeps the program's menus in one table and answers the Menu Manager calls on them, turning
// references and one-based item numbers into Menu and Item objects through find and itemof. One
// State holds the table, the ordered lists of bar menus and submenus, and the standard menus. The
// lists hold references only, so a menu must leave them before its table entry goes. Text with
// meta-characters passes through parseitems into insertitems, while the InsertMenuItemText path
// takes text literally. Choices from the application and window menus go to the program's command
// handlers first and then to built-in actions in perform.
struct State {
    // The table owns the menus; the bar, the submenu list and the single references below are
    // plain handles into it. Each Menu sits behind a unique_ptr, so its address stays the same
    // when the table moves its entries.
    slots::IdTable<MenuRef, std::unique_ptr<Menu>> menus{0x00030001};
    // Holds what the program inserted, in its order. The application and Help menus are not stored
    // here; shownbar adds them.
    std::vector<MenuRef> bar;
    std::vector<MenuRef> submenus;
    MenuRef application = 0;
    MenuRef help = 0;
    MenuRef dock = 0;
    MenuRef hilited = 0;
    bool visible = true;
};

State& state() {
    static State s;
    return s;
}

// A Pascal string has its length in byte 0 and its characters after it, so the copy takes s[0]
// bytes from s + 1. A null pointer gives an empty string.
std::string pascal(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

// Text longer than 255 characters is cut, because the length has to fit the one byte at out[0]. A
// text of 300 characters is stored with length 255.
void topascal(const std::string& text, Str255 out) {
    std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    if (n) std::memcpy(out + 1, text.data(), n);
}

Menu& make(MenuID id, std::string title, Kind kind = Kind::plain) {
    State& s = state();
    auto m = std::make_unique<Menu>();
    m->id = id;
    m->title = std::move(title);
    m->kind = kind;
    // The reference is taken before the pointer moves into the table. It stays good because moving
    // a unique_ptr does not move the Menu it points to.
    Menu& ref = *m;
    ref.ref = s.menus.add(std::move(m));
    if (!ref.ref) {
        // The table is full: a menu nobody can find.
        static Menu none;
        none = std::move(*m);
        return none;
    }
    return ref;
}

// Item numbers start at 1, so item 3 is items[2]. Item 0, which stands for the menu itself, gives
// null here and callers that accept it handle it first. The pointer lasts only until the menu's
// item vector next changes.
Item* itemof(MenuRef menu, MenuItemIndex item) {
    Menu* m = find(menu);
    if (!m || item < 1 || item > m->items.size()) return nullptr;
    return &m->items[item - 1];
}

// Reads one item in a single pass: a meta-character takes the character after it as its value, and
// the rest becomes the text. "Open/O" gives the text "Open" with command character 'O'. A
// meta-character at the very end has no value to take and stays in the text, except "(", which
// needs none.
Item parseitem(std::string_view text) {
    Item it;
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool more = i + 1 < text.size();
        if (c == '^' && more) {
            // The digit's character code less that of '0' is the icon number, so "^3" gives 3.
            it.icon = SInt16(UInt8(text[++i]) - '0');
        } else if (c == '!' && more) {
            it.mark = UInt8(text[++i]);
        } else if (c == '<' && more) {
            switch (text[++i]) {
            case 'B': it.style |= bold; break;
            case 'I': it.style |= italic; break;
            case 'U': it.style |= underline; break;
            case 'O': it.style |= outline; break;
            case 'S': it.style |= shadow; break;
            default: break;
            }
        } else if (c == '/' && more) {
            it.cmd = UInt8(text[++i]);
        } else if (c == '(') {
            it.enabled = false;
        } else {
            name += c;
        }
    }
    // Done after the loop because the mark may come before or after the command character. With
    // mark 5 and hMenuCmd, submenu becomes 5, and mark and cmd are cleared so that neither is
    // shown as a real mark or key.
    if (it.cmd == hMenuCmd) {
        it.cmd = 0;
        it.hierarchical = true;
        it.submenu = MenuID(it.mark);
        it.mark = 0;
    }
    // Only a text that is exactly "-" once the meta-characters are removed makes a separator; "-x"
    // is an ordinary item.
    it.separator = name == "-";
    it.text = it.separator ? "-" : name;
    if (it.separator) it.enabled = false;
    return it;
}

// The items of text with meta-characters, split at ";".
std::vector<Item> parseitems(std::string_view data) {
    std::vector<Item> out;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final item is stored without a
    // closing separator. In "A;;B" the empty stretch fails the i > start test, so the result is
    // two items.
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i == data.size() || data[i] == ';' || data[i] == '\r') {
            if (i > start) out.push_back(parseitem(data.substr(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

// Inserts behind item number after: 0 puts the items first, and a number past the end is cut to
// the size. With three items, after = 99 appends.
void insertitems(Menu& m, std::vector<Item> items, MenuItemIndex after) {
    std::size_t at = std::min<std::size_t>(after, m.items.size());
    m.items.insert(m.items.begin() + std::ptrdiff_t(at), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
}

// Asks shownbar rather than State::bar, so the application and Help menus count as being in the
// bar and submenus do not.
bool inbar(MenuRef ref) {
    auto shown = shownbar();
    return std::find(shown.begin(), shown.end(), ref) != shown.end();
}

// Redraws the bar when a menu of it changed.
void touched(MenuRef ref) {
    if (inbar(ref)) drawbar();
}

// Builds the menu on first use and does nothing afterwards. It does not draw, which matters
// because shownbar calls it and the redraw test in touched goes through shownbar.
void makeapplicationmenu() {
    State& s = state();
    if (s.application) return;
    Menu& m = make(0, velprocess::name().c_str(), Kind::application);
    s.application = m.ref;
    Item pref = parseitem("Preferences\xC9");
    pref.command = kHICommandPreferences;
    // Preferences starts disabled. The program can turn it on by command with EnableMenuCommand,
    // since the search there covers the application menu.
    pref.enabled = false;
    Item quit = parseitem("Quit " + velprocess::name());
    quit.cmd = 'Q';
    quit.command = kHICommandQuit;
    m.items = {pref, parseitem("-"), quit};
}

// Offers the command to the window with the user focus, or to the application when there is none.
// The handlers' status comes back, and perform reads noErr as handled.
OSStatus sendcommand(MenuRef menu, MenuItemIndex item, MenuCommand command) {
    HICommand cmd{kHICommandFromMenu, command, {menu, item}};
    WindowRef focus = GetUserFocusWindow();
    EventTargetRef target = focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget();
    return velhandlers::send(target, kEventClassCommand, kEventCommandProcess, [&](EventRef e) {
        SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
    });
}

} // namespace

Menu* find(MenuRef ref) {
    std::unique_ptr<Menu>* m = state().menus.find(ref);
    return m ? m->get() : nullptr;
}

// Looks in the bar, then the submenu list, then the Help menu, and the first match wins when ids
// repeat. The find results are used without a null test, which relies on DisposeMenu taking a menu
// out of both lists before it leaves the table. The application menu is not searched.
Menu* byid(MenuID id) {
    State& s = state();
    for (MenuRef ref : s.bar)
        if (find(ref)->id == id) return find(ref);
    for (MenuRef ref : s.submenus)
        if (find(ref)->id == id) return find(ref);
    if (s.help && id == kHMHelpMenuID) return find(s.help);
    return nullptr;
}

// Two passes over the bar bring menus titled "\x14" to the front and keep the program's order
// among the rest. A bar of File, "\x14", Edit comes out as "\x14", application, File, Edit, and
// then Help if it was made.
std::vector<MenuRef> shownbar() {
    State& s = state();
    makeapplicationmenu();
    std::vector<MenuRef> out;
    for (MenuRef ref : s.bar)
        if (find(ref)->title == "\x14") out.push_back(ref);
    out.push_back(s.application);
    for (MenuRef ref : s.bar)
        if (find(ref)->title != "\x14") out.push_back(ref);
    if (s.help) out.push_back(s.help);
    return out;
}

MenuRef applicationmenu() {
    makeapplicationmenu();
    return state().application;
}

MenuRef hilitedtitle() { return state().hilited; }

void sethilitedtitle(MenuRef menu) {
    State& s = state();
    // A repeated request for the same title returns here and saves a redraw of the bar.
    if (s.hilited == menu) return;
    s.hilited = menu;
    drawbar();
}

void refreshwindowmenu(Menu& m) {
    if (m.kind != Kind::window) return;
    // The fixed items, then one for each window that goes in the menu.
    while (m.items.size() > 5) m.items.pop_back();
    // The front window is fetched once, before the loop, to decide which window's item gets the
    // check mark.
    WindowRef front = FrontNonFloatingWindow();
    for (WindowRef w : velwindows::inwindowmenu()) {
        Str255 title;
        GetWTitle(w, title);
        Item it;
        it.text = pascal(title);
        if (it.text.empty()) it.text = "Untitled";
        it.command = kHICommandSelectWindow;
        it.mark = w == front ? checkMark : 0;
        // The window reference is kept as raw bytes in a property of the item, so perform can find
        // the window without relying on titles, which may repeat or be empty. The creator, tag and
        // size here must match what perform reads.
        it.properties[{FOUR_CHAR_CODE("VELM"), FOUR_CHAR_CODE("wind")}] =
            std::vector<UInt8>(reinterpret_cast<UInt8*>(&w), reinterpret_cast<UInt8*>(&w) + sizeof w);
        m.items.push_back(std::move(it));
    }
}

// Sends the item's command to the program's handlers and falls back on a built-in action only when
// they do not return noErr. Menus of other kinds are left alone and give false.
bool perform(Menu& m, MenuItemIndex item) {
    if (item < 1 || item > m.items.size()) return false;
    const Item& it = m.items[item - 1];
    if (m.kind == Kind::application) {
        // The send comes first in the condition, so each application menu item reaches the
        // handlers. Only an unhandled Quit has a fallback, which ends the program's input.
        if (sendcommand(m.ref, item, it.command) != noErr && it.command == kHICommandQuit) velinput::quit();
        return true;
    }
    if (m.kind != Kind::window) return false;
    if (sendcommand(m.ref, item, it.command) == noErr) return false;
    WindowRef front = FrontNonFloatingWindow();
    switch (it.command) {
    case kHICommandMinimizeWindow:
        // Minimize works as a toggle: a front window that is already collapsed is expanded.
        if (front && IsWindowCollapsable(front)) CollapseWindow(front, !IsWindowCollapsed(front));
        break;
    case kHICommandZoomWindow:
        if (front) {
            // The zoom is first offered to the window's own handlers as an event; ZoomWindow runs
            // only if they did not take it.
            OSStatus taken = velhandlers::send(GetWindowEventTarget(front), kEventClassWindow, kEventWindowZoom,
                                               [&](EventRef e) {
                                                   SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4, &front);
                                               });
            if (taken != noErr)
                ZoomWindow(front, IsWindowInStandardState(front, nullptr, nullptr) ? inZoomIn : inZoomOut, false);
        }
        break;
    case kHICommandArrangeInFront:
        for (WindowRef w : velwindows::inwindowmenu()) BringToFront(w);
        break;
    case kHICommandSelectWindow: {
        auto p = it.properties.find({FOUR_CHAR_CODE("VELM"), FOUR_CHAR_CODE("wind")});
        WindowRef w = 0;
        // The size is checked before the copy, and w stays 0 if the property is absent or of
        // another size. The validity test then covers a window that was closed after the list was
        // built.
        if (p != it.properties.end() && p->second.size() == sizeof w) std::memcpy(&w, p->second.data(), sizeof w);
        if (IsValidWindowPtr(w)) SelectWindow(w);
        break;
    }
    default: break;
    }
    return false;
}

} // namespace mm

using namespace mm;

// --- menus ---------------------------------------------------------------------------

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) { return make(menuID, pascal(menuTitle)).ref; }

// The attributes are ignored and the title starts empty; SetMenuTitle gives one later.
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes, MenuRef* outMenuRef) {
    if (!outMenuRef) return paramErr;
    *outMenuRef = make(inMenuID, "").ref;
    return noErr;
}

// The application and Help menus cannot be disposed of, because shownbar counts on them once they
// are made. For other menus, every reference held in State is cleared before the table entry is
// removed.
void DisposeMenu(MenuRef theMenu) {
    State& s = state();
    Menu* m = find(theMenu);
    if (!m || m->kind == Kind::application || theMenu == s.help) return;
    // Must be asked before the erasures below, after which the menu would no longer count as shown
    // and the bar would not be redrawn.
    bool shown = inbar(theMenu);
    std::erase(s.bar, theMenu);
    std::erase(s.submenus, theMenu);
    if (s.dock == theMenu) s.dock = 0;
    if (s.hilited == theMenu) s.hilited = 0;
    // The event target is obtained from the menu's reference, so it is dropped while the menu is
    // still in the table.
    velhandlers::droptarget(GetMenuEventTarget(theMenu));
    s.menus.remove(theMenu);
    if (shown) drawbar();
}

MenuID GetMenuID(MenuRef menu) {
    Menu* m = find(menu);
    return m ? m->id : 0;
}

// The lists hold references and not ids, so a menu in the bar is found under its new id at once.
void SetMenuID(MenuRef menu, MenuID menuID) {
    if (Menu* m = find(menu)) m->id = menuID;
}

// The title also affects the place in the bar: setting it to "\x14" moves the menu to the front in
// shownbar.
void SetMenuTitle(MenuRef menu, ConstStr255Param title) {
    Menu* m = find(menu);
    if (!m) return;
    m->title = pascal(title);
    touched(menu);
}

// An invalid menu gives an empty string, so the caller's buffer is filled whenever it is not null.
StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
    if (!title) return title;
    Menu* m = find(menu);
    topascal(m ? m->title : std::string(), title);
    return title;
}

Boolean IsValidMenu(MenuRef menu) { return find(menu) != nullptr; }

// --- items -----------------------------------------------------------------------------

void AppendMenu(MenuRef menu, ConstStr255Param data) {
    Menu* m = find(menu);
    if (!m) return;
    insertitems(*m, parseitems(pascal(data)), MenuItemIndex(m->items.size()));
    touched(menu);
}

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem) {
    Menu* m = find(theMenu);
    if (!m) return;
    insertitems(*m, parseitems(pascal(itemString)), afterItem);
    touched(theMenu);
}

// Takes the text as it is, without parseitems: "Open/O" stays a six-character text with no command
// key, ";" does not split it, and "-" does not make a separator.
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
    Menu* m = find(menu);
    if (!m) return menuNotFoundErr;
    Item it;
    it.text = pascal(inString);
    insertitems(*m, {it}, afterItem);
    touched(menu);
    return noErr;
}

OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString) {
    Menu* m = find(menu);
    if (!m) return menuNotFoundErr;
    return InsertMenuItemText(menu, inString, MenuItemIndex(m->items.size()));
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) { DeleteMenuItems(theMenu, item, 1); }

// Deletes up to numItems items from firstItem and stops at the end of the menu. With five items,
// firstItem 4 and numItems 10, the count is cut to 5 - 3 = 2 and items 4 and 5 go. A count of 0
// removes nothing and still returns noErr.
OSStatus DeleteMenuItems(MenuRef theMenu, MenuItemIndex firstItem, UInt32 numItems) {
    Menu* m = find(theMenu);
    if (!m) return menuNotFoundErr;
    if (firstItem < 1 || firstItem > m->items.size()) return menuItemNotFoundErr;
    std::size_t count = std::min<std::size_t>(numItems, m->items.size() - (firstItem - 1));
    m->items.erase(m->items.begin() + (firstItem - 1), m->items.begin() + std::ptrdiff_t(firstItem - 1 + count));
    touched(theMenu);
    return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu) {
    Menu* m = find(theMenu);
    return m ? UInt16(std::min<std::size_t>(m->items.size(), 0xFFFF)) : 0;
}

// The text is not parsed, and a separator becomes an ordinary item. Its enabled flag does not
// change, so a former separator stays disabled until EnableMenuItem is called on it.
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
    if (Item* it = itemof(theMenu, item)) {
        it->text = pascal(itemString);
        it->separator = false;
    }
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
    if (!itemString) return;
    Item* it = itemof(theMenu, item);
    topascal(it ? it->text : std::string(), itemString);
}

// Setting hMenuCmd switches the item to the classic submenu form, where mark and submenu id share
// one value. A mark of 5 becomes submenu 5 and the mark is cleared. A repeated call keeps the
// submenu it has.
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
    Item* it = itemof(theMenu, item);
    if (!it) return;
    if (UInt8(cmdChar) == hMenuCmd) {
        // The mark names the submenu from now on.
        if (!it->hierarchical) it->submenu = MenuID(it->mark);
        it->hierarchical = true;
        it->mark = 0;
        it->cmd = 0;
        return;
    }
    // Leaving the classic form also drops the submenu. One set through SetMenuItemHierarchicalID
    // has hierarchical false and so survives a new command character.
    if (it->hierarchical) {
        it->hierarchical = false;
        it->submenu = 0;
    }
    it->cmd = UInt8(cmdChar);
}

// Reports hMenuCmd for an item with a submenu id, whichever way it was set, because the stored cmd
// does not hold it.
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar) {
    Item* it = itemof(theMenu, item);
    if (cmdChar) *cmdChar = !it ? 0 : it->submenu ? CharParameter(hMenuCmd) : CharParameter(it->cmd);
}

OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers) {
    Item* it = itemof(inMenu, inItem);
    if (!it) return menuItemNotFoundErr;
    it->modifiers = inModifiers;
    return noErr;
}

// A null output pointer gives the same error as a missing item; the other getters that return a
// status do likewise for their own output value.
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers) {
    Item* it = itemof(inMenu, inItem);
    if (!it || !outModifiers) return menuItemNotFoundErr;
    *outModifiers = it->modifiers;
    return noErr;
}

// In the classic form the mark carries the submenu id, so the value goes to submenu there.
// GetItemMark mirrors this, and a program reads back what it wrote.
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
    Item* it = itemof(theMenu, item);
    if (!it) return;
    if (it->hierarchical)
        it->submenu = MenuID(UInt8(markChar));
    else
        it->mark = UInt8(markChar);
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar) {
    Item* it = itemof(theMenu, item);
    if (markChar) *markChar = !it ? 0 : it->hierarchical ? CharParameter(it->submenu) : CharParameter(it->mark);
}

void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
    SetItemMark(theMenu, item, checked ? checkMark : noMark);
}

void SetItemStyle(MenuRef theMenu, MenuItemIndex item, SInt16 chStyle) {
    if (Item* it = itemof(theMenu, item)) it->style = Style(chStyle);
}

void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style* chStyle) {
    Item* it = itemof(theMenu, item);
    if (chStyle) *chStyle = it ? it->style : 0;
}

void SetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16 iconIndex) {
    if (Item* it = itemof(theMenu, item)) it->icon = iconIndex;
}

void GetItemIcon(MenuRef theMenu, MenuItemIndex item, SInt16* iconIndex) {
    Item* it = itemof(theMenu, item);
    if (iconIndex) *iconIndex = it ? it->icon : 0;
}

OSStatus SetMenuItemFontID(MenuRef inMenu, MenuItemIndex inItem, SInt16 inFontID) {
    Item* it = itemof(inMenu, inItem);
    if (!it) return menuItemNotFoundErr;
    it->font = inFontID;
    return noErr;
}

OSStatus GetMenuItemFontID(MenuRef inMenu, MenuItemIndex inItem, SInt16* outFontID) {
    Item* it = itemof(inMenu, inItem);
    if (!it || !outFontID) return menuItemNotFoundErr;
    *outFontID = it->font;
    return noErr;
}

// Item 0 means the whole menu, whose title in the bar may need redrawing. Separators are skipped,
// so they cannot become choosable this way.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    if (item == 0) {
        if (Menu* m = find(theMenu)) {
            m->enabled = true;
            touched(theMenu);
        }
    } else if (Item* it = itemof(theMenu, item)) {
        if (!it->separator) it->enabled = true;
    }
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    if (item == 0) {
        if (Menu* m = find(theMenu)) {
            m->enabled = false;
            touched(theMenu);
        }
    } else if (Item* it = itemof(theMenu, item)) {
        it->enabled = false;
    }
}

// An item counts as enabled only if its menu is too. Disabling a menu leaves the items' own flags
// alone, so they come back as they were when the menu is enabled again.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    Menu* m = find(menu);
    if (!m) return false;
    if (item == 0) return m->enabled;
    Item* it = itemof(menu, item);
    return it && it->enabled && m->enabled;
}

OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID) {
    Item* it = itemof(inMenu, inItem);
    if (!it) return menuItemNotFoundErr;
    it->command = inCommandID;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID) {
    Item* it = itemof(inMenu, inItem);
    if (!it || !outCommandID) return menuItemNotFoundErr;
    *outCommandID = it->command;
    return noErr;
}

// Finds the inItemIndex-th item with the command, where 0 counts as 1. If items 3 and 5 of a menu
// match, index 2 gives item 5. Without a menu it searches the shown bar and then the submenu list;
// with one it searches that menu and the submenus reachable from it.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
    std::vector<MenuRef> search;
    if (inMenu) {
        search.push_back(inMenu);
    } else {
        search = shownbar();
        for (MenuRef ref : state().submenus) search.push_back(ref);
    }
    UInt32 seen = 0;
    // Goes by index and reads size() anew because the list can grow inside the loop, which would
    // invalidate iterators. The test for menus already listed ends the search when submenus refer
    // to each other in a circle.
    for (std::size_t k = 0; k < search.size(); ++k) {
        Menu* m = find(search[k]);
        if (!m) continue;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const Item& it = m->items[i];
            // The order of the test matters: seen goes up only for items whose command matches.
            if (it.command == inCommandID && ++seen == std::max<UInt32>(inItemIndex, 1)) {
                if (outMenu) *outMenu = m->ref;
                if (outIndex) *outIndex = MenuItemIndex(i + 1);
                return noErr;
            }
            // A named menu's submenus are searched too.
            if (inMenu && it.submenu)
                if (Menu* sub = byid(it.submenu); sub && std::find(search.begin(), search.end(), sub->ref) == search.end())
                    search.push_back(sub->ref);
        }
    }
    return menuItemNotFoundErr;
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
    MenuRef m;
    MenuItemIndex i;
    // m and i are set only when the search succeeds, so they are used only after noErr. Just the
    // first match is enabled.
    if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &m, &i) == noErr) EnableMenuItem(m, i);
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
    MenuRef m;
    MenuItemIndex i;
    if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &m, &i) == noErr) DisableMenuItem(m, i);
}

// Sets the submenu without the classic form, so the item's mark stays a real mark and SetItemMark
// does not touch the submenu id.
OSStatus SetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID inHierID) {
    Item* it = itemof(inMenu, inItem);
    if (!it) return menuItemNotFoundErr;
    it->submenu = inHierID;
    it->hierarchical = false;
    return noErr;
}

OSStatus GetMenuItemHierarchicalID(MenuRef inMenu, MenuItemIndex inItem, MenuID* outHierID) {
    Item* it = itemof(inMenu, inItem);
    if (!it || !outHierID) return menuItemNotFoundErr;
    *outHierID = it->submenu;
    return noErr;
}

namespace {
// Item 0 selects the properties of the menu itself, and other numbers those of the item. Null
// means there is no such menu or item.
Properties* propertiesof(MenuRef menu, MenuItemIndex item) {
    if (item == 0) {
        Menu* m = find(menu);
        return m ? &m->properties : nullptr;
    }
    Item* it = itemof(menu, item);
    return it ? &it->properties : nullptr;
}
} // namespace

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 propertySize, const void* propertyData) {
    Properties* p = propertiesof(menu, item);
    if (!p) return menuItemNotFoundErr;
    // A null pointer is accepted only with size 0, which stores an empty property. That differs
    // from having none: the getter then reports size 0 and not menuPropertyNotFoundErr.
    if (propertySize && !propertyData) return paramErr;
    const UInt8* bytes = static_cast<const UInt8*>(propertyData);
    (*p)[{propertyCreator, propertyTag}] = std::vector<UInt8>(bytes, bytes + propertySize);
    return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer) {
    Properties* p = propertiesof(menu, item);
    if (!p) return menuItemNotFoundErr;
    auto it = p->find({propertyCreator, propertyTag});
    if (it == p->end()) return menuPropertyNotFoundErr;
    // Reports the full stored size even when the buffer is smaller. For 10 stored bytes and a
    // buffer of 4, it copies 4 and reports 10, so the caller can tell that data was cut.
    if (actualSize) *actualSize = UInt32(it->second.size());
    if (propertyBuffer) std::memcpy(propertyBuffer, it->second.data(), std::min<std::size_t>(bufferSize, it->second.size()));
    return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                                 UInt32* size) {
    return GetMenuItemProperty(menu, item, propertyCreator, propertyTag, 0, size, nullptr);
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag) {
    Properties* p = propertiesof(menu, item);
    if (!p) return menuItemNotFoundErr;
    return p->erase({propertyCreator, propertyTag}) ? OSStatus(noErr) : OSStatus(menuPropertyNotFoundErr);
}

// --- the menu bar -------------------------------------------------------------------------------

void InsertMenu(MenuRef theMenu, MenuID beforeID) {
    State& s = state();
    Menu* m = find(theMenu);
    if (!m || m->kind == Kind::application || theMenu == s.help) return;
    if (std::find(s.bar.begin(), s.bar.end(), theMenu) != s.bar.end() ||
        std::find(s.submenus.begin(), s.submenus.end(), theMenu) != s.submenus.end())
        return;
    if (beforeID == hierMenu) {
        s.submenus.push_back(theMenu);
        return;
    }
    // With ids 128 and 129 in the bar, beforeID 129 inserts between them. A beforeID of 0 or one
    // that is not found makes the search return end(), which appends.
    auto at = std::find_if(s.bar.begin(), s.bar.end(), [&](MenuRef r) { return beforeID && find(r)->id == beforeID; });
    s.bar.insert(at, theMenu);
}

// Removes the first menu with this id, from the bar before the submenu list, and stops. The menu
// itself stays in the table and can be inserted again; DisposeMenu is what destroys it.
void DeleteMenu(MenuID menuID) {
    State& s = state();
    for (auto* list : {&s.bar, &s.submenus}) {
        auto it = std::find_if(list->begin(), list->end(), [&](MenuRef r) { return find(r)->id == menuID; });
        if (it != list->end()) {
            // Read before the erase, which makes the iterator invalid.
            if (s.hilited == *it) s.hilited = 0;
            list->erase(it);
            return;
        }
    }
}

// Empties both lists but destroys no menu. The application and Help menus still show, as shownbar
// adds them apart from the list.
void ClearMenuBar() {
    State& s = state();
    s.bar.clear();
    s.submenus.clear();
    s.hilited = 0;
}

// Finds only menus that byid can reach, so a new menu has no handle here until InsertMenu has put
// it in a list.
MenuRef GetMenuHandle(MenuID menuID) {
    Menu* m = byid(menuID);
    return m ? m->ref : 0;
}

MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

void DrawMenuBar() { drawbar(); }
void InvalMenuBar() { drawbar(); }

void HiliteMenu(MenuID menuID) {
    Menu* m = menuID ? byid(menuID) : nullptr;
    // Id 0, an unknown id or a menu outside the bar, such as a submenu, clears the highlight.
    sethilitedtitle(m && inbar(m->ref) ? m->ref : 0);
}

void ShowMenuBar() {
    State& s = state();
    if (s.visible) return;
    s.visible = true;
    drawbar();
}

void HideMenuBar() {
    State& s = state();
    if (!s.visible) return;
    s.visible = false;
    drawbar();
}

Boolean IsMenuBarVisible() { return state().visible; }
SInt16 GetMBarHeight() { return state().visible ? barheight : 0; }

// --- standard menus ----------------------------------------------------------------------------------

OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex) {
    State& s = state();
    if (!s.help) {
        Menu& m = make(kHMHelpMenuID, "Help", Kind::help);
        Item it = parseitem(velprocess::name() + " Help");
        it.cmd = '?';
        it.command = kHICommandAppHelp;
        it.enabled = false;
        m.items.push_back(std::move(it));
        s.help = m.ref;
        drawbar();
    }
    if (outHelpMenu) *outHelpMenu = s.help;
    // The built-in help item is item 1, so the program's own items start at 2.
    if (outFirstCustomItemIndex) *outFirstCustomItemIndex = 2;
    return noErr;
}

OSStatus CreateStandardFontMenu(MenuRef menu, MenuItemIndex afterItem, MenuID, UInt32, UInt32* outHierMenuCount) {
    Menu* m = find(menu);
    if (!m) return menuNotFoundErr;
    std::vector<std::string> names;
    for (const std::string& utf8 : fonts::familynames()) {
        std::string name;
        if (Utf8ToMacRoman(utf8, name, '?') && !name.empty()) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareText(a.data(), b.data(), SInt16(a.size()), SInt16(b.size())) < 0;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<Item> items;
    for (auto& n : names) {
        Item it;
        // Names go in as plain text and not through parseitem, so a "/" or "(" in a font name is
        // kept. GetFontFamilyFromMenuSelection needs this, because it looks the font up by the
        // item's text.
        it.text = std::move(n);
        items.push_back(std::move(it));
    }
    insertitems(*m, std::move(items), afterItem);
    m->kind = Kind::font;
    if (outHierMenuCount) *outHierMenuCount = 0;
    touched(menu);
    return noErr;
}

OSStatus UpdateStandardFontMenu(MenuRef menu, UInt32* outHierMenuCount) {
    if (!find(menu)) return menuNotFoundErr;
    if (outHierMenuCount) *outHierMenuCount = 0;
    return noErr;
}

OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item, SInt16* outFontFamily, SInt16* outStyle) {
    Item* it = itemof(menu, item);
    if (!it) return menuItemNotFoundErr;
    Str255 name;
    topascal(it->text, name);
    SInt16 family = 0;
    GetFNum(name, &family);
    if (outFontFamily) *outFontFamily = family;
    if (outStyle) *outStyle = 0;
    return family || it->text == "" ? noErr : paramErr;
}

// Makes the menu but does not put it in the bar; the caller does that with InsertMenu.
OSStatus CreateStandardWindowMenu(UInt32, MenuRef* outMenu) {
    if (!outMenu) return paramErr;
    Menu& m = make(0, "Window", Kind::window);
    Item minimize = parseitem("Minimize");
    minimize.cmd = 'M';
    minimize.command = kHICommandMinimizeWindow;
    Item zoom = parseitem("Zoom");
    zoom.command = kHICommandZoomWindow;
    Item front = parseitem("Bring All to Front");
    front.command = kHICommandArrangeInFront;
    // refreshwindowmenu keeps exactly these first five items and rebuilds all that follows. A
    // change in their number has to be made there as well.
    m.items = {minimize, zoom, parseitem("-"), front, parseitem("-")};
    *outMenu = m.ref;
    return noErr;
}

// Stores a reference without taking ownership, and 0 clears it. DisposeMenu resets it when that
// menu goes.
OSStatus SetApplicationDockTileMenu(MenuRef inMenu) {
    if (inMenu && !find(inMenu)) return menuNotFoundErr;
    state().dock = inMenu;
    return noErr;
}

MenuRef GetApplicationDockTileMenu() { return state().dock; }

namespace velmenus {

// Writes one line for the bar, then each shown menu and submenu with its items. A disabled title
// is followed by "(disabled)" and the highlighted one by "*". An item may read: 1 "Open" cmd-O.
std::string dump() {
    State& s = state();
    std::ostringstream out;
    out << "bar" << (s.visible ? "" : " hidden") << ":";
    std::vector<MenuRef> shown = shownbar();
    for (MenuRef ref : shown) {
        const Menu* m = find(ref);
        out << " \"" << (m->title == "\x14" ? "logo" : MacRomanToUtf8(m->title)) << "\"";
        if (!m->enabled) out << "(disabled)";
        if (s.hilited == ref) out << "*";
    }
    out << "\n";
    std::vector<MenuRef> all = shown;
    for (MenuRef ref : s.submenus) all.push_back(ref);
    for (MenuRef ref : all) {
        Menu* m = find(ref);
        // The window list is otherwise as old as its last refresh, so it is rebuilt before its
        // items are written.
        refreshwindowmenu(*m);
        out << (m->title == "\x14" ? "logo" : "\"" + MacRomanToUtf8(m->title) + "\"") << " id " << m->id
            << (std::find(shown.begin(), shown.end(), ref) == shown.end() ? " submenu" : "")
            << (m->enabled ? "" : " disabled") << "\n";
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const Item& it = m->items[i];
            out << "  " << i + 1 << " ";
            if (it.separator) {
                out << "-\n";
                continue;
            }
            out << "\"" << MacRomanToUtf8(it.text) << "\"";
            // Command characters below the space are not keys, so they are left out here; the two
            // small icon forms among them are written with the icon below.
            if (keycommand(it.cmd)) {
                out << " cmd-";
                if (it.modifiers & kMenuShiftModifier) out << "shift-";
                if (it.modifiers & kMenuOptionModifier) out << "option-";
                if (it.modifiers & kMenuControlModifier) out << "control-";
                out << char(it.cmd);
            }
            if (it.mark == checkMark) out << " checked";
            else if (it.mark) out << " mark-" << int(it.mark);
            if (it.style) out << " style-" << int(it.style);
            if (it.icon) {
                out << " icon " << it.icon;
                if (it.cmd == kMenuSmallIconCmd) out << " small";
                if (it.cmd == kMenuReducedIconCmd) out << " reduced";
            }
            if (it.submenu) out << " submenu " << it.submenu;
            if (!it.enabled || !m->enabled) out << " disabled";
            out << "\n";
        }
    }
    return out.str();
}

void reset() {
    State& s = state();
    // The event targets are dropped in a pass of their own, while the references are still in the
    // table.
    s.menus.foreach([](MenuRef ref, std::unique_ptr<Menu>&) { velhandlers::droptarget(GetMenuEventTarget(ref)); });
    s.menus.removeif([](MenuRef, std::unique_ptr<Menu>&) { return true; });
    // The table stays: a menu's id is not given out again after a reset either.
    slots::IdTable<MenuRef, std::unique_ptr<Menu>> menus = std::move(s.menus);
    // The emptied table is moved out before State is replaced and moved back after it, because a
    // new State would start its references afresh. The other fields return to their defaults, so
    // the bar is visible again.
    s = State{};
    s.menus = std::move(menus);
    drawbar();
}

MenuRef hilited() { return hilitedtitle(); }

// Gives an empty rectangle for a menu that has no title in the last layout of the bar.
Rect titlebox(MenuRef menu) {
    for (const Title& t : titles())
        if (t.menu == menu) return t.box;
    return Rect{0, 0, 0, 0};
}

MenuRef titleat(Point where) {
    for (const Title& t : titles())
        if (PtInRect(where, &t.box)) return t.menu;
    return 0;
}

} // namespace velmenus
