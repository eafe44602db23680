// The Menu Manager: items from text, the bar, choosing with the mouse and
// with keys, the application, Help and window menus.
#include "tests/desktop/desktoptest.h"
#include "tests/support/golden.h"

#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::PString;
using desktoptest::pt;
using desktoptest::rect;

std::string text(MenuRef m, MenuItemIndex i) {
    Str255 t;
    GetMenuItemText(m, i, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

class Menus : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        file = NewMenu(128, PString("File"));
        AppendMenu(file, PString("New/N;Open\xC9/O;-;(Close/W;Export"));
        InsertMenu(file, 0);
        edit = NewMenu(129, PString("Edit"));
        AppendMenu(edit, PString("Undo/Z;Redo/Z;Find/F;Size"));
        SetMenuItemModifiers(edit, 2, kMenuShiftModifier);
        SetMenuItemModifiers(edit, 3, kMenuOptionModifier | kMenuNoCommandModifier);
        SetMenuItemHierarchicalID(edit, 4, 200);
        InsertMenu(edit, 0);
        sizes = NewMenu(200, PString("Size"));
        AppendMenu(sizes, PString("9;12/T;24"));
        InsertMenu(sizes, hierMenu);
        DrawMenuBar();
    }
    // The choice MenuSelect makes from a press at a point and moves to others.
    long select(Point start, std::vector<Point> moves) {
        long choice = -1;
        host->down(start);
        for (Point p : moves) host->move(p);
        host->up();
        runscript([&](const EventRecord& e) {
            if (e.what == mouseDown && choice == -1) choice = MenuSelect(e.where);
        });
        return choice;
    }
    Point title(MenuRef m) {
        Rect r = velmenus::titlebox(m);
        return pt((r.left + r.right) / 2, 10);
    }
    // The middle of a row of a menu pulled down from the bar (rows of 18,
    // separators of 9, from 2 below the bar).
    Point row(MenuRef m, int item) {
        int v = 22;
        for (int i = 1; i < item; ++i) {
            Str255 t;
            GetMenuItemText(m, MenuItemIndex(i), t);
            v += t[0] == 1 && t[1] == '-' ? 9 : 18;
        }
        return pt(velmenus::titlebox(m).left + 30, v + 9);
    }
    MenuRef file = 0, edit = 0, sizes = 0;
};

