// Shared state of the Menu Manager: menus and items, the bar, and the layers
// that show the bar and open menus. Only platform/menus includes this.
#pragma once

#include "platform/images.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mm {

using Properties = std::map<std::pair<OSType, OSType>, std::vector<UInt8>>;

struct Item {
    std::string text;  // Mac Roman
    UInt8 cmd = 0;
    UInt8 mark = 0;
    Style style = 0;
    UInt8 modifiers = 0;
    SInt16 icon = 0;
    SInt16 font = 0;  // 0: the menu font
    bool enabled = true;
    bool separator = false;
    MenuCommand command = 0;
    // The submenu by id. The classic form: command character 0x1B with the
    // submenu's id in the mark (the mark then is no mark).
    MenuID submenu = 0;
    bool hierarchical = false;
    Properties properties;
};

enum class Kind { plain, application, help, window, font };

struct Menu {
    MenuRef ref = 0;
    MenuID id = 0;
    std::string title;  // Mac Roman
    bool enabled = true;
    Kind kind = Kind::plain;
    std::vector<Item> items;
    Properties properties;  // of item 0
};

// Whether an item's command character is a key (the characters below the
// space mark submenus and icons).
inline bool keycommand(UInt8 cmd) { return cmd >= 0x20; }

Menu* find(MenuRef ref);
// A menu of the bar, the submenu list or the Help menu by id.
Menu* byid(MenuID id);
// The bar as shown, left to right: the logo menu, the application menu, the
// program's menus, the Help menu.
std::vector<MenuRef> shownbar();
MenuRef applicationmenu();
MenuRef hilitedtitle();
void sethilitedtitle(MenuRef menu);
// Brings the window menu's list of windows up to date.
void refreshwindowmenu(Menu& m);
// Acts on a choice of the application or window menu; true when it was one
// of theirs and the program does not see it.
bool perform(Menu& m, MenuItemIndex item);

// --- drawing (drawing.cpp) -----------------------------------------------------------
constexpr int barheight = 20;
// Where the titles of the bar are (global), as last laid out.
struct Title {
    MenuRef menu;
    Rect box;
};
const std::vector<Title>& titles();
// Lays out and draws the bar into its layer, and shows or hides the layer.
void drawbar();

// An open menu on the screen.
struct Row {
    MenuItemIndex item;
    Rect box;  // global
};
class Open final : public velscreen::Layer {
public:
    // The menu with its top-left corner at (left, top), kept on the screen;
    // one taller than the screen scrolls.
    Open(Menu& menu, int left, int top);
    ~Open() override;
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    void paint(const Rect& area, velscreen::Canvas& out) const override;
    Rect extent() const override { return shadowed_; }
    // The item under a global point (0: none, or not choosable).
    MenuItemIndex itemat(Point where) const;
    const Rect& bounds() const { return bounds_; }
    const Row* row(MenuItemIndex item) const;
    void sethot(MenuItemIndex item);
    MenuItemIndex hot() const { return hot_; }
    Menu& menu() const { return menu_; }
    // -1 when a point is on the top scroll arrow or above it (within the
    // menu's column), 1 on the bottom one or below, 0 elsewhere or when the
    // menu cannot scroll that way.
    int arrowat(Point where) const;
    // Scrolls by one item (-1 up, 1 down); false when it cannot.
    bool scroll(int direction);

private:
    void layout();
    void draw();
    Menu& menu_;
    Rect bounds_;
    Rect shadowed_;
    std::vector<Row> rows_;
    std::vector<images::PixelBuffer> icons_;  // by item
    std::vector<int> heights_;                // by item
    std::size_t first_ = 0;                   // the first item shown
    bool up_ = false, down_ = false;          // scroll arrows shown
    GWorldPtr world_;
    MenuItemIndex hot_ = 0;
};
// The icon of an item (empty when it has none) and the height of its row.
images::PixelBuffer itemicon(const Item& item);
int rowheight(const Item& item, const images::PixelBuffer& icon);

} // namespace mm
