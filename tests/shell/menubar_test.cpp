// The menu sets and the menu bar over a project's menus: the bar as text,
// menu choices and the messages they send, the upkeep of the sets, the dock
// menu's commands and the bar as drawn.
#include "shell/menubar.h"

#include "commands/closing.h"
#include "platform/eventhandlers.h"
#include "platform/process.h"
#include "shell/handlers.h"
#include "storage/recfields.h"
#include "tests/card/cardworld.h"
#include "tests/support/golden.h"

#include "platform/screen.h"

#include <string>
#include <vector>

namespace {

// Tour's menus: 1 "File" (New, Open, Close, Quit), 2 "Apple" (Credits), 3
// "Font", 4 "Window", 5 "Sub" (Deep), 6 "Help me" (Manual, -, Index), 7 "Edit"
// (no items). Every item's and menu's script logs "itemSelect" with its name.
class MenuBar : public cardtest::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velprocess::setfront(true);
        mainglobals.menubar = 1;
        mainglobals.lockmenus = 0;
        initmenusets();
        auto item = [](UInt32 id, const std::string& name) {
            return projectbuilder::item{id, name, cardtest::logger("itemSelect", name)};
        };
        tour.menus = {
            {100, "File", cardtest::logger("itemSelect", "menu File"),
             {item(1, "New"), item(2, "Open"), item(3, "Close"), item(4, "Quit")}},
            {101, "Apple", "", {item(1, "Credits")}},
            {102, "Font", cardtest::logger("itemSelect", "menu Font"), {}},
            {103, "Window", "", {}},
            {104, "Sub", "", {item(1, "Deep")}},
            {105, "Help me", "", {item(1, "Manual"), item(2, "-"), item(3, "Index")}},
            {106, "Edit", "", {}},
        };
    }

    // Writes the projects and opens Tour.
    SInt16 start() {
        const SInt16 err = opentour();
        takelog();
        return err;
    }

    void TearDown() override {
        for (UInt16 s = 0; s < kMenuSetCount; ++s) {
            mainglobals.menuset = s;
            closemenus(true);
        }
        mainglobals.menuset = 0;
        removedockmenu();
        buildmenubar();
        CardWorld::TearDown();
    }

    // Inserts Tour's menu n into the bar as a script would.
    SInt16 insert(const std::string& what) { return run("insert " + what); }

    static std::string dump() { return velmenus::dump(); }

    // The bar line and the lines of one menu of the dump.
    static std::string menuof(const std::string& title) {
        const std::string all = dump();
        std::size_t at = all.find("\n" + title);
        if (at == std::string::npos) return "<none>";
        std::size_t end = at + 1;
        do end = all.find('\n', end) + 1;
        while (end < all.size() && all[end] == ' ');
        return all.substr(at + 1, end - at - 1);
    }
};

TEST_F(MenuBar, AnEmptySetShowsTheSynthesizedAboutMenu) {
    ASSERT_EQ(start(), 0);
    buildmenubar();
    EXPECT_EQ(menuof("logo"), "logo id 10000\n  1 \"About Velmora Player\"\n  2 -\n");
    EXPECT_EQ(dump().substr(0, dump().find('\n')), "bar: \"logo\" \"Velmora Player\"");
}