TEST_F(Menus, ItemsFromTextWithMetaCharacters) {
    MenuRef m = NewMenu(300, PString("M"));
    AppendMenu(m, PString("Plain;Key/K;(Dim;Bold<B<I;Marked!\x12;^3Icon;-;(-;Two;Items"));
    ASSERT_EQ(CountMenuItems(m), 10);
    struct Case {
        MenuItemIndex item;
        const char* text;
        CharParameter cmd, mark;
        Style style;
        bool enabled;
    };
    const Case cases[] = {
        {1, "Plain", 0, 0, 0, true},        {2, "Key", 'K', 0, 0, true},           {3, "Dim", 0, 0, 0, false},
        {4, "Bold", 0, 0, bold | italic, true}, {5, "Marked", 0, checkMark, 0, true}, {6, "Icon", 0, 0, 0, true},
        {7, "-", 0, 0, 0, false},           {8, "-", 0, 0, 0, false},              {9, "Two", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(text(m, c.item), c.text);
        CharParameter cmd, mark;
        Style style;
        GetItemCmd(m, c.item, &cmd);
        GetItemMark(m, c.item, &mark);
        GetItemStyle(m, c.item, &style);
        EXPECT_EQ(cmd, c.cmd);
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(IsMenuItemEnabled(m, c.item), c.enabled);
    }
    SInt16 icon;
    GetItemIcon(m, 6, &icon);
    EXPECT_EQ(icon, 3);
    // The classic submenu: command 0x1B with the submenu's id in the mark.
    AppendMenu(m, PString("Sub/\x1B!\xC8"));
    MenuID hier = 0;
    GetMenuItemHierarchicalID(m, 11, &hier);
    EXPECT_EQ(hier, 200);
    SetItemCmd(m, 1, hMenuCmd);
    SetItemMark(m, 1, 201);
    GetMenuItemHierarchicalID(m, 1, &hier);
    EXPECT_EQ(hier, 201);
    CharParameter c;
    GetItemMark(m, 1, &c);
    EXPECT_EQ(c, 201);
    GetItemCmd(m, 1, &c);
    EXPECT_EQ(c, hMenuCmd);
    SetItemCmd(m, 1, 'P');
    GetMenuItemHierarchicalID(m, 1, &hier);
    EXPECT_EQ(hier, 0);
    DeleteMenuItem(m, 11);
    // Text taken as it is, and inserting after an item.
    InsertMenuItemText(m, PString("A;B(/C"), 1);
    EXPECT_EQ(text(m, 2), "A;B(/C");
    InsertMenuItem(m, PString("X;Y"), 0);
    EXPECT_EQ(text(m, 1), "X");
    EXPECT_EQ(text(m, 2), "Y");
    DeleteMenuItems(m, 1, 2);
    EXPECT_EQ(text(m, 1), "Plain");
    EXPECT_EQ(DeleteMenuItems(m, 40, 1), menuItemNotFoundErr);
    // Item 0 is the whole menu.
    DisableMenuItem(m, 0);
    EXPECT_FALSE(IsMenuItemEnabled(m, 1));
    EnableMenuItem(m, 0);
    EXPECT_TRUE(IsMenuItemEnabled(m, 1));
    DisposeMenu(m);
    EXPECT_FALSE(IsValidMenu(m));
    EXPECT_EQ(CountMenuItems(m), 0);
}

TEST_F(Menus, TheBarInOrder) {
    MenuRef logo = NewMenu(1, PString("\x14"));
    AppendMenu(logo, PString("About\xC9"));
    InsertMenu(logo, 128);
    MenuRef view = NewMenu(130, PString("View"));
    InsertMenu(view, 129);  // before Edit
    MenuRef help = 0;
    MenuItemIndex first = 0;
    ASSERT_EQ(HMGetHelpMenu(&help, &first), noErr);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(GetMenuHandle(kHMHelpMenuID), help);
    EXPECT_EQ(GetMenuHandle(200), sizes);  // the submenu list
    std::string dump = velmenus::dump();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "bar: \"logo\" \"Velmora Player\" \"File\" \"View\" \"Edit\" \"Help\"");
    DeleteMenu(130);
    HiliteMenu(128);
    dump = velmenus::dump();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "bar: \"logo\" \"Velmora Player\" \"File\"* \"Edit\" \"Help\"");
    ClearMenuBar();
    EXPECT_EQ(GetMenuHandle(128), MenuRef());
    dump = velmenus::dump();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "bar: \"Velmora Player\" \"Help\"");
}

TEST_F(Menus, ChoosingWithTheMouse) {
    // Pressed on a title, dragged to an item, let go.
    EXPECT_EQ(select(title(file), {row(file, 1)}), (128L << 16) | 1);
    EXPECT_NE(velmenus::dump().find("\"File\"*"), std::string::npos);  // its title stays lit
    HiliteMenu(0);
    // Let go on a disabled item or outside: nothing, and no title stays lit.
    EXPECT_EQ(select(title(file), {row(file, 4)}), 0);
    EXPECT_EQ(select(title(file), {pt(500, 300)}), 0);
    EXPECT_EQ(velmenus::dump().find('*'), std::string::npos);
    // Across to another title and down its menu.
    EXPECT_EQ(select(title(file), {title(edit), row(edit, 3)}), (129L << 16) | 3);
    HiliteMenu(0);
    // Into a submenu: the choice is the submenu's.
    Point size = row(edit, 4);
    EXPECT_EQ(select(title(edit), {size, pt(size.h + 250, size.v), pt(size.h + 250, size.v + 18)}), (200L << 16) | 2);
    // Let go on the item that opens the submenu: nothing.
    EXPECT_EQ(select(title(edit), {size}), 0);
}

