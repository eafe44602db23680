// Id lists: rows sorted with their ids (empty texts last), selection by id,
// the texts of the selected row, and what a click answers.
#include "tests/desktop/desktoptest.h"

#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/idlist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;
using desktoptest::rect;

constexpr int contentleft = 100, contenttop = 100;

struct pstr {
    Str255 s{};
    explicit pstr(const std::string& text) {
        s[0] = UInt8(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
    const UInt8* data() const { return s; }
};

class IdList : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        win = desktoptest::window(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                                  rect(contentleft, contenttop, contentleft + 300, contenttop + 300), "ids");
        SetPort(GetWindowPort(win));
        const Rect r{10, 10, 110, 160};
        list = initlist(&r, 15);
        ASSERT_TRUE(list);
        for (auto [text, id] : std::vector<std::pair<std::string, SInt32>>{
                 {"pear", 30}, {"", 40}, {"apple", 10}, {"fig", 20}})
            addlist(list, pstr(text).data(), id);
    }
    void TearDown() override {
        dumplist(list);
        Desktop::TearDown();
    }
    std::string rows() const {
        std::string out;
        ListBounds data{};
        GetListDataBounds(list, &data);
        for (SInt32 r = 0; r < data.bottom; ++r) {
            const auto bytes = LGetCellData(Cell{r, 0}, list);
            out += std::string(bytes.begin(), bytes.end()) + ";";
        }
        return out;
    }
    // Clicks the middle of a row and answers hitlist's code and id.
    std::pair<SInt16, SInt32> click(int row, UInt32 wait = 60) {
        Point cellsize;
        GetListCellSize(list, &cellsize);
        Rect view;
        GetListViewBounds(list, &view);
        host->wait(SInt32(wait));
        host->click(pt(contentleft + view.left + 20, contenttop + view.top + row * cellsize.v + cellsize.v / 2));
        std::pair<SInt16, SInt32> answer{0, 0};
        runscript([&](const EventRecord& e) {
            if (e.what != mouseDown) return;
            SetPort(GetWindowPort(win));
            Point local = e.where;
            GlobalToLocal(&local);
            answer.first = hitlist(list, local, e.modifiers, &answer.second);
        });
        return answer;
    }
    WindowRef win = 0;
    ListHandle list = 0;
};

TEST_F(IdList, ViewIsWholeRowsLessOnePixel) {
    Rect view;
    GetListViewBounds(list, &view);
    Point cellsize;
    GetListCellSize(list, &cellsize);
    EXPECT_EQ(view.right, 145);
    EXPECT_EQ((view.bottom + 1 - view.top) % cellsize.v, 0);
    EXPECT_LE(view.bottom, 110);
}

TEST_F(IdList, OrderKeepsIdsWithTheirRowsAndEmptyLast) {
    orderlist(list);
    EXPECT_EQ(rows(), "apple;fig;pear;;");
    const struct {
        SInt32 id;
        SInt16 found, selected;
        SInt32 row;
    } cases[] = {
        {10, 1, 1, 0}, {20, 1, 1, 1}, {30, 1, 1, 2},
        {40, 1, 0, 3},   // an empty row is found but cannot be selected
        {99, 0, 0, -1},  // no such id: the old selection is gone too
    };
    for (const auto& c : cases) {
        ASSERT_EQ(selectmem(list, 30), 1);
        EXPECT_EQ(selectmem(list, c.id), c.found) << c.id;
        SInt32 id = -1, row = -1;
        EXPECT_EQ(getselid(list, &id), c.selected) << c.id;
        EXPECT_EQ(getselidx(list, &row), c.selected) << c.id;
        if (c.selected) {
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(row, c.row);
        }
    }
}

// Short of memory anywhere in an append, the new row and its id come or go
// together: every row keeps the id it was given.
TEST_F(IdList, ARowComesOnlyWithItsId) {
    bool added = false;
    for (std::uint64_t extra = 0; !added && extra < 20000; extra += 4) {
        SetMemoryLimitForTesting(MemoryInUse() + extra);
        addlist(list, pstr("kiwi").data(), 50);
        SetMemoryLimitForTesting(0);
        ListBounds data{};
        GetListDataBounds(list, &data);
        added = data.bottom == 5;
        EXPECT_EQ(selectmem(list, 50), added ? 1 : 0) << "with " << extra << " bytes to spare";
    }
    EXPECT_TRUE(added);
}

TEST_F(IdList, TextsOfTheSelectedRowAndById) {
    Str255 text;
    Cell cell{5, 5};
    EXPECT_EQ(getseltext(list, text, &cell), 0);
    EXPECT_EQ(cell, (Cell{0, 0}));
    EXPECT_EQ(setseltext(list, pstr("none").data()), 0);
    ASSERT_EQ(selectmem(list, 10), 1);
    EXPECT_EQ(getseltext(list, text, &cell), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "apple");
    EXPECT_EQ(cell, (Cell{2, 0}));
    EXPECT_EQ(setseltext(list, pstr("apricot").data()), 1);
    setlistidtext(list, pstr("plum").data(), 30);
    setlistidtext(list, pstr("nobody").data(), 77);
    EXPECT_EQ(rows(), "plum;;apricot;fig;");
    purgelist(list);
    EXPECT_EQ(rows(), "");
    EXPECT_EQ(selectmem(list, 10), 0);
}

TEST_F(IdList, ClickAnswers) {
    drawlist(list);
    const struct {
        int row;
        UInt32 wait;
        SInt16 code;
        SInt32 id;
    } cases[] = {
        {1, 60, 3, 0},   // the empty row: nothing selected
        {0, 60, 2, 30},  // a new selection
        {0, 60, 1, 30},  // the same row again, slowly
        {0, 1, 4, 30},   // quickly: a double click
        {3, 60, 2, 20},
    };
    for (const auto& c : cases) {
        const auto [code, id] = click(c.row, c.wait);
        EXPECT_EQ(code, c.code) << c.row;
        if (c.code != 3) {
            EXPECT_EQ(id, c.id) << c.row;
        }
    }
}

// The rows are drawn by the list definition of list fields: a selected row
// in the highlight colour with white text, a row too long for its cell cut
// short with an ellipsis.
TEST_F(IdList, RowsAreDrawnAsListFieldsDrawThem) {
    addlist(list, pstr("a row much too long to be shown whole in its narrow cell").data(), 60);
    ASSERT_EQ(selectmem(list, 10), 1);  // apple, the third row
    drawlist(list);
    Point cellsize;
    GetListCellSize(list, &cellsize);
    Rect view;
    GetListViewBounds(list, &view);
    // The selected row's background is neither white nor black.
    const UInt32 selected = desktoptest::screenpixel(contentleft + view.left, contenttop + view.top + 2 * cellsize.v + 1);
    EXPECT_NE(selected, 0xFFFFFFu);
    EXPECT_NE(selected, 0x000000u);
    // The long row ends in the ellipsis, short of the cell's edge, instead of
    // running on to the edge.
    int last = -1;
    for (int v = 0; v < cellsize.v; ++v)
        for (int h = view.left; h < view.right; ++h)
            if ((desktoptest::screenpixel(contentleft + h, contenttop + view.top + 4 * cellsize.v + v) & 0xFF) < 0x80)
                last = std::max(last, h);
    EXPECT_GT(last, view.left);
    EXPECT_LT(last, view.right - 2);
}

} // namespace