TEST_F(MenuBar, TheProjectsAppleMenuTakesItsPlaceAndItsItemsArriveShifted) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    ASSERT_EQ(insert("menu \"Apple\""), 0);
    EXPECT_EQ(dump().substr(0, dump().find('\n')), "bar: \"logo\" \"Velmora Player\" \"File\"");
    EXPECT_EQ(menuof("logo"), "logo id 2\n  1 \"About Velmora Player\"\n  2 -\n  3 \"Credits\"\n");
    // Item k of the project's list arrives as k + 2.
    EXPECT_EQ(docommand((2 << 16) | 3), 0);
    EXPECT_EQ(takelog(), "itemSelect Credits;");
    EXPECT_EQ(docommand((1 << 16) | 2), 0);
    EXPECT_EQ(takelog(), "itemSelect Open;");
    // Switching sets rebuilds from the other set without touching the first.
    mainglobals.menuset = 3;
    buildmenubar();
    EXPECT_EQ(menuof("logo"), "logo id 10000\n  1 \"About Velmora Player\"\n  2 -\n");
    mainglobals.menuset = 0;
    buildmenubar();
    EXPECT_EQ(currentnumlines(), 2);
    EXPECT_EQ(menuof("\"File\""), "\"File\" id 1\n  1 \"New\"\n  2 \"Open\"\n  3 \"Close\"\n  4 \"Quit\"\n");
}

TEST_F(MenuBar, ASubmenuOnItemNineOfAFourItemMenuHangsFromItemFour) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    starfile* project = mainglobals.curwind.proj;
    ASSERT_EQ(lowinsert(project, 5, project, 1, 9, menuSubmenu, true), 0);
    EXPECT_EQ(menuof("\"File\""), "\"File\" id 1\n  1 \"New\"\n  2 \"Open\"\n  3 \"Close\"\n  4 \"Sub\" submenu 2\n");
    EXPECT_EQ(menuof("\"Sub\""), "\"Sub\" id 2 submenu\n  1 \"Deep\"\n");
    // A menu attached to one of its own items.
    EXPECT_EQ(lowinsert(project, 1, project, 1, 2, menuSubmenu, true), 113);
}

TEST_F(MenuBar, TheHelpMergeAndItsChoices) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"Help me\" as help"), 0);
    EXPECT_EQ(menuof("\"Help\""), "\"Help\" id -16490\n  1 \"Velmora Player Help\" cmd-? disabled\n  2 -\n"
                                   "  3 \"Manual\"\n  4 -\n  5 \"Index\"\n");
    EXPECT_EQ(mainglobals.helpitems, 1);
    EXPECT_EQ(docommand(SInt32((UInt32(UInt16(-16490)) << 16) | 3)), 0);
    EXPECT_EQ(takelog(), "itemSelect Manual;");
    EXPECT_EQ(docommand(SInt32((UInt32(UInt16(-16490)) << 16) | 5)), 0);
    EXPECT_EQ(takelog(), "itemSelect Index;");
    // A submenu of a merged menu is refused with a result text.
    starfile* project = mainglobals.curwind.proj;
    ASSERT_EQ(lowinsert(project, 5, project, 6, 1, menuSubmenu, true), 0);
    ASSERT_TRUE(mainglobals.result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(mainglobals.result)),
                          std::size_t(GetHandleSize(mainglobals.result))),
              "Items of the Help menu can't have submenus.");
    // The merged items go with their menu.
    ASSERT_EQ(run("remove menu \"Help me\""), 0);
    EXPECT_EQ(menuof("\"Help\""), "\"Help\" id -16490\n  1 \"Velmora Player Help\" cmd-? disabled\n");
}

TEST_F(MenuBar, TheFontAndWindowsMenusSurviveRebuilds) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"Font\""), 0);
    ASSERT_EQ(insert("menu \"Window\""), 0);
    MenuRef font = GetMenuHandle(1), windows = GetMenuHandle(2);
    ASSERT_TRUE(font);
    ASSERT_TRUE(windows);
    EXPECT_GT(CountMenuItems(font), 0);
    EXPECT_EQ(menuof("\"Window\"").substr(0, 41), "\"Window\" id 2\n  1 \"Minimize\" cmd-M\n  2 \"Z");
    ASSERT_EQ(insert("menu \"Window\" before menu \"Font\""), 0);
    EXPECT_EQ(GetMenuHandle(1), windows);
    EXPECT_EQ(GetMenuHandle(2), font);
    EXPECT_TRUE(IsValidMenu(font));
    ASSERT_EQ(run("remove all menus"), 0);
    ASSERT_EQ(insert("menu \"Font\""), 0);
    EXPECT_EQ(GetMenuHandle(1), font);
    // Choosing a font sets textFont and tells the menu, not an item.
    Str255 name;
    GetMenuItemText(font, 1, name);
    SInt16 family = 0;
    GetFNum(name, &family);
    mainglobals.textfont = -1;
    EXPECT_EQ(docommand((1 << 16) | 1), 0);
    EXPECT_EQ(mainglobals.textfont, family);
    EXPECT_EQ(takelog(), "itemSelect menu Font;");
}