TEST_F(Menus, AMenuTallerThanTheScreenScrolls) {
    // 60 rows of 18 on a screen 480 high: rows 1-24 show above the bottom
    // arrow (which takes 14); once it scrolls the top arrow takes 14 too.
    MenuRef tall = NewMenu(131, PString("Tall"));
    for (int i = 0; i < 60; ++i) AppendMenu(tall, PString("Item"));
    InsertMenu(tall, 0);
    DrawMenuBar();
    const SInt16 h = title(tall).h;
    EXPECT_EQ(select(title(tall), {row(tall, 3)}), (131L << 16) | 3);
    HiliteMenu(0);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> steps;  // move to v (> 0) or wait ticks (< 0)
        long choice;
    };
    const Case cases[] = {
        // One item on arriving at the arrow, then one every three ticks.
        {"down", {{470, 0}, {0, 9}, {45, 0}}, (131L << 16) | 5},
        {"down and back up", {{470, 0}, {0, 30}, {30, 0}, {0, 6}, {45, 0}}, (131L << 16) | 9},
        {"below the menu scrolls too", {{479, 0}, {45, 0}}, (131L << 16) | 2},
        {"released on the arrow", {{470, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long choice = -1;
        host->down(title(tall));
        for (auto [v, wait] : c.steps) {
            if (v > 0) host->move(pt(h, v));
            else host->wait(UInt32(wait));
        }
        host->up();
        runscript([&](const EventRecord& e) {
            if (e.what == mouseDown && choice == -1) choice = MenuSelect(e.where);
        });
        EXPECT_EQ(choice, c.choice);
        HiliteMenu(0);
    }
    // Scrolled part way: arrows at both ends.
    images::PixelBuffer shot;
    host->down(title(tall));
    host->move(pt(h, 470));
    host->wait(9);
    host->call([&] {
        shot.width = 120;
        shot.height = 480;
        for (int v = 0; v < shot.height; ++v)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels.push_back(0xFF000000u | desktoptest::screenpixel(velmenus::titlebox(tall).left + x, v));
    });
    host->up();
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) MenuSelect(e.where);
    });
    EXPECT_TRUE(testsupport::matchesgolden("desktop/menu-scrolled", shot));
}

// Icons in a fork of their own: 'ICON' 257 (a black square inset by 8),
// 'SICN' 258 (a black 8 by 8 square at its top-left) and 'cicn' 259 (8 by 8,
// red left and blue right, its corners masked off).
std::vector<UInt8> iconfork() {
    ResourceForkContents fork;
    ResourceItem big{FOUR_CHAR_CODE("ICON"), 257};
    big.data.assign(128, 0);
    for (int y = 8; y < 24; ++y) big.data[std::size_t(y * 4 + 1)] = big.data[std::size_t(y * 4 + 2)] = 0xFF;
    ResourceItem small{FOUR_CHAR_CODE("SICN"), 258};
    small.data.assign(32, 0);
    for (int y = 0; y < 8; ++y) small.data[std::size_t(y * 2)] = 0xFF;
    ResourceItem colour{FOUR_CHAR_CODE("cicn"), 259};
    auto w = [&](int v) {
        colour.data.push_back(UInt8(v >> 8));
        colour.data.push_back(UInt8(v));
    };
    auto map = [&](int rowbytes) {
        w(0), w(0), w(rowbytes), w(0), w(0), w(8), w(8);
    };
    map(0x8002);  // the pixel map: 2 bits a pixel
    // version, pack type and size, resolutions, pixel type and size, components, plane bytes, table, reserved
    w(0), w(0), w(0), w(0), w(72), w(0), w(72), w(0), w(0), w(2), w(1), w(2), w(0), w(0), w(0), w(0), w(0), w(0);
    map(2);       // the mask
    map(2);       // the one-bit image
    w(0), w(0);   // the data handle
    for (int m : {0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C}) w(m << 8);
    for (int i = 0; i < 8; ++i) w(0);
    w(0), w(0), w(0), w(1);  // the colour table: two entries
    w(0), w(0xFFFF), w(0), w(0);
    w(1), w(0), w(0), w(0xFFFF);
    for (int i = 0; i < 8; ++i) w(0x0055);
    fork.items = {big, small, colour};
    std::vector<UInt8> bytes;
    EXPECT_EQ(WriteResourceFork(fork, bytes), noErr);
    return bytes;
}

