#include "platform/slottable.h"

#include "platform/icons.h"
#include "platform/refs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

struct Slot {
    std::uint32_t liveid = 0;
    int value = 0;
};

struct WindowKind;
struct MenuKind;
using WindowId = SlotId<WindowKind>;
using MenuId = SlotId<MenuKind>;

// The typed ids: no conversion from one kind to another, nor from integers.
static_assert(!std::is_convertible_v<WindowId, MenuId>);
static_assert(!std::is_constructible_v<MenuId, WindowId>);
static_assert(!std::is_convertible_v<std::uint32_t, WindowId>);
static_assert(!std::is_convertible_v<WindowId, std::uint32_t>);
static_assert(std::is_convertible_v<std::nullptr_t, WindowId>);
static_assert(sizeof(WindowId) == 4 && alignof(WindowId) == 2);

// The handle kinds: each passes where any handle is wanted, a Handle becomes
// one only explicitly, and no kind passes where another is wanted or is made
// from another, even explicitly. Four bytes at alignment 2,
// so the fixed-layout records holding them keep their offsets.
template <class Kind, class... Others> constexpr bool distinct() {
    return std::is_convertible_v<Kind, Handle> && !std::is_convertible_v<Handle, Kind> &&
           std::is_constructible_v<Kind, Handle> && sizeof(Kind) == 4 && alignof(Kind) == 2 &&
           (... && (std::is_same_v<Kind, Others> ||
                    (!std::is_convertible_v<Others, Kind> && !std::is_constructible_v<Kind, Others>)));
}
template <class... Kinds> constexpr bool alldistinct() { return (... && distinct<Kinds, Kinds...>()); }
static_assert(alldistinct<PicHandle, RgnHandle, PolyHandle, CTabHandle, PixMapHandle, GDHandle, PaletteHandle,
                          PixPatHandle, TEHandle, CIconHandle, IconFamilyHandle>());

TEST(SlotTable, NoIdComesBackWhileOthersOfTheRangeAreUnused) {
    slots::SlotTable<Slot> table(0x10000);
    Slot* first = table.claim();
    ASSERT_NE(first, nullptr);
    const std::uint32_t firstid = first->liveid;
    EXPECT_EQ(firstid, 0x10001u);  // 0x10000 falls in slot 0
    table.release(*first);
    // Made and dropped one at a time, a thousand times the table's size.
    std::set<std::uint32_t> seen{firstid};
    for (int i = 0; i < 100000; ++i) {
        Slot* s = table.claim();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(seen.insert(s->liveid).second) << s->liveid;
        table.release(*s);
    }
    EXPECT_EQ(table.find(firstid), nullptr);
}

TEST(SlotTable, IdZeroAndFreeSlotsNeverAnswer) {
    slots::SlotTable<Slot> table(1);
    for (std::uint32_t id : {0u, 1u, 2u, 16u, 0x10000u, 0xFFFFFFFFu}) EXPECT_EQ(table.find(id), nullptr) << id;
    Slot* s = table.claim();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->liveid, 1u);  // slot 1: slot 0 is never given out
    EXPECT_EQ(table.find(1), s);
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.find(17), nullptr);  // the same slot, another id
}

TEST(SlotTable, DoublingKeepsEveryLiveIdAndItsSlot) {
    slots::SlotTable<Slot> table(0x20001, 16);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 1000; ++i) {
        Slot* s = table.claim();
        ASSERT_NE(s, nullptr);
        s->value = i;
        ids.push_back(s->liveid);
    }
    EXPECT_EQ(table.live(), 1000u);
    EXPECT_GE(table.mask() + 1u, 2000u);  // at most half full
    for (int i = 0; i < 1000; ++i) {
        Slot* s = table.find(ids[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->value, i);
    }
}

// At the end of the range the cursor comes back to its start, skipping the
// ids still in use (0x10001) and those that fall in slot 0 (0x10000).
TEST(SlotTable, TheCursorWrapsToTheStartOfTheRangeAndSkipsLiveIds) {
    slots::SlotTable<Slot> table(0x10000, 16);
    Slot* kept = table.claim();
    const std::uint32_t keptid = kept->liveid;
    table.setnext(0xFFFFFFFEu);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 4; ++i) {
        Slot* s = table.claim();
        got.push_back(s->liveid);
        table.release(*s);
    }
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu, 0x10002u, 0x10003u}));
    EXPECT_EQ(table.find(keptid), kept);
}

TEST(SlotTable, AFullTableRefuses) {
    slots::SlotTable<Slot> table(1, 4, 4);
    EXPECT_NE(table.claim(), nullptr);
    EXPECT_NE(table.claim(), nullptr);
    EXPECT_NE(table.claim(), nullptr);
    EXPECT_EQ(table.claim(), nullptr);  // three of four slots: slot 0 is reserved
}

TEST(IdTable, ThingsComeOutOldestFirst) {
    slots::IdTable<WindowId, std::string> table(0x20001);
    WindowId a = table.add("a"), b = table.add("b"), c = table.add("c");
    EXPECT_EQ(a, WindowId(0x20001));
    ASSERT_TRUE(table.remove(b));
    EXPECT_FALSE(table.remove(b));
    EXPECT_EQ(table.find(b), nullptr);
    for (int i = 0; i < 40; ++i) table.remove(table.add("x"));  // the cursor passes the end of the slots
    WindowId d = table.add("d");
    std::string order;
    table.foreach([&](WindowId, std::string& s) { order += s; });
    EXPECT_EQ(order, "acd");
    table.removeif([&](WindowId id, std::string&) { return id == c; });
    EXPECT_EQ(table.find(c), nullptr);
    EXPECT_EQ(*table.find(d), "d");
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