// Setting wysiwygFontMenu shows the font menu's items in their faces at once,
// and clearing it puts them back in the system font.
TEST_F(MenuBar, WysiwygFontMenuTakesEffectWhenSet) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"Font\""), 0);
    MenuRef font = GetMenuHandle(1);
    ASSERT_TRUE(font);
    Str255 name;
    GetMenuItemText(font, 1, name);
    SInt16 family = 0, shown = -1;
    GetFNum(name, &family);
    for (const auto& [setting, expected] : {std::pair{"true", family}, std::pair{"false", SInt16(0)}}) {
        ASSERT_EQ(run(std::string("set the wysiwygFontMenu to ") + setting), 0);
        ASSERT_EQ(GetMenuItemFontID(font, 1, &shown), noErr);
        EXPECT_EQ(shown, expected) << setting;
        EXPECT_EQ(mainglobals.wysiwygshown, expected ? 1 : 0) << setting;
    }
}

TEST_F(MenuBar, DocommandAboutLockedMessagesAndMissingMenus) {
    addhandler("One", "on display what\r  global log\r  put \"display \" & what & \";\" after log\rend display\r");
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    mainglobals.lockmessages = 1;
    EXPECT_EQ(docommand((10000 << 16) | 1), 0);
    mainglobals.lockmessages = 0;
    EXPECT_EQ(takelog(), "display about;");
    EXPECT_EQ(docommand((10000 << 16) | 2), 0);
    struct Case {
        SInt32 choice;
        SInt16 result;
    };
    for (Case c : {Case{(7 << 16) | 1, 63}, Case{(1 << 16) | 0, 63}, Case{(0 << 16) | 1, 63},
                   Case{(1 << 16) | 9, 0}}) {
        HiliteMenu(1);
        EXPECT_EQ(docommand(c.choice), c.result) << std::hex << c.choice;
        EXPECT_EQ(dump().find('*'), std::string::npos) << "a title stayed highlighted";
    }
    EXPECT_EQ(takelog(), "");
}

TEST_F(MenuBar, MenuKeysReachTheCard) {
    addhandler("One", "on menuKey k\r  global log\r  put \"menuKey \" & k & \";\" after log\rend menuKey\r"
                      "on returnKey\r  global log\r  put \"returnKey;\" after log\rend returnKey\r");
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(sendmenukey('w'), 0);
    EXPECT_EQ(sendmenukey('"'), 0);
    EXPECT_EQ(sendmenukey(13), 0);
    EXPECT_EQ(takelog(), "menuKey w;menuKey \";returnKey;");
}

TEST_F(MenuBar, TypedCommandKeysGoThroughTheMenus) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    const menuline file = loadentry<menuline>(currentline(), 0);
    itemrec open = loadentry<itemrec>(file.items, 1);
    open.cmdkey = 'O';
    storeentry(file.items, 1, open);
    buildmenubar();
    ASSERT_EQ(run("type \"o\" with commandKey"), 0);
    EXPECT_EQ(takelog(), "itemSelect Open;");
    ASSERT_EQ(run("type \"x\" with commandKey"), 0);
    EXPECT_EQ(takelog(), "");
}

