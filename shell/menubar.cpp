// The sixteen menu sets, the menu bar built from the current one, menu
// choices and menu keys, the upkeep of the sets and the dock menu.
//
// Each entry of a set holds its project's menu index (record 2) and its menu
// record in use in the record cache, which keeps the project open; removing
// the entry gives both back and closes the project when nothing else uses
// it. The menu id of entry i (from 1) of the current set is i.
#include "shell/menubar.h"

#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "shell/layering.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps sets of menu entries and turns the current one into system menus, then turns a system
// choice back into a message to the entry it came from. Inserting an entry takes two records of
// its project and removing it gives them back, so changes go through lowinsert and deleteline
// rather than the raw array helpers. A change of the set is followed by reorderlines and a build,
// because menu ids are positions in the set. Functions that work on other sets switch
// mainglobals.menuset for the time and restore it. The dock menu stands outside the sets but holds
// its records in the same way.
constexpr SInt32 menuindexrecord = 2;
constexpr MenuID applemenuid = 10000;
constexpr MenuID dockmenuid = 4096;
constexpr UInt32 lowdiskspace = 40000;
constexpr UInt32 aboutcommand = FOUR_CHAR_CODE("abou");
constexpr OSType ourcreator = FOUR_CHAR_CODE("ZIZI");
constexpr OSType offsettag = FOUR_CHAR_CODE("Ofst");
constexpr UInt8 applesymbol[] = "\x01\x14";
// Items before a project's own in its Apple menu: About and a line.
constexpr SInt16 appleoffset = 2;

// The lines handle of a set is a packed array of menuline records; count must agree with its size,
// which insertentry and eraseentry see to.
menusetrec menusets[kMenuSetCount];
MenuRef fontmenuref;
MenuRef windowsmenuref;
// The system menus the last build made (the font and windows menus aside).
std::vector<MenuRef> builtmenus;

// The remainder keeps the index inside the array whatever number menuset holds.
menusetrec& currentset() { return menusets[mainglobals.menuset % kMenuSetCount]; }

// The entry comes back as a copy, so a change to it reaches the set only through putentry.
menuline entryat(SInt16 n) { return loadentry<menuline>(currentset().lines, n); }
void putentry(SInt16 n, const menuline& e) { storeentry(currentset().lines, n, e); }

// Makes room by moving the tail up one place: with 3 entries and at = 1, entries 1 and 2 become 2
// and 3. On false the count is unchanged and the caller still owns the entry's records.
bool insertentry(SInt16 at, const menuline& e) {
    menusetrec& s = currentset();
    if (!s.lines) s.lines = NewHandle(0);
    if (!s.lines) return false;
    const Size size = sizeof(menuline);
    SetHandleSize(s.lines, (s.count + 1) * size);
    if (MemError()) return false;
    at = std::clamp<SInt16>(at, 0, s.count);
    // The pointer is taken only after the resize, since growing a handle can move its block.
    UInt8* p = deref(s.lines);
    std::memmove(p + (at + 1) * size, p + at * size, std::size_t((s.count - at) * size));
    storeentry(s.lines, at, e);
    ++s.count;
    mainglobals.menusetsptr = menusets;
    return true;
}

// Only closes the gap; the records the entry held are still in use, and the caller must keep the
// entry or give them back.
void eraseentry(SInt16 at) {
    menusetrec& s = currentset();
    if (at < 0 || at >= s.count) return;
    const Size size = sizeof(menuline);
    UInt8* p = deref(s.lines);
    std::memmove(p + at * size, p + (at + 1) * size, std::size_t((s.count - at - 1) * size));
    --s.count;
    // Shrinking comes after the move, because it cuts off the end of the array where the last
    // entry stood.
    SetHandleSize(s.lines, s.count * size);
}

// A missing or short handle yields a default record, so nothing is read beyond the block.
menurec menurecord(Handle menu) {
    if (!menu || GetHandleSize(menu) < Size(sizeof(menurec))) return menurec{};
    return loadrec<menurec>(derefread(menu));
}
UInt32 menuflags(Handle menu) { return menurecord(menu).long2; }
// The same bit that protectprojmenus sets and clears.
bool isprotected(const menuline& e) { return menuflags(e.menu) & 0x2; }

