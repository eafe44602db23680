// The List Manager driven by scripted clicks: selection by clicks and drags
// with the modifiers, double clicks, auto-scroll, the scroll bar, the scroll
// limits, search and stale lists.
#include "tests/desktop/desktoptest.h"

#include "platform/controls.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;
using desktoptest::rect;

constexpr SInt16 cellheight = 16;
constexpr int rows = 20;
// The window's content at (100, 100); the view 100 wide, 10 rows high at (10, 10).
constexpr int contentleft = 100, contenttop = 100;
// Rect takes top, left, bottom, right, so this is 10 to 170 down and 10 to 110 across, in the
// window's local coordinates.
const Rect view{10, 10, 10 + 10 * cellheight, 110};

// Gives each test a fresh window with a one-column list of 20 rows, 10 of them in view. Tests
// queue mouse input on host, call run to play it through LClick, then read the outcome with
// selection, top and doubles.
class Lists : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        win = desktoptest::window(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                                  rect(contentleft, contenttop, contentleft + 300, contenttop + 300), "list");
        SetPort(GetWindowPort(win));
        // The bottom bound is exclusive: rows 0 to 19 in column 0.
        ListBounds bounds{0, 0, rows, 1};
        // The null procedure selects the standard text cells. The flags turn drawing on, leave out
        // the grow box and horizontal scroll bar, and ask for a vertical one.
        list = LNew(&view, &bounds, Point{cellheight, 100}, nullptr, win, true, false, false, true);
        ASSERT_TRUE(list);
        for (int r = 0; r < rows; ++r) {
            std::string text = "row " + std::to_string(r);
            LSetCell(text.data(), SInt16(text.size()), Cell{r, 0}, list);
        }
    }
    void TearDown() override {
        LDispose(list);
        Desktop::TearDown();
    }
    // The global point of the middle of a row's cell (a row outside the
    // visible ones gives a point above or below the view).
    Point row(int r) const {
        // The scroll position is read when the point is made, not when the script runs. With row 0
        // on top, row 2 gives v = 100 + 10 + 32 + 8 = 150; with row 3 on top it gives 102, above
        // the view's edge at 110.
        ListBounds visible;
        GetListVisibleCells(list, &visible);
        return pt(contentleft + 50, contenttop + view.top + (r - visible.top) * cellheight + cellheight / 2);
    }
    // Runs the script, giving every press in the window to LClick.
    void run() {
        runscript([&](const EventRecord& e) {
            if (e.what != mouseDown) return;
            // GlobalToLocal converts through the current port, so the list's window has to be the
            // port before the point is converted.
            SetPort(GetWindowPort(win));
            Point local = e.where;
            GlobalToLocal(&local);
            doubles.push_back(LClick(local, e.modifiers, list));
        });
    }
    std::string selection() const {
        std::string out;
        // LGetSelect searches from c onwards and moves c to the cell it finds. Stepping c.v past
        // that cell is what lets the loop advance; otherwise the same row would be found forever.
        for (Cell c{0, 0}; LGetSelect(true, &c, list); ++c.v) out += (out.empty() ? "" : ",") + std::to_string(c.v);
        return out;
    }
    SInt32 top() const {
        ListBounds visible;
        GetListVisibleCells(list, &visible);
        return visible.top;
    }
    WindowRef win = 0;
    ListHandle list = 0;
    std::vector<bool> doubles;
};