TEST_F(MenuBar, QuittingEmptiesEverySet) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    ASSERT_EQ(run("protect inserted menus"), 0);
    mainglobals.menuset = 5;
    ASSERT_EQ(insert("menu \"Edit\""), 0);
    int status = -1;
    try {
        (void)shutdown(0);  // a shutdown that ends the player returns nothing: the throw carries its status
    } catch (const cardtest::ended& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    for (UInt16 s = 0; s < kMenuSetCount; ++s) {
        mainglobals.menuset = s;
        EXPECT_EQ(currentnumlines(), 0) << "set " << s;
    }
    mainglobals.menuset = 0;
}

TEST_F(MenuBar, ReorderLinesPutsAttachedEntriesBehindTheBarMenus) {
    ASSERT_EQ(start(), 0);
    starfile* p = mainglobals.curwind.proj;
    // [A submenu of B, B, C submenu of D, D] with Tour's menus 5, 1, 7, 3.
    ASSERT_EQ(lowinsert(p, 5, p, 1, 1, menuSubmenu, false), 0);
    ASSERT_EQ(lowinsert(p, 1, nullptr, 0, 1, menuInBar, false), 0);
    ASSERT_EQ(lowinsert(p, 7, p, 3, 1, menuSubmenu, false), 0);
    ASSERT_EQ(lowinsert(p, 3, nullptr, 0, 3, menuInBar, false), 0);
    auto numbers = [] {
        std::string s;
        for (SInt16 i = 0; i < currentnumlines(); ++i)
            s += std::to_string(loadentry<menuline>(currentline(), i).number) + " ";
        return s;
    };
    ASSERT_EQ(numbers(), "5 1 7 3 ");
    reorderlines();
    EXPECT_EQ(numbers(), "1 3 5 7 ");
    // With its parent gone, a submenu goes at the next reordering.
    deleteline(0);
    reorderlines();
    EXPECT_EQ(numbers(), "3 7 ");
}

TEST_F(MenuBar, AdjustHiersFollowsTheParentsItems) {
    ASSERT_EQ(start(), 0);
    starfile* p = mainglobals.curwind.proj;
    ASSERT_EQ(insert("menu \"File\""), 0);
    ASSERT_EQ(lowinsert(p, 5, p, 1, 3, menuSubmenu, false), 0);
    ASSERT_EQ(lowinsert(p, 7, p, 1, 4, menuSubmenu, false), 0);
    auto extras = [] {
        std::string s;
        for (SInt16 i = 1; i < currentnumlines(); ++i) {
            const menuline e = loadentry<menuline>(currentline(), i);
            s += std::to_string(e.number) + "@" + std::to_string(e.extra) + " ";
        }
        return s;
    };
    adjusthiers(p, 1, 2, true);  // an item put before item 3
    EXPECT_EQ(extras(), "5@4 7@5 ");
    adjusthiers(p, 1, 3, true);  // after item 3: item 4 moves on
    EXPECT_EQ(extras(), "5@5 7@6 ");
    adjusthiers(p, 1, 5, false);  // item 5 goes, its submenu too
    EXPECT_EQ(extras(), "7@5 ");
    // Through the remove command: item 3 goes, item 5's submenu moves to 4.
    ASSERT_EQ(run("remove item 3 of menu \"File\""), 0);
    EXPECT_EQ(extras(), "7@4 ");
}