void setresult(SInt16 n) {
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// The menu's name, or the default name when it has none.
void menuname(Handle menu, Str255 name) {
    handtostring(recordname(menu), name);
    if (name[0] == 0) GetIndString(name, 1000, 4);
}

bool samename(ConstStr255Param a, ConstStr255Param b) { return myequalstring(a, b) != 0; }
bool isapplename(ConstStr255Param name) {
    static const UInt8 apple[] = "\x05" "Apple";
    return samename(name, upstrsrc(3)) || samename(name, apple);
}
bool isfontname(ConstStr255Param name) { return samename(name, upstrsrc(4)); }
bool iswindowsname(ConstStr255Param name) { return samename(name, upstrsrc(12)); }
bool isfontentry(const menuline& e) {
    Str255 name;
    menuname(e.menu, name);
    return isfontname(name);
}

// Recognised by its title, the one-character symbol that applesymbol gives to the Apple menus
// built here.
bool isapplemenu(MenuRef menu) {
    if (!menu) return false;
    Str255 title;
    GetMenuTitle(menu, title);
    return title[0] == 1 && title[1] == 0x14;
}

// Without the property the answer is 0 and item numbers hold unchanged; loadmenu stores it on the
// Apple menus that carry a project's items.
SInt16 menuoffset(MenuRef menu) {
    SInt16 offset = 0;
    UInt32 size = 0;
    if (GetMenuItemProperty(menu, 0, ourcreator, offsettag, sizeof offset, &size, &offset) != noErr ||
        size != sizeof offset)
        return 0;
    return offset;
}

void enablemenu(MenuRef menu, bool enabled) {
    if (enabled)
        EnableMenuItem(menu, 0);
    else
        DisableMenuItem(menu, 0);
}

// About the application and a line, at the top of an Apple menu.
void addabout(MenuRef menu) {
    const std::string about = "About " + velprocess::name();
    Str255 text;
    // A Str255 has one length byte, so longer text is cut at 255 characters.
    text[0] = UInt8(std::min<std::size_t>(about.size(), 255));
    std::memcpy(text + 1, about.data(), text[0]);
    AppendMenuItemText(menu, text);
    // The item just appended is the last, so the count is its index.
    SetMenuItemCommandID(menu, CountMenuItems(menu), aboutcommand);
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01-"));
}

// The font and windows menus survive a rebuild because loadmenu makes them once and reuses them.
void disposebuilt() {
    for (MenuRef m : builtmenus)
        if (m != fontmenuref && m != windowsmenuref && IsValidMenu(m)) DisposeMenu(m);
    builtmenus.clear();
}

// Takes the project's menu index, the menu's directory entry and its record
// into the entry (project and number set); false when any is missing.
bool takerecords(menuline& e) {
    Handle index, menu;
    if (getvir(e.project, menuindexrecord, &index) != noErr) return false;
    book b{};
    if (getbook(e.project, index, e.number, &b) || getvir(e.project, SInt32(b.record), &menu) != noErr) {
        // The index record was taken above, so a failure after that gives it back. On success both
        // records stay in use until giverecords.
        noteerr(putvir(e.project, menuindexrecord));
        return false;
    }
    e.index = index;
    e.recid = b.record;
    e.idnum = b.id;
    e.menu = menu;
    e.items = menuitems(menu);
    return true;
}

// Gives back what an entry held, dropping unsaved changes of a project that
// cannot keep them, and closes the project when nothing else uses it.
void giverecords(const menuline& e) {
    starfile* sf = e.project;
    if (!sf) return;
    dropunwritable(sf, lowdiskspace);
    // These two calls balance the two getvir calls of takerecords. dumpfile must come after them,
    // since it closes the project only when no record of it is in use.
    noteerr(putvir(sf, SInt32(e.recid)));
    noteerr(putvir(sf, menuindexrecord));
    noteerr(flushvir(sf));
    dumpfile(sf);
}

// The first entry of the current set of that project and number, or -1.
SInt16 findentry(starfile* project, SInt32 number) {
    for (SInt16 i = 0; i < currentset().count; ++i) {
        const menuline e = entryat(i);
        if (e.project == project && e.number == number) return i;
    }
    return -1;
}

// The entry hangs from the menu merged into the Help menu, whose items take
// no submenus: the bar leaves it out.
bool hangsfromhelp(const menuline& e) {
    // Kinds below menuInBar are attached to an item of another menu; the others stand by
    // themselves and have no parent to look up.
    if (e.kind >= menuInBar) return false;
    const SInt16 parent = findentry(e.refproject, e.refnumber);
    return parent >= 0 && entryat(parent).kind == menuInHelp;
}

// A highlighted title stays so for at least 6 ticks from the choice; a
// choice made with no title highlighted (doMenu) does not wait.
void waitandunhilite(UInt32 start) {
    if (!velmenus::hilited()) return;
    // With a choice at tick 100 and the clock at 103, it waits 3 more ticks; at 106 or later it
    // does not wait. The unsigned difference stays right when the tick count wraps.
    const UInt32 now = TickCount();
    if (now - start < 6) Delay(6 - (now - start), nullptr);
    HiliteMenu(0);
}

} // namespace

// --- the sets and the bar ------------------------------------------------------------------------