TEST_F(Menus, ItemIconsFromResources) {
    std::vector<UInt8> bytes = iconfork();
    SInt16 file = OpenResFileFromBytes(bytes, fsRdPerm);
    ASSERT_GT(file, 0);
    MenuRef icons = NewMenu(132, PString("Icons"));
    AppendMenu(icons, PString("Big^1;Small^2;Colour^3;Half^1;Missing^9"));
    SetItemCmd(icons, 2, kMenuSmallIconCmd);
    SetItemCmd(icons, 4, kMenuReducedIconCmd);
    InsertMenu(icons, 0);
    DrawMenuBar();
    EXPECT_NE(velmenus::dump().find("\"Small\" icon 2 small\n"), std::string::npos);
    // Rows are 4 taller than their icons, at least 18: 22-58, 58-78, 78-96, 96-116, 116-134.
    const int left = velmenus::titlebox(icons).left + 1 + 18;
    struct Probe {
        int h, v;  // from the icon column's left, and down the screen
        UInt32 colour;
    };
    const Probe probes[] = {
        {12, 40, 0x000000}, {4, 40, 0xFFFFFF},    // the big icon: a black square inset by 8
        {3, 62, 0x000000}, {12, 62, 0xFFFFFF},    // the small icon
        {1, 84, 0xFF0000}, {6, 84, 0x0000FF},     // the colour icon, red then blue
        {0, 83, 0xFFFFFF},                        // its masked-off corner
        {6, 104, 0x000000}, {2, 104, 0xFFFFFF},   // the big icon at half size
    };
    std::vector<UInt32> seen;
    images::PixelBuffer shot;
    host->down(title(icons));
    host->call([&] {
        for (const Probe& p : probes) seen.push_back(desktoptest::screenpixel(left + p.h, p.v));
        shot.width = 200;
        shot.height = 140;
        for (int v = 0; v < shot.height; ++v)
            for (int h = 0; h < shot.width; ++h) shot.pixels.push_back(0xFF000000u | desktoptest::screenpixel(left - 40 + h, v));
    });
    host->up();
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown) MenuSelect(e.where);
    });
    ASSERT_EQ(seen.size(), std::size(probes));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], probes[i].colour) << probes[i].h << "," << probes[i].v;
    EXPECT_TRUE(testsupport::matchesgolden("desktop/menu-icons", shot));
    CloseResFile(file);
}

TEST_F(Menus, LetGoOnItsTitleTheMenuStaysForAClick) {
    long choice = -1;
    host->click(title(file));
    host->move(row(file, 2));
    host->click(row(file, 2));
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown && choice == -1) choice = MenuSelect(e.where);
    });
    EXPECT_EQ(choice, (128L << 16) | 2);
    EXPECT_FALSE(velevents::waiting(mDownMask | mUpMask));  // the menu's clicks are its own
    // A click outside closes it and chooses nothing.
    choice = -1;
    host->click(title(file));
    host->click(pt(500, 300));
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown && choice == -1) choice = MenuSelect(e.where);
    });
    EXPECT_EQ(choice, 0);
}

TEST_F(Menus, CommandKeysWithTheirModifiers) {
    struct Case {
        char key;
        UInt16 modifiers;
        long choice;
    };
    const Case cases[] = {
        {'n', cmdKey, (128L << 16) | 1},
        {'N', cmdKey, (128L << 16) | 1},             // letters match in either case
        {'z', cmdKey, (129L << 16) | 1},
        {'z', cmdKey | shiftKey, (129L << 16) | 2},  // the item that asks for shift
        {'f', optionKey, (129L << 16) | 3},          // no command key wanted
        {'f', cmdKey | optionKey, 0},
        {'w', cmdKey, 0},                            // a disabled item
        {'t', cmdKey, (200L << 16) | 2},             // in a submenu
        {'n', 0, 0},
    };
    for (const Case& c : cases) {
        EventRecord e{};
        e.what = keyDown;
        e.message = UInt8(c.key);
        e.modifiers = c.modifiers;
        EXPECT_EQ(long(MenuEvent(&e)), c.choice) << c.key << " " << c.modifiers;
        HiliteMenu(0);
    }
    EXPECT_EQ(MenuKey('o'), (128L << 16) | 2);
    EXPECT_NE(velmenus::dump().find("\"File\"*"), std::string::npos);  // its title lights up
    DisableMenuItem(file, 0);
    EXPECT_EQ(MenuKey('o'), 0);
}

TEST_F(Menus, TheApplicationMenuQuits) {
    // The command goes to the handlers first; a quit request when none takes it.
    EXPECT_EQ(MenuKey('q'), 0);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &e, 0, 0));
    EXPECT_EQ(UInt32(e.message), velinput::kCoreEventClass);
    EXPECT_EQ(UInt32(UInt16(e.where.v)) << 16 | UInt16(e.where.h), velinput::kAEQuitApplication);
    static UInt32 seen = 0;
    auto take = [](EventHandlerCallRef, EventRef ev, void*) -> OSStatus {
        HICommand cmd;
        EXPECT_EQ(GetEventParameter(ev, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd), noErr);
        seen = cmd.commandID;
        return noErr;
    };
    EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallApplicationEventHandler(take, 1, &spec, nullptr, nullptr);
    EXPECT_EQ(MenuKey('q'), 0);
    EXPECT_EQ(seen, kHICommandQuit);
    EXPECT_FALSE(WaitNextEvent(highLevelEventMask, &e, 0, 0));
    // Preferences found by its command, then taken out as the player does.
    MenuRef app = 0;
    MenuItemIndex index = 0;
    ASSERT_EQ(GetIndMenuItemWithCommandID(0, kHICommandPreferences, 1, &app, &index), noErr);
    EXPECT_EQ(index, 1);
    DeleteMenuItem(app, index);
    while (CountMenuItems(app) && text(app, 1) == "-") DeleteMenuItem(app, 1);
    EXPECT_EQ(text(app, 1), "Quit Velmora Player");
    EXPECT_EQ(GetIndMenuItemWithCommandID(0, FOUR_CHAR_CODE("none"), 1, &app, &index), menuItemNotFoundErr);
}