TEST_F(MenuBar, DockMenuCommandsSendItemSelect) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(run("set the dockMenu to menu \"File\""), 0);
    MenuRef dock = GetApplicationDockTileMenu();
    ASSERT_TRUE(dock);
    EXPECT_EQ(GetMenuID(dock), 4096);
    for (MenuItemIndex i = 1; i <= 4; ++i) {
        MenuCommand id = 0;
        GetMenuItemCommandID(dock, i, &id);
        EXPECT_EQ(id, dockcommandid(i));
    }
    EXPECT_EQ(dockcommandid(3), FOUR_CHAR_CODE("DM03"));
    EXPECT_EQ(dockcommandid(12), FOUR_CHAR_CODE("DM12"));
    EXPECT_EQ(dockcommandid(123), FOUR_CHAR_CODE("DM12"));
    // A command event of the dock menu, as the desktop would send it.
    auto deliver = [](UInt32 command) {
        HICommand cmd{0, command, {MenuRef(), 0}};
        EventRef e = 0;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &e);
        SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
        OSStatus taken = PappRTDockMenuHandlerProc(EventHandlerCallRef(1), e, nullptr);
        ReleaseEvent(e);
        return taken;
    };
    EXPECT_EQ(deliver(FOUR_CHAR_CODE("DM02")), noErr);
    EXPECT_EQ(takelog(), "itemSelect Open;");
    // An inserted item rebuilds the dock menu with renumbered commands.
    ASSERT_EQ(run("insert item before item 1 of menu \"File\""), 0);
    dock = GetApplicationDockTileMenu();
    EXPECT_EQ(CountMenuItems(dock), 5);
    EXPECT_EQ(deliver(FOUR_CHAR_CODE("DM05")), noErr);
    EXPECT_EQ(takelog(), "itemSelect Quit;");
    ASSERT_EQ(run("set the dockMenu to none"), 0);
    EXPECT_FALSE(GetApplicationDockTileMenu());
    EXPECT_NE(deliver(FOUR_CHAR_CODE("DM01")), noErr);
}

// A modal dialog greys every menu of the bar, the last one too, and gives
// back after it what was enabled before, and every item of the project's
// Apple menu wherever it stands in the set.
TEST_F(MenuBar, AModalStateDisablesEveryMenuAndGivesThemBack) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    ASSERT_EQ(insert("menu \"Apple\""), 0);
    ASSERT_EQ(insert("menu \"Sub\""), 0);
    ASSERT_EQ(run("disable menu \"File\""), 0);
    ASSERT_EQ(run("disable item \"Credits\" of menu \"Apple\""), 0);
    const auto greyed = [](const std::string& lines) { return lines.find(" disabled\n") != std::string::npos; };
    for (const char* last : {"\"Sub\"", "logo"}) {
        SCOPED_TRACE(last);
        if (std::string(last) == "logo") {
            ASSERT_EQ(insert("menu \"Apple\""), 0);  // moves it to the end
        }
        const UInt32 mask = DisableMenuBar();
        EXPECT_TRUE(greyed(menuof("\"File\"")));
        EXPECT_TRUE(greyed(menuof("\"Sub\""))) << dump();
        EXPECT_NE(menuof("logo").find("\"About Velmora Player\" disabled"), std::string::npos) << dump();
        ReEnableMenuBar(mask);
        EXPECT_TRUE(greyed(menuof("\"File\"")));  // as it was before
        EXPECT_FALSE(greyed(menuof("\"Sub\""))) << dump();
        EXPECT_FALSE(greyed(menuof("logo"))) << dump();  // Credits too
    }
}

TEST_F(MenuBar, TheBarAsDrawn) {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(insert("menu \"File\""), 0);
    ASSERT_EQ(insert("menu \"Edit\""), 0);
    ASSERT_EQ(insert("menu \"Help me\" as help"), 0);
    ASSERT_EQ(run("disable menu \"Edit\""), 0);
    velscreen::update();
    images::PixelBuffer bar;
    bar.width = 400;
    bar.height = GetMBarHeight();
    ASSERT_GT(bar.height, 0);
    for (int v = 0; v < bar.height; ++v)
        for (int h = 0; h < bar.width; ++h)
            bar.pixels.push_back(0xFF000000u | velscreen::pixels()[std::size_t(v) * std::size_t(velscreen::width()) + std::size_t(h)]);
    EXPECT_TRUE(testsupport::matchesgolden("shell/menubar", bar));
}

} // namespace