void initmenusets() {
    for (menusetrec& s : menusets) {
        if (s.lines) DisposeHandle(s.lines);
        // An empty handle of size 0 matches the count of 0, so the first insertion only has to
        // grow it.
        s.lines = NewHandle(0);
        s.count = 0;
    }
    mainglobals.menusetsptr = menusets;
    mainglobals.fontmenu = nullptr;
    fontmenuref = MenuRef();
    windowsmenuref = MenuRef();
    builtmenus.clear();
}

Handle currentline() { return currentset().lines; }
SInt16 currentnumlines() { return currentset().count; }

// Each record read gives exactly one system item, lines included, so in a new menu system item 3
// is record 2. docommand relies on this when it sends to item i - 1.
void drawmenuitem(MenuRef menu, const menuline& entry) {
    const SInt32 n = itemcount(entry.items);
    for (SInt32 i = 0; i < n; ++i) {
        itemrec it{};
        if (!getitem(entry.items, i, &it)) break;
        if (it.flags & 0x2) {
            AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01-"));
            continue;
        }
        // Added blank, then named, so no character of the name acts as a metacharacter.
        AppendMenuItemText(menu, reinterpret_cast<ConstStr255Param>("\x01 "));
        const MenuItemIndex at = CountMenuItems(menu);
        Str255 name;
        handtostring(it.name, name);
        if (name[0] == 0) GetIndString(name, 1000, 4);
        SetMenuItemText(menu, at, name);
        if (it.cmdkey) {
            SetItemCmd(menu, at, CharParameter(it.cmdkey & 0xFF));
            // No modifier bits means the Command key alone; flags of 0x300 add Shift and Option to
            // it.
            UInt8 modifiers = kMenuNoModifiers;
            if (it.flags & 0x100) modifiers |= kMenuShiftModifier;
            if (it.flags & 0x200) modifiers |= kMenuOptionModifier;
            if (it.flags & 0x400) modifiers |= kMenuControlModifier;
            SetMenuItemModifiers(menu, at, modifiers);
        }
        if (it.flags & 0x1) DisableMenuItem(menu, at);
        if (it.flags & 0x4) CheckMenuItem(menu, at, true);
        // Bits 3 to 7 hold the text style: flags of 0x18 give 3, which is bold and italic
        // together.
        if (const SInt16 style = SInt16((it.flags >> 3) & 0x1F)) SetItemStyle(menu, at, style);
    }
}

void InsertHelpMenu(MenuRef menu) {
    MenuRef help = 0;
    MenuItemIndex first = 0;
    if (HMGetHelpMenu(&help, &first) != noErr || !help) {
        setresult(resultnohelpmenu);
        return;
    }
    mainglobals.helpitems = 1;
    // Items from first on are the application's own, so an earlier merge is cleared before the new
    // one. With 5 items and first = 3, three items go.
    if (CountMenuItems(help) >= first) DeleteMenuItems(help, first, CountMenuItems(help) - first + 1);
    // Item 0 stands for the whole menu. loadmenu has set its state before this call, so the Help
    // menu takes over the project menu's.
    enablemenu(help, IsMenuItemEnabled(menu, 0));
    if (first > 1) {
        // A line parts the system's items from the merged ones, unless the system's part already
        // ends in one.
        Str255 before;
        GetMenuItemText(help, MenuItemIndex(first - 1), before);
        if (!(before[0] == 1 && before[1] == '-')) AppendMenu(help, reinterpret_cast<ConstStr255Param>("\x01-"));
    }
    for (MenuItemIndex i = 1, n = CountMenuItems(menu); i <= n; ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        if (text[0] == 1 && text[1] == '-') {
            AppendMenu(help, reinterpret_cast<ConstStr255Param>("\x01-"));
            continue;
        }
        // One item is appended for each item of the source, which keeps the two menus aligned for
        // the count arithmetic in docommand.
        AppendMenuItemText(help, text);
        const MenuItemIndex at = CountMenuItems(help);
        CharParameter value = 0;
        GetItemMark(menu, i, &value);
        SetItemMark(help, at, value);
        SInt16 icon = 0;
        GetItemIcon(menu, i, &icon);
        SetItemIcon(help, at, icon);
        GetItemCmd(menu, i, &value);
        SetItemCmd(help, at, value);
        if (!IsMenuItemEnabled(menu, i)) DisableMenuItem(help, at);
    }
    // The source menu also goes into the submenu list, so GetMenuHandle finds it by id when
    // docommand needs its item count.
    InsertMenu(menu, hierMenu);
}

