// Menus from 'MENU' resources.
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds a live menu from a resource: GetMenu loads and parses the bytes into a template, makes
// the menu, then appends the items in order and sets their attributes. Item numbers follow from
// that order. A missing resource, a failed parse or a failed NewMenu gives null. Titles and item
// texts pass through topascal, which cuts them at 255 bytes.
void topascal(const std::string& s, Str255 out) {
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

} // namespace

MenuRef GetMenu(SInt16 resourceID) {
    Handle h = GetResource(FOUR_CHAR_CODE("MENU"), resourceID);
    if (!h) return nullptr;
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    veldialogs::MenuTemplate t;
    if (!p || !veldialogs::parsemenu(std::span<const UInt8>(p, std::size_t(size)), t)) return nullptr;
    Str255 title;
    topascal(t.title, title);
    MenuRef menu = NewMenu(t.id, title);
    if (!menu) return nullptr;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        Str255 text;
        topascal(t.items[i].text, text);
        AppendMenuItemText(menu, text);
        const MenuItemIndex item = MenuItemIndex(i + 1);
        if (t.items[i].key >= 0x20) SetItemCmd(menu, item, t.items[i].key);  // below: submenu and other codes
        if (t.items[i].mark) SetItemMark(menu, item, t.items[i].mark);
        if (t.items[i].style) SetItemStyle(menu, item, t.items[i].style);
        if (t.items[i].icon) SetItemIcon(menu, item, t.items[i].icon);
        // Bit n of the flags enables item n: item 3 tests 0x8. Items from 32 on have no bit and
        // are not disabled here.
        if (item < 32 && !(t.enableFlags & (1u << item))) DisableMenuItem(menu, item);
    }
    if (!(t.enableFlags & 1)) DisableMenuItem(menu, 0);
    return menu;
}