TEST_F(Menus, TheWindowMenuActsOnWindows) {
    MenuRef windows = 0;
    ASSERT_EQ(CreateStandardWindowMenu(0, &windows), noErr);
    SetMenuID(windows, 140);
    InsertMenu(windows, 0);
    WindowRef a = desktoptest::window(kDocumentWindowClass, kWindowInWindowMenuAttribute | kWindowCollapseBoxAttribute,
                                      rect(50, 50, 200, 200), "Alpha");
    WindowRef b = desktoptest::window(kDocumentWindowClass, kWindowInWindowMenuAttribute, rect(100, 100, 300, 300), "Beta");
    std::string dump = velmenus::dump();
    EXPECT_NE(dump.find("  6 \"Beta\" checked\n  7 \"Alpha\"\n"), std::string::npos) << dump;
    DrawMenuBar();
    EXPECT_EQ(select(title(windows), {row(windows, 7)}), (140L << 16) | 7);
    EXPECT_EQ(FrontNonFloatingWindow(), a);
    HiliteMenu(0);
    EXPECT_EQ(MenuKey('m'), (140L << 16) | 1);  // Minimize
    EXPECT_TRUE(IsWindowCollapsed(a));
    (void)b;
}

TEST_F(Menus, PopUpMenusShowTheItemUnderTheMouse) {
    long choice = -1;
    host->down(pt(100, 100));
    host->move(pt(110, 104));
    host->up();
    runscript([&](const EventRecord& e) {
        if (e.what == mouseDown && choice == -1) choice = PopUpMenuSelect(sizes, 100, 100, 3);
    });
    EXPECT_EQ(choice, (200L << 16) | 3);
    // The bar is as before.
    EXPECT_EQ(velmenus::dump().find('*'), std::string::npos);
}

TEST_F(Menus, PropertiesAndStandardMenus) {
    SInt16 offset = 2;
    ASSERT_EQ(SetMenuItemProperty(file, 0, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Ofst"), 2, &offset), noErr);
    SInt16 back = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetMenuItemProperty(file, 0, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Ofst"), 2, &size, &back), noErr);
    EXPECT_EQ(back, 2);
    EXPECT_EQ(GetMenuItemProperty(file, 1, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Ofst"), 2, &size, &back),
              menuPropertyNotFoundErr);
    EXPECT_EQ(GetMenuItemProperty(file, 99, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Ofst"), 2, &size, &back),
              menuItemNotFoundErr);
    EXPECT_EQ(RemoveMenuItemProperty(file, 0, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Ofst")), noErr);

    MenuRef fontmenu = NewMenu(150, PString("Font"));
    ASSERT_EQ(CreateStandardFontMenu(fontmenu, 0, 0, 0, nullptr), noErr);
    ASSERT_GT(CountMenuItems(fontmenu), 0);
    for (MenuItemIndex i = 1; i < CountMenuItems(fontmenu); ++i) EXPECT_LE(text(fontmenu, i), text(fontmenu, MenuItemIndex(i + 1)));
    SInt16 family = -1;
    ASSERT_EQ(GetFontFamilyFromMenuSelection(fontmenu, 1, &family, nullptr), noErr);
    Str255 name;
    GetFontName(family, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), text(fontmenu, 1));

    MenuRef dock = NewMenu(4096, PString("Dock"));
    EXPECT_EQ(SetApplicationDockTileMenu(dock), noErr);
    EXPECT_EQ(GetApplicationDockTileMenu(), dock);
    EXPECT_EQ(velmenus::dump().find("Dock"), std::string::npos);  // never shown
    DisposeMenu(dock);
    EXPECT_EQ(GetApplicationDockTileMenu(), MenuRef());
}

} // namespace