void WysiwygFontMenu(SInt16 on) {
    if (!fontmenuref) return;
    for (MenuItemIndex i = 1, n = CountMenuItems(fontmenuref); i <= n; ++i) {
        SInt16 family = 0;
        // When switched off, family stays 0 and the loop takes the faces away again.
        if (on) {
            Str255 name;
            GetMenuItemText(fontmenuref, i, name);
            GetFNum(name, &family);
        }
        SetMenuItemFontID(fontmenuref, i, family);
    }
    mainglobals.wysiwygshown = on ? 1 : 0;
}

MenuRef loadmenu(const menuline& entry, MenuID id) {
    Str255 name;
    menuname(entry.menu, name);
    const bool enabled = !(menuflags(entry.menu) & 0x1);
    MenuRef menu = 0;
    if (isfontname(name)) {
        // The list of fonts is made on first use and kept; later builds only give the menu a new
        // id.
        if (!fontmenuref) {
            fontmenuref = NewMenu(id, name);
            CreateStandardFontMenu(fontmenuref, 0, 0, 0, nullptr);
            mainglobals.wysiwygshown = 0;
            mainglobals.fontmenu = &fontmenuref;
        }
        menu = fontmenuref;
        SetMenuID(menu, id);
        // wysiwygshown tells what the items show now, so the walk over the fonts runs only when
        // that differs from the setting.
        if (mainglobals.wysiwygfontmenu && !mainglobals.wysiwygshown) WysiwygFontMenu(1);
        if (!mainglobals.wysiwygfontmenu && mainglobals.wysiwygshown) WysiwygFontMenu(0);
    } else if (iswindowsname(name)) {
        if (!windowsmenuref) {
            CreateStandardWindowMenu(0, &windowsmenuref);
            mainglobals.windowsmenu = &windowsmenuref;
        }
        menu = windowsmenuref;
        SetMenuID(menu, id);
    } else if (isapplename(name) && entry.kind == menuInBar) {
        // Only an Apple menu in the bar gets About and the symbol; one attached as a submenu is
        // built under its own name like other menus.
        menu = NewMenu(id, applesymbol);
        addabout(menu);
        const SInt16 offset = appleoffset;
        // Item 0 puts the property on the menu itself. menuoffset reads it back when a choice or a
        // submenu's parent item must be shifted.
        SetMenuItemProperty(menu, 0, ourcreator, offsettag, sizeof offset, &offset);
        drawmenuitem(menu, entry);
        builtmenus.push_back(menu);
    } else {
        menu = NewMenu(id, name);
        drawmenuitem(menu, entry);
        builtmenus.push_back(menu);
    }
    if (!menu) return menu;
    // This must come before the insertion, because InsertHelpMenu copies the enabled state.
    enablemenu(menu, enabled);
    // Inserting before id 0 puts the menu at the right end, so the bar follows the order of the
    // set.
    if (entry.kind == menuInBar)
        InsertMenu(menu, 0);
    else if (entry.kind == menuInHelp)
        InsertHelpMenu(menu);
    else
        InsertMenu(menu, hierMenu);
    return menu;
}