TEST_F(Lists, ClicksAndModifiersSelect) {
    struct Step {
        int row;
        UInt16 modifiers;
        const char* selected;
    };
    struct Case {
        const char* what;
        SInt8 flags;
        std::vector<Step> steps;
    };
    // Each string is the whole selection after that step, so steps build on each other. Shift
    // grows the existing range instead of pivoting: with 2 to 5 selected, a shift click on 0 gives
    // 0 to 5, not 0 to 2.
    const Case cases[] = {
        {"plain clicks select one row", 0, {{2, 0, "2"}, {5, 0, "5"}}},
        {"shift extends", 0, {{2, 0, "2"}, {5, shiftKey, "2,3,4,5"}, {0, shiftKey, "0,1,2,3,4,5"}}},
        {"command toggles", 0, {{2, 0, "2"}, {4, cmdKey, "2,4"}, {2, cmdKey, "4"}}},
        {"only one ignores the modifiers", lOnlyOne, {{2, 0, "2"}, {5, shiftKey, "5"}, {6, cmdKey, "6"}}},
        {"no disjoint turns command into a plain click", lNoDisjoint, {{2, 0, "2"}, {4, cmdKey, "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetListSelectionFlags(list, c.flags);
        // The cases share one list, so rows left selected by the previous case must be cleared
        // before the first click.
        for (int r = 0; r < rows; ++r) LSetSelect(false, Cell{r, 0}, list);
        for (const Step& s : c.steps) {
            host->wait(60);  // far apart: no double clicks
            host->click(row(s.row), s.modifiers);
            run();
            EXPECT_EQ(selection(), s.selected) << "after row " << s.row;
            // The last click is recorded even when it deselects, as the command click on row 2
            // does.
            EXPECT_EQ(LLastClick(list), (Cell{s.row, 0}));
        }
    }
}

TEST_F(Lists, DoubleClickIsTheSameCellTwiceInTime) {
    host->click(row(3));
    host->click(row(3));
    host->wait(60);
    host->click(row(3));
    host->click(row(4));
    run();
    // The second click repeats row 3 at once and counts as double. The third comes after 60 ticks
    // and the fourth lands on another row, so both are single.
    EXPECT_EQ(doubles, (std::vector<bool>{false, true, false, false}));
}

TEST_F(Lists, DraggingBelowTheViewScrollsAndExtends) {
    host->down(row(1));
    // This is 20 pixels below the view's bottom edge, with the button still down, so LClick has to
    // scroll while it tracks the drag.
    host->move(pt(contentleft + 50, contenttop + view.bottom + 20));
    for (int i = 0; i < 5; ++i) host->wait(1);
    host->up();
    run();
    // Only some scrolling is required, not an exact number of rows; the expected selection is
    // worked out from wherever the list stopped.
    EXPECT_GT(top(), 0);
    ListBounds visible;
    GetListVisibleCells(list, &visible);
    // Rows 1 to the last one shown are selected.
    std::string expected;
    for (int r = 1; r < top() + 10; ++r) expected += (expected.empty() ? "" : ",") + std::to_string(r);
    EXPECT_EQ(selection(), expected);
}

TEST_F(Lists, ScrollingStopsAtTheLimits) {
    struct Case {
        SInt32 drows;
        SInt32 top;
    };
    // The amounts are relative and run in order from the previous position. The limit is 20 - 10 =
    // 10: 0 + 3 = 3, 3 + 100 stops at 10, 10 - 4 = 6, and 6 - 100 stops at 0.
    const Case cases[] = {{3, 3}, {100, 10}, {-4, 6}, {-100, 0}};
    ControlRef bar = GetListVerticalScrollBar(list);
    ASSERT_TRUE(bar);
    for (const Case& c : cases) {
        LScroll(0, c.drows, list);
        EXPECT_EQ(top(), c.top) << c.drows;
        EXPECT_EQ(GetControl32BitValue(bar), c.top);
    }
    EXPECT_EQ(GetControl32BitMaximum(bar), rows - 10);
    // Auto-scroll brings the first selected cell to the top, within the limit.
    LSetSelect(true, Cell{15, 0}, list);
    LAutoScroll(list);
    EXPECT_EQ(top(), 10);
    // Row 15 is still selected, but row 2 now comes first, so the list scrolls back up to it.
    LSetSelect(true, Cell{2, 0}, list);
    LAutoScroll(list);
    EXPECT_EQ(top(), 2);
    LSetSelect(false, Cell{15, 0}, list);
    LSetSelect(true, Cell{5, 0}, list);
    LSetSelect(false, Cell{2, 0}, list);
    LAutoScroll(list);  // row 5 is shown already: no scroll
    EXPECT_EQ(top(), 2);
    LSetSelect(false, Cell{5, 0}, list);
    LScroll(0, -100, list);
    // Deleting rows pulls the first visible row back within the limit.
    LScroll(0, 100, list);
    // 15 rows remain, so the limit falls from 10 to 5 and the top row follows.
    LDelRow(5, 0, list);
    EXPECT_EQ(top(), 5);
    // A count of 0 deletes all the rows.
    LDelRow(0, 0, list);
    EXPECT_EQ(top(), 0);
}

TEST_F(Lists, TheScrollBarScrollsTheList) {
    ControlRef bar = GetListVerticalScrollBar(list);
    Rect b;
    GetControlBounds(bar, &b);
    // The bar's bounds are local to the window, hence the content origin. Five pixels above its
    // bottom is the down arrow; the 25 used below reaches the paging area.
    Point down = pt(contentleft + (b.left + b.right) / 2, contenttop + b.bottom - 5);
    host->click(down);
    run();
    EXPECT_EQ(top(), 1);
    Point page = pt(contentleft + (b.left + b.right) / 2, contenttop + b.bottom - 25);
    host->click(page);
    run();
    EXPECT_EQ(top(), 10);  // a page of 9 rows, stopped at the limit
    // Presses in the bar go through LClick like those on cells, yet must select nothing.
    EXPECT_EQ(selection(), "");
}

TEST_F(Lists, SearchFindsTheFirstMatchFromTheCell) {
    const char* fruit[] = {"apple", "banana", "cherry", "Banana", ""};
    LDelRow(0, 0, list);
    LAddRow(5, 0, list);
    for (int r = 0; r < 5; ++r) LSetCell(fruit[r], SInt16(std::strlen(fruit[r])), Cell{r, 0}, list);
    // Returns 0 for a match, as IdenticalText does. The length test keeps the comparison inside
    // the cell's data: cherries has 8 characters and cherry only 6. The empty test is separate
    // because comparing zero characters would count as equal.
    auto prefix = [](const void* cell, const void* typed, SInt16 celllength, SInt16 typedlength) -> SInt16 {
        if (celllength == 0 || celllength < typedlength) return 1;
        return IdenticalText(cell, typed, typedlength, typedlength);
    };
    struct Case {
        const char* typed;
        bool prefixmatch;
        Cell from;
        bool found;
        SInt32 row;
    };
    // Without the procedure the whole text must match, case included: Banana skips row 1 and finds
    // row 3. The search does not wrap, so banana from row 2 fails.
    const Case cases[] = {
        {"banana", false, {0, 0}, true, 1}, {"Banana", false, {0, 0}, true, 3}, {"banana", false, {2, 0}, false, 2},
        {"ch", true, {0, 0}, true, 2},      {"ch", false, {0, 0}, false, 0},    {"cherries", true, {0, 0}, false, 0},
        {"", true, {4, 0}, false, 0},  // an empty cell never matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Cell cell = c.from;
        // The unary plus turns the lambda into a function pointer, which gives both branches of
        // the conditional a common type.
        EXPECT_EQ(LSearch(c.typed, SInt16(std::strlen(c.typed)), c.prefixmatch ? +prefix : nullptr, &cell, list) != 0,
                  c.found);
        if (c.found) {
            EXPECT_EQ(cell.v, c.row);
        }
    }
}

TEST_F(Lists, DataRefConAndUserHandle) {
    char buffer[16];
    // Length goes in as the buffer's capacity and comes out as the number of bytes in the cell, so
    // it is set again before the later LGetCell.
    SInt16 length = sizeof buffer;
    LGetCell(buffer, &length, Cell{12, 0}, list);
    EXPECT_EQ(std::string(buffer, std::size_t(length)), "row 12");
    LAddToCell("!", 1, Cell{12, 0}, list);
    LClrCell(Cell{11, 0}, list);
    SInt32 offset;
    SInt16 size;
    LGetCellDataLocation(&offset, &size, Cell{12, 0}, list);
    std::span<const UInt8> data = GetListData(list);
    // The offset counts from the start of the whole list's data, and the text has no terminator,
    // so the size must bound it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + offset, std::size_t(size)), "row 12!");
    EXPECT_EQ(LGetCellData(Cell{11, 0}, list).size(), 0u);
    SetListRefCon(list, 77);
    EXPECT_EQ(GetListRefCon(list), 77);
    Handle user = NewHandle(3);
    SetListUserHandle(list, user);
    EXPECT_EQ(GetListUserHandle(list), user);
    DisposeHandle(user);
    // Rows added in the middle move the cells below.
    EXPECT_EQ(LAddRow(2, 1, list), 1);
    length = sizeof buffer;
    LGetCell(buffer, &length, Cell{3, 0}, list);
    EXPECT_EQ(std::string(buffer, std::size_t(length)), "row 1");
}

TEST_F(Lists, ADisposedListIsGoneForGood) {
    ListBounds bounds{0, 0, 3, 1};
    // A cell size of 0 asks for the default, which the height check below relies on.
    ListHandle other = LNew(&view, &bounds, Point{0, 0}, nullptr, 0, false, false, false, false);
    ASSERT_TRUE(IsValidList(other));
    Point size;
    GetListCellSize(other, &size);
    EXPECT_EQ(size.v, listdefaultcellheight());
    LDispose(other);
    EXPECT_FALSE(IsValidList(other));
    // Calls on a disposed list do nothing, so the search below finds no selection.
    LSetSelect(true, Cell{0, 0}, other);
    Cell c{0, 0};
    EXPECT_FALSE(LGetSelect(true, &c, other));
    ListHandle again = LNew(&view, &bounds, Point{0, 0}, nullptr, 0, false, false, false, false);
    // A new list must not get the old handle's value, or a stale handle would seem valid again.
    EXPECT_NE(again, other);
    EXPECT_FALSE(IsValidList(other));
    LDispose(again);
    // A bottom above the top is refused with a null handle.
    ListBounds bad{0, 0, -1, 1};
    EXPECT_FALSE(LNew(&view, &bad, Point{0, 0}, nullptr, 0, false, false, false, false));
}

// The definition procedure gets init, the draws of the visible cells, a
// highlight for each selection change, and close.
std::vector<std::string> calls;
// Writes each call as message:row, an s if selected, then /length, so 1:0s/0 is a draw of row 0,
// selected and empty.
void recorder(SInt16 message, Boolean selected, Rect*, Cell cell, SInt32, SInt16 length, ListHandle) {
    calls.push_back(std::to_string(message) + ":" + std::to_string(cell.v) + (selected ? "s" : "") + "/" +
                    std::to_string(length));
}

TEST_F(Lists, TheDefinitionProcedureIsCalled) {
    // The log is global and would otherwise carry over calls from an earlier list.
    calls.clear();
    ListBounds bounds{0, 0, 3, 1};
    // Two rows high for a list of three, which leaves row 2 out of view.
    Rect small{10, 150, 10 + 2 * cellheight, 250};
    ListHandle l = LNew(&small, &bounds, Point{cellheight, 0}, recorder, win, false, false, false, false);
    LSetCell("ab", 2, Cell{1, 0}, l);
    LSetSelect(true, Cell{0, 0}, l);
    LSetDrawingMode(true, l);
    LUpdate(RgnHandle(), l);
    LSetSelect(true, Cell{1, 0}, l);
    LSetSelect(true, Cell{2, 0}, l);  // not shown: no highlight
    LDispose(l);
    // The cell and selection changes made while drawing was off leave no calls of their own; they
    // show up in the two draws, as row 0's s and row 1's length of 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"0:0/0", "1:0s/0", "1:1/2", "2:1s/2", "3:0/0"}));
}

} // namespace

namespace {

TEST_F(Lists, SelectedCellsAreDrawnInverted) {
    LSetSelect(true, Cell{2, 0}, list);
    LUpdate(RgnHandle(), list);
    QDFlushPortBuffer(GetWindowPort(win), RgnHandle());
    auto pixel = [&](int r) {
        // Five pixels in from the right edge is well past the short row text, so the probe reads
        // the cell's background at mid-height.
        return desktoptest::screenpixel(contentleft + view.right - 5, contenttop + view.top + r * cellheight + 8);
    };
    EXPECT_EQ(pixel(2), 0x000000u);
    EXPECT_EQ(pixel(3), 0xFFFFFFu);
    LSetSelect(false, Cell{2, 0}, list);
    // No LUpdate is needed this time: with drawing on, LSetSelect redraws the cell itself, and the
    // flush brings it to the screen.
    QDFlushPortBuffer(GetWindowPort(win), RgnHandle());
    EXPECT_EQ(pixel(2), 0xFFFFFFu);
}

} // namespace
