// The List Manager's geometry and selection rules, as tables.
#include "platform/events.h"
#include "platform/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grid from rows of '.' (unselected), '#' (selected) and ' ' (empty, unselected).
vellists::Grid grid(std::vector<std::string> rows) {
    vellists::Grid g;
    g.rows = SInt32(rows.size());
    // The width comes from the first row alone, so the rows of a table must be equally long. With
    // no rows the grid has zero columns and rows[0] is never read.
    g.columns = SInt32(rows.empty() ? 0 : rows[0].size());
    for (const std::string& r : rows)
        for (char c : r) {
            // Both vectors grow row by row, so in a grid three wide the cell at row 1, column 2 is
            // entry 5. A ' ' is pushed as unselected here and as empty below, which keeps the two
            // in step.
            g.selected.push_back(c == '#');
            g.empty.push_back(c == ' ');
        }
    return g;
}

// Draws a selection in the notation grid() reads. The grid gives only the size and the indexing,
// because the selection to draw is the tracked result and not the one g still holds. Empty cells
// come out as '.', so an expected picture never contains ' '.
std::vector<std::string> picture(const vellists::Grid& g, const std::vector<bool>& selected) {
    std::vector<std::string> out;
    for (SInt32 v = 0; v < g.rows; ++v) {
        std::string row;
        for (SInt32 h = 0; h < g.columns; ++h) row += selected[g.index(Cell{v, h})] ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

TEST(ListSelection, PressTable) {
    // Cells are written row first: a press at clicked with the mouse now at current.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        Cell clicked;
        Cell current;
        SInt8 flags;
        UInt16 modifiers;
        std::vector<std::string> after;
    };
    // In the command drag the first cell is selected, so the whole rectangle from 0,0 to 1,1 is
    // turned off and only 0,2 stays. With lUseSense the press on selected 1,1 likewise clears 1,1
    // and 1,2.
    const Case cases[] = {
        {"a click selects the cell alone", {"#..", "...", "..."}, {1, 1}, {1, 1}, 0, 0, {"...", ".#.", "..."}},
        {"dragging selects the rectangle", {"...", "...", "..."}, {0, 0}, {1, 2}, 0, 0, {"###", "###", "..."}},
        {"dragging in reading order with lNoRect", {"...", "...", "..."}, {0, 1}, {1, 0}, lNoRect, 0,
         {".##", "#..", "..."}},
        {"only one: the cell under the mouse", {"#..", "...", "..."}, {0, 0}, {2, 2}, lOnlyOne, shiftKey,
         {"...", "...", "..#"}},
        {"command adds a cell", {"#..", "...", "..."}, {2, 2}, {2, 2}, 0, cmdKey, {"#..", "...", "..#"}},
        {"command on a selected cell removes it", {"##.", "...", "..."}, {0, 1}, {0, 1}, 0, cmdKey,
         {"#..", "...", "..."}},
        {"command drag takes the first cell's opposite", {"###", "...", "..."}, {0, 0}, {1, 1}, 0, cmdKey,
         {"..#", "...", "..."}},
        {"no disjoint: command acts as a plain click", {"#..", "...", "..."}, {2, 2}, {2, 2}, lNoDisjoint, cmdKey,
         {"...", "...", "..#"}},
        {"shift extends from the first selected cell", {".#.", "...", "..."}, {2, 2}, {2, 2}, 0, shiftKey,
         {".##", ".##", ".##"}},
        {"shift before the selection extends from its last cell", {"...", "...", "..#"}, {0, 0}, {0, 0}, 0,
         shiftKey, {"###", "###", "###"}},
        {"shift with nothing selected selects the cell", {"...", "...", "..."}, {1, 1}, {1, 1}, 0, shiftKey,
         {"...", ".#.", "..."}},
        {"shift without extension adds the cells passed", {"#..", "...", "..."}, {2, 1}, {2, 2}, lNoExtend,
         shiftKey, {"#..", "...", ".##"}},
        {"shift with sense on a selected cell deselects", {"###", "###", "..."}, {1, 1}, {1, 2}, lUseSense,
         shiftKey, {"###", "#..", "..."}},
        {"extend drag acts as shift without modifiers", {"#..", "...", "..."}, {1, 0}, {1, 0}, lExtendDrag, 0,
         {"#..", "#..", "..."}},
        {"empty cells are not selected with lNoNilHilite", {"...", ". .", "..."}, {0, 1}, {2, 1}, lNoNilHilite, 0,
         {".#.", "...", ".#."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vellists::Grid g = grid(c.before);
        EXPECT_EQ(picture(g, vellists::trackselection(g, c.clicked, c.current, c.flags, c.modifiers)), c.after);
    }
}

TEST(ListGeometry, CellUnderAPoint) {
    // The view is 100 by 100 and cells are 16 high and 50 wide: two columns, six whole rows and a
    // seventh of 4 pixels that still answers.
    Rect view{10, 20, 110, 120};  // top, left, bottom, right
    struct Case {
        Point where;
        Cell topleft;
        Cell cell;
    };
    // Point 26,70 lies one cell down and one across, so a top left of 40,3 gives 41,4. One pixel
    // above and left must give -1,-1, where a truncating division would give 0,0.
    const Case cases[] = {
        {{10, 20}, {0, 0}, {0, 0}},  {{25, 20}, {0, 0}, {0, 0}},   {{26, 20}, {0, 0}, {1, 0}},
        {{109, 119}, {0, 0}, {6, 1}}, {{26, 70}, {40, 3}, {41, 4}}, {{9, 19}, {0, 0}, {-1, -1}},
    };
    for (const Case& c : cases) {
        Cell got = vellists::cellat(c.where, view, Point{16, 50}, c.topleft);
        EXPECT_EQ(got.v, c.cell.v) << c.where.v << "," << c.where.h;
        EXPECT_EQ(got.h, c.cell.h) << c.where.v << "," << c.where.h;
    }
}

TEST(ListGeometry, ScrollLimits) {
    struct Case {
        SInt64 first;
        SInt32 count;
        SInt32 shown;
        SInt32 limited;
    };
    // The limit is count less shown, never below zero: 100 - 10 holds 95 to 90, and 8 - 10 gives
    // 0. The value 1LL << 40 does not fit 32 bits, so it must be limited before it is narrowed.
    const Case cases[] = {
        {-3, 100, 10, 0}, {95, 100, 10, 90}, {90, 100, 10, 90}, {5, 8, 10, 0}, {1LL << 40, 100000, 20, 99980},
        {3, 0, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vellists::scrolllimit(c.first, c.count, c.shown), c.limited) << c.first;
}

} // namespace