namespace {

// The system menus made from the current set, whatever lockMenus says. The
// bar on the screen stays as it was last drawn until its caller draws the
// new one: the old menus leave the bar before they go, since a menu of the
// bar that goes redraws the bar, and the bar drawn halfway through would
// stay on the screen without the menus still to come.
void makemenubar() {
    mainglobals.helpitems = 0;
    HiliteMenu(0);
    // Items merged into the Help menu go with the menu they came from.
    if (MenuRef help = GetMenuHandle(kHMHelpMenuID)) {
        MenuItemIndex first = 0;
        // This clears the merged items even if the new set has no Help entry, and the line below
        // lifts a disabled state a former one left.
        if (HMGetHelpMenu(&help, &first) == noErr && CountMenuItems(help) >= first)
            DeleteMenuItems(help, first, CountMenuItems(help) - first + 1);
        enablemenu(help, true);
    }
    ClearMenuBar();
    disposebuilt();
    const SInt16 count = currentset().count;
    // Looks for an Apple menu of the set's own; if there is none, a plain one with About is made
    // first and so stands leftmost.
    bool ownapple = false;
    for (SInt16 i = 0; i < count && !ownapple; ++i) {
        const menuline e = entryat(i);
        Str255 name;
        menuname(e.menu, name);
        ownapple = e.kind == menuInBar && isapplename(name);
    }
    if (!ownapple) {
        // The id lies outside the range of entry ids. The menu has no offset property, and
        // docommand answers its two items before it looks at the set.
        MenuRef apple = NewMenu(applemenuid, applesymbol);
        addabout(apple);
        InsertMenu(apple, 0);
        builtmenus.push_back(apple);
    }
    // All menus are made before any is attached, because a parent may itself be a submenu that
    // stands later in the set.
    for (SInt16 i = 0; i < count; ++i) loadmenu(entryat(i), MenuID(i + 1));
    for (SInt16 i = 0; i < count; ++i) {
        const menuline e = entryat(i);
        if (e.kind >= menuInBar) continue;
        if (hangsfromhelp(e)) {
            setresult(resulthelpsubmenu);
            continue;
        }
        const SInt16 parent = findentry(e.refproject, e.refnumber);
        // An entry whose parent is not in the set keeps its system menu but hangs from nothing.
        if (parent < 0) continue;
        MenuRef menu = GetMenuHandle(MenuID(parent + 1));
        if (!menu) continue;
        const SInt16 offset = menuoffset(menu);
        // extra counts the project's own items from 1: item 3 of an Apple menu with offset 2 is
        // system item 5. A number past the end falls back to the last item.
        const SInt32 item = std::min<SInt32>(e.extra + offset, CountMenuItems(menu));
        // Keeps a submenu off About and its line: in an Apple menu with no items of its own, the
        // fallback gives item 2, which is below 3.
        if (item < 1 + offset) continue;
        Str255 name;
        handtostring(recordname(e.menu), name);
        if (name[0] == 0) GetIndString(name, 1000, 4);
        // Two bytes, the length and the symbol, replace the name.
        if (isapplename(name)) std::memcpy(name, applesymbol, 2);
        // The parent item takes the submenu's name and enabled state in place of its own, and its
        // command key gives way to the submenu mark.
        SetMenuItemText(menu, MenuItemIndex(item), name);
        SetItemCmd(menu, MenuItemIndex(item), hMenuCmd);
        SetMenuItemHierarchicalID(menu, MenuItemIndex(item), MenuID(i + 1));
        if (menuflags(e.menu) & 0x1)
            DisableMenuItem(menu, MenuItemIndex(item));
        else
            EnableMenuItem(menu, MenuItemIndex(item));
    }
    // The hook gets the address of a copy, so the global event record stays as it is.
    EventRecord event = mainglobals.event;
    sendxrtnevent(WindowRef(), hookmenubarbuilt, &event);
}

} // namespace

void buildmenubar() {
    if (!mainglobals.lockmenus) makemenubar();
}

namespace {

// The application menu holds no Preferences item, nor the separator after it.
void droppreferences() {
    MenuRef app = 0;
    MenuItemIndex index = 0;
    // Once the item is gone the lookup fails and nothing more is deleted, so repeated calls do no
    // harm.
    if (GetIndMenuItemWithCommandID(MenuRef(), kHICommandPreferences, 1, &app, &index) != noErr || !app) return;
    DeleteMenuItem(app, index);
    // Lines left at the top of the menu have nothing above them to part, so they go until another
    // item comes first.
    while (CountMenuItems(app) > 0) {
        Str255 first;
        GetMenuItemText(app, 1, first);
        if (!(first[0] == 1 && first[1] == '-')) break;
        DeleteMenuItem(app, 1);
    }
}

} // namespace

void readymenubar() {
    // Unlocked, every change of the set has rebuilt the bar already.
    if (mainglobals.lockmenus) makemenubar();
    droppreferences();
}

void drawmenubar() {
    if (!mainglobals.menubar || mainglobals.lockmenus || !velprocess::front()) return;
    droppreferences();
    EventRecord event = mainglobals.event;
    // A non-zero answer means an external has dealt with the event, and the bar is then not shown
    // here.
    if (sendxrtnevent(WindowRef(), hookshowmenubar, &event)) return;
    ShowMenuBar();
    DrawMenuBar();
}

// --- choosing ----------------------------------------------------------------------------------------

