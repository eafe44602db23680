// Reading 'DLOG', 'ALRT', 'DITL' and 'MENU' resources from literal bytes:
// the fields in order, and every cut or overlong count refused.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

Bytes cut(const Bytes& b, std::size_t keep) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(keep)); }

// Bounds 10,20,110,320; definition 5; visible; go-away; reference 0x01020304;
// items 130; title "Ask" (even length with its count: no pad); position 0x300A.
const Bytes dlog{0, 10, 0, 20, 0, 110, 1, 64, 0, 5, 1, 0, 1, 0, 1, 2, 3, 4, 0, 130, 3, 'A', 's', 'k', 0x30, 0x0A};

} // namespace

TEST(DialogResources, DlogFieldsPositionAndDamage) {
    veldialogs::DialogTemplate t;
    ASSERT_TRUE(veldialogs::parsedlog(dlog, t));
    EXPECT_EQ(t.bounds.top, 10);
    EXPECT_EQ(t.bounds.left, 20);
    EXPECT_EQ(t.bounds.bottom, 110);
    EXPECT_EQ(t.bounds.right, 320);
    EXPECT_EQ(t.procID, 5);
    EXPECT_TRUE(t.visible);
    EXPECT_TRUE(t.goAway);
    EXPECT_EQ(t.refCon, 0x01020304);
    EXPECT_EQ(t.itemsID, 130);
    EXPECT_EQ(t.title, "Ask");
    EXPECT_EQ(t.position, 0x300A);

    // An old resource that ends with its title has no position.
    ASSERT_TRUE(veldialogs::parsedlog(cut(dlog, 24), t));
    EXPECT_EQ(t.position, 0);
    // A title of odd length is followed by a pad byte before the position.
    Bytes padded = cut(dlog, 20);
    padded.insert(padded.end(), {2, 'O', 'K', 0, 0xB0, 0x0A});
    ASSERT_TRUE(veldialogs::parsedlog(padded, t));
    EXPECT_EQ(t.title, "OK");
    EXPECT_EQ(t.position, 0xB00A);

    // Cut inside the fixed fields or the title, or a title longer than the bytes.
    for (std::size_t keep : {0, 7, 19, 20, 21, 23}) EXPECT_FALSE(veldialogs::parsedlog(cut(dlog, keep), t)) << keep;
    Bytes longtitle = dlog;
    longtitle[20] = 200;
    EXPECT_FALSE(veldialogs::parsedlog(longtitle, t));
}

TEST(DialogResources, AlrtFieldsAndDamage) {
    const Bytes alrt{0, 0, 0, 0, 0, 120, 1, 124, 0, 110, 0x55, 0x55, 0x30, 0x0A};
    veldialogs::AlertTemplate t;
    ASSERT_TRUE(veldialogs::parsealrt(alrt, t));
    EXPECT_EQ(t.bounds.bottom, 120);
    EXPECT_EQ(t.bounds.right, 380);
    EXPECT_EQ(t.itemsID, 110);
    EXPECT_EQ(t.stages, 0x5555);
    EXPECT_EQ(t.position, 0x300A);
    ASSERT_TRUE(veldialogs::parsealrt(cut(alrt, 12), t));
    EXPECT_EQ(t.position, 0);
    for (std::size_t keep : {0, 9, 11}) EXPECT_FALSE(veldialogs::parsealrt(cut(alrt, keep), t)) << keep;
}

TEST(DialogResources, DitlItemsOfEveryKind) {
    // Four items: a button "OK" (even text), disabled static text "Hi!" (odd:
    // a pad byte), a control by resource id 300, a user item with no data.
    const Bytes ditl{
        0, 3,
        0, 0, 0, 0, 0, 80, 1, 30, 0, 100, 1, 100, kButtonDialogItem, 2, 'O', 'K',
        0, 0, 0, 0, 0, 10, 0, 10, 0, 30, 1, 44, kStaticTextDialogItem | kItemDisableBit, 3, 'H', 'i', '!', 0,
        0, 0, 0, 0, 0, 40, 0, 10, 0, 60, 0, 200, kResourceControlDialogItem, 2, 1, 44,
        0, 0, 0, 0, 0, 40, 0, 210, 0, 60, 1, 44, kUserDialogItem, 0,
    };
    std::vector<veldialogs::ItemTemplate> items;
    ASSERT_TRUE(veldialogs::parseditl(ditl, items));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].type, kButtonDialogItem);
    EXPECT_EQ(items[0].text, "OK");
    EXPECT_EQ(items[0].bounds.top, 80);
    EXPECT_EQ(items[0].bounds.left, 286);
    EXPECT_EQ(items[1].type, kStaticTextDialogItem | kItemDisableBit);
    EXPECT_EQ(items[1].text, "Hi!");
    EXPECT_EQ(items[2].type, kResourceControlDialogItem);
    EXPECT_EQ(items[2].resourceID, 300);
    EXPECT_EQ(items[3].type, kUserDialogItem);
    EXPECT_EQ(items[3].text, "");

    // The last item's pad byte may be missing.
    Bytes oddlast{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 20, kStaticTextDialogItem, 1, 'x'};
    ASSERT_TRUE(veldialogs::parseditl(oddlast, items));
    EXPECT_EQ(items.at(0).text, "x");

    // Damage: every cut inside an item, a count beyond the items, a text
    // longer than the bytes, an id item with too short data, count 0xFFFF.
    for (std::size_t keep = 0; keep < ditl.size(); ++keep) {
        EXPECT_FALSE(veldialogs::parseditl(cut(ditl, keep), items)) << keep;
    }
    Bytes morecount = ditl;
    morecount[1] = 4;
    EXPECT_FALSE(veldialogs::parseditl(morecount, items));
    Bytes longtext = ditl;
    longtext[15] = 250;
    EXPECT_FALSE(veldialogs::parseditl(longtext, items));
    Bytes shortid = oddlast;
    shortid[14] = kIconDialogItem;
    EXPECT_FALSE(veldialogs::parseditl(shortid, items));
    EXPECT_FALSE(veldialogs::parseditl(Bytes{0xFF, 0xFF}, items));
}

TEST(DialogResources, MenuItemsAndDamage) {
    // Menu 128, definition 0, all enabled, title "File", items "Open" (key O)
    // and "Quit" (key Q), then the closing zero.
    const Bytes menu{0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 'F', 'i', 'l', 'e',
                     4, 'O', 'p', 'e', 'n', 0, 'O', 0, 0,
                     4, 'Q', 'u', 'i', 't', 0, 'Q', 0, 1,
                     0};
    veldialogs::MenuTemplate m;
    ASSERT_TRUE(veldialogs::parsemenu(menu, m));
    EXPECT_EQ(m.id, 128);
    EXPECT_EQ(m.enableFlags, 0xFFFFFFFFu);
    EXPECT_EQ(m.title, "File");
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_EQ(m.items[0].text, "Open");
    EXPECT_EQ(m.items[0].key, 'O');
    EXPECT_EQ(m.items[1].text, "Quit");
    EXPECT_EQ(m.items[1].style, 1);
    // Without the closing zero, or cut anywhere, the menu is missing.
    for (std::size_t keep = 0; keep < menu.size(); ++keep)
        EXPECT_FALSE(veldialogs::parsemenu(cut(menu, keep), m)) << keep;
}