SInt16 docommand(SInt32 choice) {
    static const UInt8 itemselect[] = "\x0AitemSelect";
    static const UInt8 displayabout[] = "\x0D" "display about";
    // A choice of 0x00030002 is item 2 of menu 3. The signed cast matters because the Help menu's
    // id is negative.
    SInt32 m = SInt16(UInt32(choice) >> 16);
    SInt32 i = SInt16(choice & 0xFFFF);
    const UInt32 start = TickCount();
    MenuRef chosen = GetMenuHandle(MenuID(m));
    if (isapplemenu(chosen)) {
        if (i == 1) {
            const SInt16 result = cardsend(displayabout, 2, mainglobals.curwind.window);
            waitandunhilite(start);
            return result;
        }
        // The line under About takes no action.
        if (i == 2) return 0;
        i -= menuoffset(chosen);
    }
    if (m == kHMHelpMenuID) {
        SInt16 at = -1;
        for (SInt16 k = 0; k < currentset().count && at < 0; ++k)
            if (entryat(k).kind == menuInHelp) at = k;
        if (at < 0) {
            // No menu id is 0, so the range check below turns the choice away.
            m = 0;
        } else {
            m = at + 1;
            MenuRef help = GetMenuHandle(kHMHelpMenuID);
            // Merged items stand at the end of the Help menu. With 6 items there and 4 in the
            // source, item 5 is source item 3, while the system's item 2 becomes 0 and is refused
            // below.
            i -= SInt32(CountMenuItems(help)) - SInt32(CountMenuItems(GetMenuHandle(MenuID(m))));
        }
    }
    // This check must come before entryat, which is given the position without a test of its own.
    if (m < 1 || m > currentset().count || i < 1) {
        HiliteMenu(0);
        return errnomenu;
    }
    const menuline entry = entryat(SInt16(m - 1));
    const SInt32 n = itemcount(entry.items);
    SInt16 result = 0;
    // The font menu's items are the fonts, whatever the project's menu holds.
    if (isfontentry(entry)) {
        SInt16 family = 0, style = 0;
        if (fontmenuref && GetFontFamilyFromMenuSelection(fontmenuref, MenuItemIndex(i), &family, &style) == noErr) {
            // The font is stored before the message goes out, so a handler of itemSelect finds the
            // new one.
            mainglobals.textfont = family;
            result = menusend(entry.menu, itemselect, topwindow());
        }
    } else if (i <= n) {
        // Shift alone counts as the editing gesture; with Command held as well, the item's message
        // is still sent.
        const bool editing = mainglobals.editmenus && mainglobals.editscripts &&
                             (mainglobals.event.modifiers & shiftKey) && !(mainglobals.event.modifiers & cmdKey);
        // Editing an item's script belongs to the editor application: nothing is sent.
        if (!editing) result = itemsend(entry.menu, SInt16(i - 1), itemselect, topwindow());
    }
    // Runs after the message, so the title stays highlighted while the handler works.
    waitandunhilite(start);
    return result;
}

SInt16 sendmenukey(SInt16 character) {
    WindowRef top = topwindow();
    if (!top || !IsWindowVisible(top)) return 0;
    Str255 message;
    if (character == 13) {
        stringtostring(reinterpret_cast<ConstStr255Param>("\x09returnKey"), message);
    } else if (character == 3) {
        stringtostring(reinterpret_cast<ConstStr255Param>("\x08" "enterKey"), message);
    } else if (character == '"') {
        // The quote character cannot stand between quotes in the message, so it is sent as a word.
        stringtostring(reinterpret_cast<ConstStr255Param>("\x0DmenuKey quote"), message);
    } else {
        static const char prefix[] = "menuKey \"";
        message[0] = 0;
        // Byte 0 is the length and grows with each character: the prefix makes 9, and the
        // character and closing quote bring it to 11.
        for (const char* c = prefix; *c; ++c) message[++message[0]] = UInt8(*c);
        message[++message[0]] = UInt8(character);
        message[++message[0]] = '"';
    }
    return cardsend(message, 0, top);
}

// --- keeping the sets ------------------------------------------------------------------------------

SInt16 lowinsert(starfile* project, SInt32 number, starfile* refproject, SInt32 refnumber, SInt16 extra, SInt16 kind,
                 bool rebuild) {
    // The index record holds the project open while entries come and go.
    Handle hold;
    if (getvir(project, menuindexrecord, &hold) != noErr) {
        // No record was taken on this path, so the project is closed here if nothing else uses it.
        dumpfile(project);
        return errnomenu;
    }
    if (kind == menuInHelp) {
        mainglobals.helpitems = 1;
        // The Help menu takes one merged menu at a time, so the former one leaves the set first.
        for (SInt16 i = 0; i < currentset().count; ++i) {
            if (entryat(i).kind != menuInHelp) continue;
            deleteline(i);
            break;
        }
    } else if (kind < menuInBar) {
        // An item carries one submenu, so one already attached to the same item goes. It may
        // belong to this project, or even be the menu being inserted; the record held above keeps
        // the project open meanwhile.
        for (SInt16 i = 0; i < currentset().count; ++i) {
            const menuline e = entryat(i);
            if (e.kind >= menuInBar || e.refproject != refproject || e.refnumber != refnumber || e.extra != extra)
                continue;
            deleteline(i);
            break;
        }
    }
    SInt32 position = kind >= menuInBar ? extra : currentset().count;
    // Looked up after the removals above, since they shift the entries behind them.
    const SInt16 old = findentry(project, number);
    if (old >= 0) {
        // A menu attached to itself would be its own submenu.
        if (kind < menuInBar && refproject == project && refnumber == number) {
            noteerr(putvir(project, menuindexrecord));
            return errmenuself;
        }
        menuline e = entryat(old);
        eraseentry(old);
        // Moving B in A B C D to position 3 first leaves A C D, so the position drops to 2 and B
        // lands before D, as asked.
        if (old < position) --position;
        position = std::clamp<SInt32>(position, 0, currentset().count);
        e.refproject = refproject;
        e.refnumber = refnumber;
        e.kind = kind;
        e.extra = extra;
        // A move keeps the records the entry already holds; only the extra use of the index record
        // is given back.
        insertentry(SInt16(position), e);
        noteerr(putvir(project, menuindexrecord));
    } else {
        menuline e{};
        e.project = project;
        e.number = number;
        if (!takerecords(e)) {
            noteerr(putvir(project, menuindexrecord));
            dumpfile(project);
            return errnomenu;
        }
        // The new entry now has its own use of the index record, so the temporary one can go.
        noteerr(putvir(project, menuindexrecord));
        e.refproject = refproject;
        e.refnumber = refnumber;
        e.kind = kind;
        e.extra = extra;
        position = std::clamp<SInt32>(position, 0, currentset().count);
        if (!insertentry(SInt16(position), e)) {
            // The entry did not get into the set, so nothing else would give its records back.
            giverecords(e);
            return errnomemory;
        }
    }
    if (rebuild) {
        // The order must be final before the build, because each system menu's id comes from its
        // position. Without rebuild the caller has to see to both steps.
        reorderlines();
        // Said by the statement that attaches it, also while locked menus
        // put off the building of the bar that leaves it out.
        const SInt16 at = findentry(project, number);
        if (at >= 0 && hangsfromhelp(entryat(at))) setresult(resulthelpsubmenu);
        buildmenubar();
        drawmenubar();
    }
    return 0;
}

void deleteline(SInt16 n) {
    if (n < 0 || n >= currentset().count) return;
    // The copy keeps what giverecords needs; the entry leaves the set first, so the set does not
    // name records already given back.
    const menuline e = entryat(n);
    eraseentry(n);
    giverecords(e);
}

void reorderlines() {
    // The search starts over after each removal, because a dropped menu can orphan others: if B
    // hangs from A and C from B, losing A drops B and then C.
    for (;;) {
        SInt16 orphan = -1;
        for (SInt16 i = 0; i < currentset().count && orphan < 0; ++i) {
            const menuline e = entryat(i);
            if (e.kind < menuInBar && findentry(e.refproject, e.refnumber) < 0) orphan = i;
        }
        if (orphan < 0) break;
        deleteline(orphan);
    }
    // Each move puts an attached entry behind every bar menu, so the passes end.
    for (bool moved = true; moved;) {
        moved = false;
        const SInt16 count = currentset().count;
        for (SInt16 i = 0; i + 1 < count;) {
            if (entryat(i).kind >= menuInBar || entryat(SInt16(i + 1)).kind < menuInBar) {
                ++i;
                continue;
            }
            // X Y A, with only A in the bar, becomes X A Y and on the next pass A Y X. Attached
            // entries may swap places, which does no harm, as parents are found by project and
            // number.
            const menuline e = entryat(i);
            eraseentry(i);
            // After the erasure the set has count - 1 entries, so this position is the end. The
            // index stays, as a bar menu has moved into the place.
            insertentry(SInt16(count - 1), e);
            moved = true;
        }
    }
}

void adjusthiers(starfile* refproject, SInt32 refnumber, SInt16 itemindex, bool inserting) {
    for (SInt16 i = 0; i < currentset().count;) {
        menuline e = entryat(i);
        if (e.kind >= menuInBar || e.refproject != refproject || e.refnumber != refnumber) {
            ++i;
            continue;
        }
        if (inserting) {
            // With itemindex 2, a submenu on item 3 moves to 4 and one on item 2 stays, so the new
            // item counts as coming after itemindex.
            if (e.extra > itemindex) ++e.extra;
        } else if (e.extra == itemindex) {
            // The submenu goes with its item. The next entry slides into this place, so the index
            // does not advance.
            deleteline(i);
            continue;
        } else if (e.extra > itemindex) {
            --e.extra;
        }
        putentry(i, e);
        ++i;
    }
}

void closemenus(bool force) {
    // Runs backwards so that a removal does not shift entries still to be visited. The bar is not
    // rebuilt here.
    for (SInt16 i = SInt16(currentset().count - 1); i >= 0; --i) {
        // Skips places that no longer exist if a removal shortened the set by more than one entry.
        if (i >= currentset().count) continue;
        if (!force && isprotected(entryat(i))) {
            setresult(resultmenukept);
            continue;
        }
        deleteline(i);
    }
}

void killprojmenus(starfile* project, bool force) {
    // The entry helpers work only on the current set, so each set is made current in turn.
    const UInt16 saved = mainglobals.menuset;
    for (UInt16 s = 0; s < kMenuSetCount; ++s) {
        mainglobals.menuset = s;
        for (SInt16 i = SInt16(currentset().count - 1); i >= 0; --i) {
            if (i >= currentset().count) continue;
            const menuline e = entryat(i);
            if (e.project != project) continue;
            if (!force && isprotected(e)) {
                setresult(resultmenukept);
                continue;
            }
            deleteline(i);
        }
    }
    // Must come before the build, which would otherwise show the last set visited.
    mainglobals.menuset = saved;
    buildmenubar();
    drawmenubar();
}

void protectprojmenus(starfile* project, bool protect) {
    const UInt16 saved = mainglobals.menuset;
    for (UInt16 s = 0; s < kMenuSetCount; ++s) {
        mainglobals.menuset = s;
        for (SInt16 i = 0; i < currentset().count; ++i) {
            const menuline e = entryat(i);
            if ((project && e.project != project) || !e.menu || GetHandleSize(e.menu) < Size(sizeof(menurec)))
                continue;
            // The flag lives in the menu's record, not in the entry, so entries that share the
            // record share the protection.
            menurec r = loadrec<menurec>(derefread(e.menu));
            const UInt32 flags = protect ? (r.long2 | 0x2) : (r.long2 & ~UInt32(0x2));
            // Records that already have the wanted state are not marked as changed.
            if (flags == r.long2) continue;
            r.long2 = flags;
            storerec(deref(e.menu), r);
            noteerr(changevir(e.project, SInt32(e.recid)));
        }
    }
    mainglobals.menuset = saved;
}

// --- the dock menu -----------------------------------------------------------------------------------

UInt32 dockcommandid(UInt32 n) {
    char text[16];
    std::snprintf(text, sizeof text, "DM%02u", unsigned(n));
    // The four characters are packed with the first in the highest byte, so item 7 gives 'DM07'.
    return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
}

int isdockmenuline(const void* line) {
    if (!mainglobals.dockmenu || !line) return 0;
    const menuline e = loadrec<menuline>(line);
    const starfile* project = mainglobals.dockline.project;
    const SInt32 number = mainglobals.dockline.number;
    // Only project and number are compared, because setdockmenuline gives the dock entry its own
    // kind and reference fields.
    return e.project == project && e.number == number ? 1 : 0;
}

void setdockmenuline(const menuline& entry) {
    // The new menu's records are taken before the old dock menu lets go of
    // its own, so a project held only by the dock menu stays open.
    menuline e{};
    e.project = entry.project;
    e.number = entry.number;
    // If the records cannot be had, the old dock menu stays in place.
    if (!e.project || !takerecords(e)) return;
    removedockmenu();
    e.kind = menuDock;
    e.extra = menuDock;
    // The dock entry has no parent, so its reference names its own project and menu record.
    e.refproject = e.project;
    e.refnumber = SInt32(e.recid);
    Str255 name;
    menuname(e.menu, name);
    MenuRef menu = NewMenu(dockmenuid, name);
    drawmenuitem(menu, e);
    for (MenuItemIndex i = 1, n = CountMenuItems(menu); i <= n; ++i)
        if (SetMenuItemCommandID(menu, i, dockcommandid(i)) != noErr) break;
    if (menuflags(e.menu) & 0x1) DisableMenuItem(menu, 0);
    // From here the global entry owns the two records, until removedockmenu gives them back.
    mainglobals.dockline = e;
    mainglobals.dockmenu = menu;
    SetApplicationDockTileMenu(menu);
}

void removedockmenu() {
    // Without a dock menu nothing is held, so a second call gives nothing back twice.
    if (!mainglobals.dockmenu) return;
    // The Dock tile lets go of the menu before it is disposed of.
    SetApplicationDockTileMenu(MenuRef());
    DisposeMenu(mainglobals.dockmenu);
    mainglobals.dockmenu = MenuRef();
    const menuline e = mainglobals.dockline;
    // The global entry is cleared before the records go back, since that step can close the
    // project it names.
    mainglobals.dockline = menuline{};
    giverecords(e);
}

SInt16 setdockmenu(hier* h, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[0].token == tknone) {
        if (!atend(atoms[1].token)) return errextrawords;
        removedockmenu();
        return 0;
    }
    objread ref{};
    SInt32 used = 0, item = 0;
    // A failed scan returns at once, because only a resolved reference has to be given back.
    if (SInt16 err = scanmenu(h, atoms, text, vars, &used, &ref, &item)) return err;
    SInt16 err = 0;
    // A single item cannot serve as the dock menu, so a reference to one is a syntax error.
    if (item) err = errsyntax;
    else if (!atend(atoms[used].token)) err = errextrawords;
    if (!err) setdockmenuline(ref.menu);
    // Comes after setdockmenuline, so the reference holds the project until the dock menu has
    // taken its own records; it also runs when the checks above failed.
    writeobj(&ref);
    return err;
}
