/*
 * Keeps lists of cells, each a grid of byte strings with a selection, and draws, scrolls, edits
 * and searches them for callers that hold only an id. Each entry point turns the id into its
 * record with find, and a stale id gives a neutral result. Changes to cells go through addcells,
 * delcells or setcell, which edit the packed bytes and then redraw what shows. Scrolling from
 * bars, drags and calls meets in scrollto. A click takes a snapshot of the selection, lets the
 * pure function trackselection compute the wanted one, and setselection draws the difference.
 */
#include "platform/lists.h"

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vellists {

// Divides rounding down, so a point above or left of the view gives a cell before the first shown
// one. With cells 16 high and row 5 on top, a point one pixel above the view has d = -1, step
// gives -((1 + 15) / 16) = -1, and the row is 4; plain division would give row 5. A cell size of
// zero or less counts as no step. The result may lie outside the list, and callers check or clamp
// it.
Cell cellat(Point where, const Rect& view, Point cellSize, Cell topLeft) {
    auto step = [](SInt32 d, SInt32 size) {
        if (size <= 0) return SInt32(0);
        return d >= 0 ? d / size : -((-d + size - 1) / size);
    };
    return Cell{topLeft.v + step(where.v - view.top, cellSize.v), topLeft.h + step(where.h - view.left, cellSize.h)};
}

// The largest first cell still fills the view with whole cells: 10 rows with 4 shown stop at 6, so
// a request for 8 gives 6 and one for -1 gives 0. A list shorter than the view stays at 0. The
// request is 64 bits wide so that callers can add a step to a position without overflow.
SInt32 scrolllimit(SInt64 first, SInt32 count, SInt32 shown) {
    SInt64 last = std::max<SInt64>(0, SInt64(count) - std::max<SInt32>(shown, 1));
    return SInt32(std::clamp<SInt64>(first, 0, last));
}

namespace {

// Reading order: by row, then by column, the same order as the cell indexes.
bool before(Cell a, Cell b) { return a.v < b.v || (a.v == b.v && a.h < b.h); }

// Calls fn for every cell "from a to b" (see trackselection).
template <class Fn> void span(const Grid& g, Cell a, Cell b, bool reading, Fn&& fn) {
    // Reading order takes the run of cells as text is selected, across row ends. In a grid of 4
    // columns, (0,2) to (1,1) covers indexes 2 to 5, while the rectangle below covers columns 1
    // and 2 of both rows. Both corners must be cells of the grid, since the indexes are not
    // checked.
    if (reading) {
        if (before(b, a)) std::swap(a, b);
        std::size_t from = g.index(a), to = g.index(b);
        for (std::size_t i = from; i <= to; ++i) fn(i);
        return;
    }
    SInt32 top = std::min(a.v, b.v), bottom = std::max(a.v, b.v);
    SInt32 left = std::min(a.h, b.h), right = std::max(a.h, b.h);
    for (SInt32 v = top; v <= bottom; ++v)
        for (SInt32 h = left; h <= right; ++h) fn(g.index(Cell{v, h}));
}

} // namespace

// Computes the whole selection from the state at the press, not from the last result of the drag.
// A drag that grows and then shrinks therefore gives back the cells it no longer covers. The modes
// are tried in order: one cell only, command, shift, plain.
std::vector<bool> trackselection(const Grid& start, Cell clicked, Cell current, SInt8 flags, UInt16 modifiers) {
    std::vector<bool> out = start.selected;
    // The vector of empty cells is filled only when empty cells may not be selected; without it
    // every cell is selectable.
    auto selectable = [&](std::size_t i) { return start.empty.empty() || !start.empty[i]; };
    bool reading = (flags & lNoRect) != 0;
    if (flags & lOnlyOne) {
        // The selection follows the mouse: the current cell counts, not the clicked one. Over a
        // cell that may not be selected, nothing stays selected.
        std::fill(out.begin(), out.end(), false);
        if (selectable(start.index(current))) out[start.index(current)] = true;
        return out;
    }
    bool command = (modifiers & cmdKey) && !(flags & lNoDisjoint);
    // lExtendDrag makes a press without command or shift act like a shift press.
    bool shift = (modifiers & shiftKey) || ((flags & lExtendDrag) && !(modifiers & (cmdKey | shiftKey)));
    if (command) {
        // The clicked cell's state at the press decides for the whole span. Pressing on a selected
        // cell deselects every cell dragged over, even those that were not selected; pressing on
        // an unselected one selects them. Cells outside the span keep their state.
        bool sense = !start.at(clicked);
        span(start, clicked, current, reading, [&](std::size_t i) { out[i] = sense && selectable(i); });
        return out;
    }
    if (shift) {
        // With lUseSense a shift press on a selected cell takes cells away, and extension is not
        // tried.
        if ((flags & lUseSense) && start.at(clicked)) {
            span(start, clicked, current, reading, [&](std::size_t i) { out[i] = false; });
            return out;
        }
        // Stays the clicked cell when nothing was selected, so the first shift press selects just
        // what is dragged over.
        Cell anchor = clicked;
        if (!(flags & lNoExtend)) {
            // The selected cells nearest the top-left and the bottom-right.
            bool any = false;
            Cell first{}, last{};
            for (SInt32 v = 0; v < start.rows; ++v)
                for (SInt32 h = 0; h < start.columns; ++h) {
                    if (!start.selected[start.index(Cell{v, h})]) continue;
                    if (!any) first = Cell{v, h};
                    last = Cell{v, h};
                    any = true;
                }
            // The range runs from the far end of the old selection to the current cell. With rows
            // 3 and 5 of one column selected, going to row 1 selects 1 to 5, and going to row 8
            // selects 3 to 8. Going to row 4 selects 3 to 4 and drops row 5.
            if (any) anchor = before(current, first) ? last : first;
        } else {
            // Without extension a shift press adds to the selection.
            span(start, clicked, current, reading, [&](std::size_t i) { out[i] = selectable(i); });
            return out;
        }
        // An extended selection is one continuous span, so whatever was selected outside it is
        // cleared first.
        std::fill(out.begin(), out.end(), false);
        span(start, anchor, current, reading, [&](std::size_t i) { out[i] = selectable(i); });
        return out;
    }
    std::fill(out.begin(), out.end(), false);
    span(start, clicked, current, reading, [&](std::size_t i) { out[i] = selectable(i); });
    return out;
}

} // namespace vellists

namespace {

constexpr SInt16 barwidth = 15;

// The state behind one list id. The cell count is rows times columns; starts and selected must be
// resized together with bounds, because each cell is found by its index in all of them.
struct listrec {
    Rect view{};
    ListBounds bounds{};   // (0, 0, rows, columns)
    // The bottom and right come from the size of the view, not from the data, and may pass the
    // bounds of a short list. Loops over shown cells must stop at the smaller of the two.
    ListBounds visible{};  // top-left the first shown
    Point cellsize{};
    Point indent{};
    GrafPtr port;
    WindowRef window = 0;
    ListDefProcPtr definition = nullptr;
    ListClickLoopProcPtr clickloop = nullptr;
    SInt8 selflags = 0;
    bool active = true;
    bool drawing = false;
    bool grow = false;
    SInt32 refcon = 0;
    Handle user;
    ControlRef vbar = 0;
    ControlRef hbar = 0;
    // No cell has this position, so the first click can't be taken for the second of a pair.
    Cell lastclick{-1, -1};
    SInt32 clicktime = 0;
    Point clickloc{};
    // Cell data: the bytes of every cell row by row, and where each cell
    // starts (one more entry than cells, the last the data's end).
    std::vector<UInt8> data;
    // The first entry is 0, the values never fall, and the last equals data.size(). Cells "ab", ""
    // and "cde" give 0, 2, 2, 5. The single 0 here is the valid state of a list without cells.
    std::vector<SInt32> starts{0};
    // Holds exactly 0 or 1: LGetSelect searches for the value 1.
    std::vector<UInt8> selected;

    SInt32 rows() const { return bounds.bottom; }
    SInt32 columns() const { return bounds.right; }
    bool inside(Cell c) const { return c.v >= 0 && c.h >= 0 && c.v < rows() && c.h < columns(); }
    std::size_t index(Cell c) const { return std::size_t(c.v) * std::size_t(columns()) + std::size_t(c.h); }
    // Counts rows that fit whole, where setvisible also counts one that is cut off. A view 100
    // high with rows of 16 has 6 full rows but 7 visible ones. At least 1, so that scrolling works
    // in a view lower than one row.
    SInt32 fullrows() const {
        return cellsize.v > 0 ? std::max<SInt32>(1, (view.bottom - view.top) / cellsize.v) : 1;
    }
    SInt32 fullcolumns() const {
        return cellsize.h > 0 ? std::max<SInt32>(1, (view.right - view.left) / cellsize.h) : 1;
    }
};

// The table of lists: ids from 0x100001 upward, stale once the list is
// disposed (platform/slottable.h). A list keeps its address while the table
// grows.
slots::IdTable<ListHandle, std::unique_ptr<listrec>>& lists() {
    static slots::IdTable<ListHandle, std::unique_ptr<listrec>> table(0x100001);
    return table;
}
// A scroll bar's action gets only the control, and finds its list here. newbar adds the entries
// and LDispose removes them.
std::unordered_map<ControlRef, ListHandle> barowners;

// Gives null for an id that names no list. A definition can dispose of the list while it runs, so
// updatecells and setselection look the id up again after each cell they draw.
listrec* find(ListHandle id) {
    std::unique_ptr<listrec>* l = lists().find(id);
    return l ? l->get() : nullptr;
}

// The null id when the table is full.
ListHandle issue(std::unique_ptr<listrec> list) { return lists().add(std::move(list)); }

void release(ListHandle id) { lists().remove(id); }

// Holds for the last cell too, thanks to the extra entry at the end of starts.
SInt32 celllength(const listrec& l, std::size_t i) { return l.starts[i + 1] - l.starts[i]; }

// Works for cells that are not shown as well. The sums are made in 32 bits and then held to what a
// Rect can store: row 5000 of 16-pixel rows would lie at 80000 and becomes 32767, instead of
// wrapping round into the view.
Rect cellrect(const listrec& l, Cell c) {
    SInt32 top = l.view.top + (c.v - l.visible.top) * l.cellsize.v;
    SInt32 left = l.view.left + (c.h - l.visible.left) * l.cellsize.h;
    auto pin = [](SInt32 x) { return SInt16(std::clamp<SInt32>(x, -32767, 32767)); };
    return Rect{pin(top), pin(left), pin(top + l.cellsize.v), pin(left + l.cellsize.h)};
}

// The visible cells follow the view, the cell size and the first shown cell.
void setvisible(listrec& l) {
    // Rounds up, so that a row or column cut off by the edge of the view is still drawn.
    SInt32 height = l.view.bottom - l.view.top, width = l.view.right - l.view.left;
    SInt32 nrows = l.cellsize.v > 0 ? (height + l.cellsize.v - 1) / l.cellsize.v : 0;
    SInt32 ncols = l.cellsize.h > 0 ? (width + l.cellsize.h - 1) / l.cellsize.h : 0;
    l.visible.bottom = l.visible.top + nrows;
    l.visible.right = l.visible.left + ncols;
}

// The standard definition: the cell's bytes as text in the port's font,
// selected cells inverted.
void textdefinition(SInt16 message, Boolean selected, Rect* r, Cell cell, SInt32, SInt16, ListHandle id) {
    // The standard definition keeps nothing of its own, so the messages for opening and closing a
    // list need no work.
    if (message != lDrawMsg && message != lHiliteMsg) return;
    listrec* l = find(id);
    if (!l) return;
    if (message == lHiliteMsg) {
        // Inverting twice gives the old picture back. This message may therefore be sent only when
        // the cell's state has really changed, which setselection and LSetSelect check first.
        InvertRect(r);
        return;
    }
    EraseRect(r);
    std::span<const UInt8> bytes = LGetCellData(cell, id);
    if (!bytes.empty()) {
        // The pen stands on the baseline of the text, so the vertical indent is the distance from
        // the cell's top to the baseline; LNew sets it to the font's ascent.
        MoveTo(SInt16(r->left + l->indent.h), SInt16(r->top + l->indent.v));
        DrawText(bytes.data(), 0, SInt16(std::min<std::size_t>(bytes.size(), 32767)));
    }
    if (selected) InvertRect(r);
}

// A list made without a definition draws its cells as text.
ListDefProcPtr definitionof(const listrec& l) { return l.definition ? l.definition : textdefinition; }

// Runs the definition with the port set and clipped to the view.
class drawscope {
public:
    explicit drawscope(const listrec& l) : port_(l.port), clip_(l.view) {}

private:
    // The order of the members matters: the port is set before the clip, which applies to the
    // current port, and the clip guard is destroyed first, while that port is still set.
    PortGuard port_;
    ClipGuard clip_;
};

// Expects a cell inside the list, and a drawscope held by the caller. The definition gets a copy
// of the rectangle, the place of the bytes in the list's data, and a length that fits 16 bits
// because putcell caps it. The record may be gone when this returns.
void drawcell(ListHandle id, listrec& l, Cell c, SInt16 message) {
    Rect r = cellrect(l, c);
    std::size_t i = l.index(c);
    definitionof(l)(message, l.selected[i] != 0, &r, c, l.starts[i], SInt16(celllength(l, i)), id);
}

// True for a cell that is only partly in view. It compares with the visible range alone and does
// not tell whether the list has such a cell.
bool shown(const listrec& l, Cell c) {
    return c.v >= l.visible.top && c.v < l.visible.bottom && c.h >= l.visible.left && c.h < l.visible.right;
}

// The maximum is the same limit that scrolllimit sets, so the thumb reaches its end just when the
// last row is whole: 10 rows with 6 full ones give 0 to 4. The range is set before the value,
// since a control holds its value within its range.
void setbars(listrec& l) {
    if (l.vbar) {
        SetControl32BitMinimum(l.vbar, 0);
        SetControl32BitMaximum(l.vbar, std::max<SInt32>(0, l.rows() - l.fullrows()));
        SetControlViewSize(l.vbar, l.fullrows());
        SetControl32BitValue(l.vbar, l.visible.top);
    }
    if (l.hbar) {
        SetControl32BitMinimum(l.hbar, 0);
        SetControl32BitMaximum(l.hbar, std::max<SInt32>(0, l.columns() - l.fullcolumns()));
        SetControlViewSize(l.hbar, l.fullcolumns());
        SetControl32BitValue(l.hbar, l.visible.left);
    }
}

Rect vbarrect(const listrec& l) {
    // A grow box or a horizontal bar takes the corner below it.
    SInt16 bottom = SInt16(l.view.bottom + 1 - ((l.grow || l.hbar) ? barwidth - 1 : 0));
    // The bar reaches one pixel beyond the view at both ends. For a view from 0 to 100 it runs
    // from -1 to 101, or to 87 when the corner is taken. A very low view still leaves it 2 pixels
    // high.
    return Rect{SInt16(l.view.top - 1), l.view.right, std::max<SInt16>(bottom, SInt16(l.view.top + 1)),
                SInt16(l.view.right + barwidth)};
}

Rect hbarrect(const listrec& l) {
    SInt16 right = SInt16(l.view.right + 1 - ((l.grow || l.vbar) ? barwidth - 1 : 0));
    return Rect{l.view.bottom, SInt16(l.view.left - 1), SInt16(l.view.bottom + barwidth),
                std::max<SInt16>(right, SInt16(l.view.left + 1))};
}

// Each bar's length depends on whether the other exists, so both are always placed together.
void placebars(listrec& l) {
    for (auto [bar, r] : {std::pair{l.vbar, vbarrect(l)}, std::pair{l.hbar, hbarrect(l)}}) {
        if (!bar) continue;
        MoveControl(bar, r.left, r.top);
        SizeControl(bar, SInt16(r.right - r.left), SInt16(r.bottom - r.top));
    }
}

// Erases the part of the view that no cell covers (below the last row and
// right of the last column), within the region when one is given.
void eraseempty(const listrec& l, RgnHandle region) {
    // Clamping to the view before narrowing to 16 bits keeps the edge of a long list from
    // wrapping. When the cells reach the edge of the view, the rectangle is empty and is skipped
    // below.
    SInt32 lastbottom = l.view.top + SInt32(std::max<SInt32>(0, l.rows() - l.visible.top)) * l.cellsize.v;
    SInt32 lastright = l.view.left + SInt32(std::max<SInt32>(0, l.columns() - l.visible.left)) * l.cellsize.h;
    Rect below{SInt16(std::min<SInt32>(lastbottom, l.view.bottom)), l.view.left, l.view.bottom, l.view.right};
    Rect beside{l.view.top, SInt16(std::min<SInt32>(lastright, l.view.right)), l.view.bottom, l.view.right};
    for (const Rect& r : {below, beside})
        if (r.top < r.bottom && r.left < r.right && (!region || RectInRgn(&r, region))) EraseRect(&r);
}

// Draws the shown cells that touch the region, or all of them when the region is null, then clears
// what no cell covers.
void updatecells(ListHandle id, listrec& l, RgnHandle region) {
    drawscope scope(l);
    SInt32 lastrow = std::min(l.visible.bottom, l.rows()), lastcol = std::min(l.visible.right, l.columns());
    for (SInt32 v = l.visible.top; v < lastrow; ++v)
        for (SInt32 h = l.visible.left; h < lastcol; ++h) {
            Cell c{v, h};
            if (region) {
                Rect r = cellrect(l, c);
                if (!RectInRgn(&r, region)) continue;
            }
            drawcell(id, l, c, lDrawMsg);
            // The definition may have disposed of the list, and then l must not be touched again.
            if (!find(id)) return;
        }
    eraseempty(l, region);
}

// Moves the first shown cell, scrolling the drawn cells and drawing the ones
// uncovered.
void scrollto(ListHandle id, listrec& l, SInt32 top, SInt32 left) {
    top = vellists::scrolllimit(top, l.rows(), l.fullrows());
    left = vellists::scrolllimit(left, l.columns(), l.fullcolumns());
    SInt32 dv = top - l.visible.top, dh = left - l.visible.left;
    // At the end of the list the clamped position equals the old one, so a held scroll button
    // causes no redrawing.
    if (dv == 0 && dh == 0) return;
    l.visible.top = top;
    l.visible.left = left;
    setvisible(l);
    // The bars follow even with drawing off, so they always match the position.
    setbars(l);
    if (!l.drawing) return;
    SInt32 height = l.view.bottom - l.view.top, width = l.view.right - l.view.left;
    SInt64 pv = SInt64(dv) * l.cellsize.v, ph = SInt64(dh) * l.cellsize.h;
    // A move by a whole view leaves no drawn pixels to reuse. In a view 100 high with rows of 16,
    // 7 rows make 112 and redraw everything, while 1 row shifts the picture by 16. Below this
    // limit the distances also fit the 16 bits that ScrollRect takes.
    if (std::abs(pv) >= height || std::abs(ph) >= width) {
        updatecells(id, l, RgnHandle());
        return;
    }
    ScopedRgn uncovered;
    {
        drawscope scope(l);
        // The picture moves against the list: a later first row shifts it up, hence the minus
        // signs. The region gets what must be drawn anew.
        ScrollRect(&l.view, SInt16(-ph), SInt16(-pv), uncovered);
    }
    updatecells(id, l, uncovered);
}

// Runs again and again while a part of the bar is held, moving the list one step each time. A
// control without an entry in barowners is ignored.
void baraction(ControlRef control, ControlPartCode part) {
    auto it = barowners.find(control);
    if (it == barowners.end()) return;
    ListHandle id = it->second;
    listrec* l = find(id);
    if (!l) return;
    bool vertical = control == l->vbar;
    // A page is one less than the full rows, so one row stays in sight for orientation: 6 full
    // rows move by 5.
    SInt32 page = std::max<SInt32>(1, (vertical ? l->fullrows() : l->fullcolumns()) - 1);
    SInt32 step = 0;
    switch (part) {
    case kControlUpButtonPart: step = -1; break;
    case kControlDownButtonPart: step = 1; break;
    case kControlPageUpPart: step = -page; break;
    case kControlPageDownPart: step = page; break;
    case kControlIndicatorPart: {
        // While the thumb is dragged the control already holds the new value, and the list goes to
        // it.
        SInt32 value = GetControl32BitValue(control);
        if (vertical)
            scrollto(id, *l, value, l->visible.left);
        else
            scrollto(id, *l, l->visible.top, value);
        return;
    }
    default: return;
    }
    if (vertical)
        scrollto(id, *l, SInt64(l->visible.top) + step, l->visible.left);
    else
        scrollto(id, *l, l->visible.top, SInt64(l->visible.left) + step);
}

// Returns 0 when the control can't be made; the list then goes on without that bar.
ControlRef newbar(WindowRef window, const Rect& r, ListHandle id) {
    ControlRef bar = 0;
    if (CreateScrollBarControl(window, &r, 0, 0, 0, 1, true, baraction, &bar) != noErr) return 0;
    barowners[bar] = id;
    return bar;
}

// Expects one wanted entry per cell. Only cells whose state changes are touched, so a drag doesn't
// flicker and no cell is inverted twice.
void setselection(ListHandle id, listrec& l, const std::vector<bool>& wanted) {
    bool draw = l.drawing;
    std::unique_ptr<drawscope> scope;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if ((l.selected[i] != 0) == wanted[i]) continue;
        // Stored before the drawing, so the definition sees the new state when it asks for it.
        l.selected[i] = wanted[i];
        Cell c{SInt32(i / std::size_t(l.columns())), SInt32(i % std::size_t(l.columns()))};
        if (!draw || !shown(l, c)) continue;
        // Made at the first cell to be drawn; a change without visible cells leaves the port
        // alone.
        if (!scope) scope = std::make_unique<drawscope>(l);
        drawcell(id, l, c, lHiliteMsg);
        if (!find(id)) return;
    }
}

vellists::Grid gridof(const listrec& l) {
    vellists::Grid g;
    g.rows = l.rows();
    g.columns = l.columns();
    g.selected.assign(l.selected.begin(), l.selected.end());
    // An empty vector tells trackselection that every cell may be selected, so it is filled only
    // under this flag.
    if (l.selflags & lNoNilHilite) {
        g.empty.resize(l.selected.size());
        for (std::size_t i = 0; i < g.empty.size(); ++i) g.empty[i] = celllength(l, i) == 0;
    }
    return g;
}

// The upper limit is held at 0 because std::clamp needs its limits in order. A list without cells
// thus gives (0, 0), which is no cell of it.
Cell clampcell(const listrec& l, Cell c) {
    return Cell{std::clamp<SInt32>(c.v, 0, std::max<SInt32>(0, l.rows() - 1)),
                std::clamp<SInt32>(c.h, 0, std::max<SInt32>(0, l.columns() - 1))};
}

} // namespace

// Measures the font of the current port, so the caller must set the port first.
SInt16 listdefaultcellheight() {
    FontInfo info;
    GetFontInfo(&info);
    return SInt16(info.ascent + info.descent + info.leading);
}

// Returns 0 for a missing or empty view, for bounds that don't start at (0, 0) and for too many
// cells. The record must be in the table before the bars are made, because newbar stores the id as
// their owner.
ListHandle LNew(const Rect* viewRect, const ListBounds* dataBounds, Point cellSize, ListDefProcPtr definition,
                WindowRef window, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert) {
    if (!viewRect || !dataBounds) return 0;
    if (viewRect->bottom <= viewRect->top || viewRect->right <= viewRect->left) return 0;
    if (dataBounds->top != 0 || dataBounds->left != 0 || dataBounds->bottom < 0 || dataBounds->right < 0) return 0;
    // Multiplied in 64 bits, where two 31-bit counts can't overflow before the test.
    std::uint64_t cells = std::uint64_t(dataBounds->bottom) * std::uint64_t(dataBounds->right);
    if (cells > (1u << 26)) return 0;
    auto l = std::make_unique<listrec>();
    l->view = *viewRect;
    l->bounds = *dataBounds;
    l->window = window;
    if (window)
        l->port = GetWindowPort(window);
    else
        GetPort(&l->port);
    l->definition = definition;
    l->grow = hasGrow;
    l->selflags = 0;
    {
        // The defaults come from the font of the list's own port, which need not be the current
        // one.
        PortGuard guard(l->port);
        FontInfo info;
        GetFontInfo(&info);
        if (cellSize.v <= 0) cellSize.v = std::max<SInt16>(1, SInt16(info.ascent + info.descent + info.leading));
        // The columns share the width of the view: 200 pixels and 3 columns give 66 each, and 2
        // pixels stay over.
        if (cellSize.h <= 0)
            cellSize.h = SInt16(std::max<SInt32>(1, (viewRect->right - viewRect->left) / std::max<SInt32>(1, dataBounds->right)));
        l->indent = Point{info.ascent, 4};
    }
    l->cellsize = cellSize;
    l->starts.assign(std::size_t(cells) + 1, 0);
    l->selected.assign(std::size_t(cells), 0);
    setvisible(*l);
    // The pointer stays good after the move into the table, since the unique_ptr moves and the
    // record doesn't.
    listrec* raw = l.get();
    ListHandle id = issue(std::move(l));
    if (!id) return 0;
    if (window && scrollVert) raw->vbar = newbar(window, vbarrect(*raw), id);
    if (window && scrollHoriz) raw->hbar = newbar(window, hbarrect(*raw), id);
    // The vertical bar was made before the horizontal one existed, so its rectangle may still
    // cover the corner; this places both anew.
    placebars(*raw);
    setbars(*raw);
    // Sent while drawing is still off, so cells that the definition sets up here are not drawn one
    // by one. It may also dispose of the list, hence the second lookup below.
    definitionof(*raw)(lInitMsg, false, &raw->view, Cell{}, 0, 0, id);
    if (listrec* again = find(id)) again->drawing = drawIt;
    return id;
}

void LDispose(ListHandle id) {
    listrec* l = find(id);
    if (!l) return;
    // The definition hears of the end while the cells and bars still exist.
    definitionof(*l)(lCloseMsg, false, &l->view, Cell{}, 0, 0, id);
    if (!(l = find(id))) return;
    for (ControlRef bar : {l->vbar, l->hbar}) {
        if (!bar) continue;
        // Removed first, so an action that comes during the disposal finds no owner and does
        // nothing.
        barowners.erase(bar);
        DisposeControl(bar);
    }
    release(id);
}

namespace {

// Inserts or deletes whole rows or columns of cells.
void insertcells(listrec& l, SInt32 count, SInt32 at, bool rows) {
    // Expects a positive count and a position from 0 to the present number of rows or columns, as
    // addcells ensures.
    SInt32 nrows = l.rows(), ncols = l.columns();
    std::vector<UInt8> sel;
    SInt32 newrows = rows ? nrows + count : nrows, newcols = rows ? ncols : ncols + count;
    // Cells are numbered row by row, so rows at the end leave the old indexes as they are and the
    // arrays just grow. Columns at the end shift the indexes of every row after the first and need
    // the full rebuild.
    if (rows && at == nrows) {
        // Rows at the end: the common case of a list being filled.
        l.starts.resize(l.starts.size() + std::size_t(count) * std::size_t(ncols), l.starts.back());
        l.selected.resize(l.selected.size() + std::size_t(count) * std::size_t(ncols), 0);
        l.bounds.bottom = newrows;
        return;
    }
    std::vector<UInt8> data;
    data.reserve(l.data.size());
    std::vector<SInt32> starts{0};
    starts.reserve(std::size_t(newrows) * std::size_t(newcols) + 1);
    sel.reserve(std::size_t(newrows) * std::size_t(newcols));
    for (SInt32 v = 0; v < newrows; ++v)
        for (SInt32 h = 0; h < newcols; ++h) {
            bool isnew = rows ? (v >= at && v < at + count) : (h >= at && h < at + count);
            if (!isnew) {
                // Maps a new position back to the old one: with 2 rows inserted at 3, new row 5 is
                // old row 3, and new row 2 stays row 2.
                SInt32 ov = rows && v >= at + count ? v - count : v;
                SInt32 oh = !rows && h >= at + count ? h - count : h;
                std::size_t i = std::size_t(ov) * std::size_t(ncols) + std::size_t(oh);
                data.insert(data.end(), l.data.begin() + l.starts[i], l.data.begin() + l.starts[i + 1]);
                sel.push_back(l.selected[i]);
            } else {
                sel.push_back(0);
            }
            // Done for new cells too: they add no bytes, so they start and end at the same place
            // and are empty.
            starts.push_back(SInt32(data.size()));
        }
    l.data = std::move(data);
    l.starts = std::move(starts);
    l.selected = std::move(sel);
    if (rows)
        l.bounds.bottom = newrows;
    else
        l.bounds.right = newcols;
}

// Copies the cells that stay, in their old order, and numbers them afresh; their selection goes
// with them.
void deletecells(listrec& l, SInt32 count, SInt32 at, bool rows) {
    SInt32 nrows = l.rows(), ncols = l.columns();
    std::vector<UInt8> data;
    std::vector<SInt32> starts{0};
    std::vector<UInt8> sel;
    for (SInt32 v = 0; v < nrows; ++v)
        for (SInt32 h = 0; h < ncols; ++h) {
            if (rows ? (v >= at && v < at + count) : (h >= at && h < at + count)) continue;
            std::size_t i = std::size_t(v) * std::size_t(ncols) + std::size_t(h);
            data.insert(data.end(), l.data.begin() + l.starts[i], l.data.begin() + l.starts[i + 1]);
            sel.push_back(l.selected[i]);
            starts.push_back(SInt32(data.size()));
        }
    l.data = std::move(data);
    l.starts = std::move(starts);
    l.selected = std::move(sel);
    if (rows)
        l.bounds.bottom = nrows - count;
    else
        l.bounds.right = ncols - count;
}

// The order counts: the first shown cell is clamped to the new size, then the visible range is
// derived from it, and the bars and the drawing use both.
void afterresize(ListHandle id, listrec& l) {
    l.visible.top = vellists::scrolllimit(l.visible.top, l.rows(), l.fullrows());
    l.visible.left = vellists::scrolllimit(l.visible.left, l.columns(), l.fullcolumns());
    setvisible(l);
    setbars(l);
    if (l.drawing) updatecells(id, l, RgnHandle());
}

// Returns the place where the cells were put, or -1 when nothing was added. A position past the
// end appends, and a negative one inserts at the front.
SInt32 addcells(SInt32 count, SInt32 at, ListHandle id, bool rows) {
    listrec* l = find(id);
    if (!l || count <= 0) return -1;
    SInt32 n = rows ? l->rows() : l->columns();
    at = std::clamp<SInt32>(at, 0, n);
    SInt64 other = rows ? l->columns() : l->rows();
    // A list without columns counts as having one, so its rows can't grow past the limit either.
    if ((SInt64(n) + count) * std::max<SInt64>(other, 1) > (1 << 26)) return -1;
    insertcells(*l, count, at, rows);
    afterresize(id, *l);
    return at;
}

void delcells(SInt32 count, SInt32 at, ListHandle id, bool rows) {
    listrec* l = find(id);
    if (!l) return;
    SInt32 n = rows ? l->rows() : l->columns();
    // A count of 0 deletes all rows or columns, whatever the position given.
    if (count == 0) {
        at = 0;
        count = n;
    }
    if (at < 0 || at >= n || count <= 0) return;
    // Compared with what is left from the position, so a huge count can't overflow a sum.
    count = std::min(count, n - at);
    // Only the rows go: the number of columns stays, and rows added later have them again.
    if (rows && at == 0 && count == n) {
        l->data.clear();
        l->starts.assign(1, 0);
        l->selected.clear();
        l->bounds.bottom = 0;
    } else {
        deletecells(*l, count, at, rows);
    }
    afterresize(id, *l);
}

// Replaces the bytes of cell i.
void putcell(listrec& l, std::size_t i, const UInt8* bytes, SInt32 length, bool append) {
    // A cell holds at most 32767 bytes, so its length always fits an SInt16. Appending 20 bytes to
    // a cell of 32760 takes only the first 7.
    SInt32 start = l.starts[i], end = l.starts[i + 1];
    SInt32 old = end - start;
    SInt32 keep = append ? old : 0;
    length = std::clamp<SInt32>(length, 0, 32767 - keep);
    SInt32 delta = keep + length - old;
    if (append)
        l.data.insert(l.data.begin() + end, bytes, bytes + length);
    else if (delta == 0) {
        // Bytes of the same length are written in place and no other cell moves. The test keeps
        // memcpy from getting a null pointer when an empty cell is cleared.
        if (length > 0) std::memcpy(l.data.data() + start, bytes, std::size_t(length));
    }
    else {
        l.data.erase(l.data.begin() + start, l.data.begin() + end);
        l.data.insert(l.data.begin() + start, bytes, bytes + length);
    }
    // Every later cell moves by the change in length: replacing 3 bytes by 5 adds 2 to each start
    // after this cell, the end of the data included.
    if (delta != 0)
        for (std::size_t k = i + 1; k < l.starts.size(); ++k) l.starts[k] += delta;
}

void setcell(const void* dataPtr, SInt16 dataLength, Cell cell, ListHandle id, bool append) {
    listrec* l = find(id);
    if (!l || !l->inside(cell)) return;
    // A null pointer counts as no bytes: it clears the cell, or appends nothing. LClrCell relies
    // on this.
    SInt32 n = dataPtr ? std::max<SInt16>(dataLength, 0) : 0;
    putcell(*l, l->index(cell), static_cast<const UInt8*>(dataPtr), n, append);
    if (l->drawing && shown(*l, cell)) {
        drawscope scope(*l);
        drawcell(id, *l, cell, lDrawMsg);
    }
}

} // namespace

SInt32 LAddRow(SInt32 count, SInt32 rowNum, ListHandle list) { return addcells(count, rowNum, list, true); }
void LDelRow(SInt32 count, SInt32 rowNum, ListHandle list) { delcells(count, rowNum, list, true); }
SInt32 LAddColumn(SInt32 count, SInt32 colNum, ListHandle list) { return addcells(count, colNum, list, false); }
void LDelColumn(SInt32 count, SInt32 colNum, ListHandle list) { delcells(count, colNum, list, false); }

void LSetCell(const void* dataPtr, SInt16 dataLength, Cell cell, ListHandle list) {
    setcell(dataPtr, dataLength, cell, list, false);
}

void LAddToCell(const void* dataPtr, SInt16 dataLength, Cell cell, ListHandle list) {
    setcell(dataPtr, dataLength, cell, list, true);
}

void LClrCell(Cell cell, ListHandle list) { setcell(nullptr, 0, cell, list, false); }

// On entry dataLength holds the room at dataPtr, on return the number of bytes given; longer cells
// are cut off. A missing cell gives 0.
void LGetCell(void* dataPtr, SInt16* dataLength, Cell cell, ListHandle list) {
    if (!dataLength) return;
    std::span<const UInt8> bytes = LGetCellData(cell, list);
    SInt16 n = SInt16(std::min<std::size_t>(bytes.size(), std::size_t(std::max<SInt16>(*dataLength, 0))));
    if (n > 0 && dataPtr) std::memcpy(dataPtr, bytes.data(), std::size_t(n));
    *dataLength = n;
}

// The offset counts from the start of the bytes that GetListData returns. A missing cell gives
// offset -1 and length 0.
void LGetCellDataLocation(SInt32* offset, SInt16* length, Cell cell, ListHandle id) {
    listrec* l = find(id);
    bool ok = l && l->inside(cell);
    if (offset) *offset = ok ? l->starts[l->index(cell)] : -1;
    if (length) *length = ok ? SInt16(celllength(*l, l->index(cell))) : 0;
}

// The span points into the list's own storage, so it must not be used after cells are changed,
// added or deleted, or after the list is disposed.
std::span<const UInt8> LGetCellData(Cell cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !l->inside(cell)) return {};
    std::size_t i = l->index(cell);
    return std::span<const UInt8>(l->data.data() + l->starts[i], std::size_t(celllength(*l, i)));
}

std::span<const UInt8> GetListData(ListHandle id) {
    listrec* l = find(id);
    return l ? std::span<const UInt8>(l->data) : std::span<const UInt8>();
}

void LSetSelect(Boolean setIt, Cell cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !l->inside(cell)) return;
    std::size_t i = l->index(cell);
    bool want = setIt != 0;
    // Empty cells can't be selected under this flag, but one that already is can still be
    // deselected.
    if (want && (l->selflags & lNoNilHilite) && celllength(*l, i) == 0) return;
    if ((l->selected[i] != 0) == want) return;
    l->selected[i] = want;
    if (l->drawing && shown(*l, cell)) {
        drawscope scope(*l);
        drawcell(id, *l, cell, lHiliteMsg);
    }
}

// Without next it tests just the given cell. With next it searches in reading order and starts at
// the given cell itself, so a loop over the selection must step on, as with LNextCell, before it
// asks again.
Boolean LGetSelect(Boolean next, Cell* cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !cell) return false;
    if (!next) return l->inside(*cell) && l->selected[l->index(*cell)];
    Cell c{std::max<SInt32>(cell->v, 0), std::max<SInt32>(cell->h, 0)};
    // A column past the right end means the start of the next row; in 3 columns, (2, 3) becomes
    // (3, 0).
    if (c.h >= l->columns()) c = Cell{c.v + 1, 0};
    if (!l->inside(c)) return false;
    auto from = l->selected.begin() + std::ptrdiff_t(l->index(c));
    auto it = std::find(from, l->selected.end(), UInt8(1));
    if (it == l->selected.end()) return false;
    std::size_t i = std::size_t(it - l->selected.begin());
    *cell = Cell{SInt32(i / std::size_t(l->columns())), SInt32(i % std::size_t(l->columns()))};
    return true;
}

// With both directions it walks in reading order and wraps at the end of a row; with one it stops
// at the edge. At the end it returns false and leaves the cell unchanged.
Boolean LNextCell(Boolean hNext, Boolean vNext, Cell* cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !cell) return false;
    Cell c = *cell;
    if (hNext && vNext) {
        if (c.h + 1 < l->columns())
            ++c.h;
        else {
            c.h = 0;
            ++c.v;
        }
    } else if (hNext) {
        ++c.h;
    } else if (vNext) {
        ++c.v;
    } else {
        return false;
    }
    if (!l->inside(c)) return false;
    *cell = c;
    return true;
}

// Handles a press until the button is released, and returns whether it was the second of a double
// click. Presses in the bars or outside the view return false and don't count as clicks.
Boolean LClick(Point where, UInt16 modifiers, ListHandle id) {
    listrec* l = find(id);
    if (!l) return false;
    PortGuard guard(l->port);
    if (l->window) {
        ControlRef bar = 0;
        // The bars lie outside the view, so they are tested before the view is.
        FindControl(where, l->window, &bar);
        if (bar && (bar == l->vbar || bar == l->hbar)) {
            TrackControl(bar, where, baraction);
            return false;
        }
    }
    if (!PtInRect(where, &l->view)) return false;
    Cell clicked = vellists::cellat(where, l->view, l->cellsize, Cell{l->visible.top, l->visible.left});
    SInt32 now = SInt32(TickCount());
    bool inside = l->inside(clicked);
    // The unsigned difference stays right when the tick count wraps. As a drag updates lastclick,
    // the second press must hit the cell where the first one ended.
    bool twice = inside && clicked == l->lastclick && UInt32(now) - UInt32(l->clicktime) <= GetDblTime();
    l->lastclick = clicked;
    l->clicktime = now;
    l->clickloc = where;
    vellists::Grid start;
    if (inside) {
        // Taken before the first change: each later step of the drag is worked out from this
        // snapshot.
        start = gridof(*l);
        setselection(id, *l, vellists::trackselection(start, clicked, clicked, l->selflags, modifiers));
    }
    Cell current = clicked;
    while (StillDown()) {
        if (!(l = find(id))) return false;
        if (l->clickloop && !l->clickloop()) break;
        // The click loop is the caller's code and may have disposed of the list.
        if (!(l = find(id))) return false;
        Point mouse;
        GetMouse(&mouse);
        // Outside the view the list scrolls a cell at a time toward the mouse.
        SInt32 dv = mouse.v < l->view.top ? -1 : mouse.v >= l->view.bottom ? 1 : 0;
        SInt32 dh = mouse.h < l->view.left ? -1 : mouse.h >= l->view.right ? 1 : 0;
        if (dv || dh) scrollto(id, *l, SInt64(l->visible.top) + dv, SInt64(l->visible.left) + dh);
        // A press in the view but beyond the last cell still scrolls, but selects nothing.
        if (!inside) continue;
        // A mouse outside the view counts as on its nearest edge pixel, so the drag takes in each
        // row that scrolls into sight there. clampcell then handles the blank area behind the last
        // cell.
        Point pinned{std::clamp<SInt16>(mouse.v, l->view.top, SInt16(l->view.bottom - 1)),
                     std::clamp<SInt16>(mouse.h, l->view.left, SInt16(l->view.right - 1))};
        Cell over = clampcell(*l, vellists::cellat(pinned, l->view, l->cellsize, Cell{l->visible.top, l->visible.left}));
        if (over == current) continue;
        current = over;
        l->lastclick = current;
        setselection(id, *l, vellists::trackselection(start, clicked, current, l->selflags, modifiers));
    }
    return twice;
}

Cell LLastClick(ListHandle id) {
    listrec* l = find(id);
    return l ? l->lastclick : Cell{-1, -1};
}

// Cells are limited to the region, but the bars are drawn whole.
void LUpdate(RgnHandle updateRgn, ListHandle id) {
    listrec* l = find(id);
    if (!l || !l->drawing) return;
    updatecells(id, *l, updateRgn);
    if (!(l = find(id))) return;
    PortGuard guard(l->port);
    for (ControlRef bar : {l->vbar, l->hbar})
        if (bar) Draw1Control(bar);
}

void LDraw(Cell cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !l->drawing || !l->inside(cell) || !shown(*l, cell)) return;
    drawscope scope(*l);
    drawcell(id, *l, cell, lDrawMsg);
}

// Only sets the flag. Changes made while it was off show at the next drawing of the cells, for
// instance by LUpdate.
void LSetDrawingMode(Boolean drawIt, ListHandle id) {
    if (listrec* l = find(id)) l->drawing = drawIt;
}

// Columns come first here, while scrollto takes the row first.
void LScroll(SInt32 dCols, SInt32 dRows, ListHandle id) {
    listrec* l = find(id);
    if (!l) return;
    scrollto(id, *l, SInt64(l->visible.top) + dRows, SInt64(l->visible.left) + dCols);
}

void LAutoScroll(ListHandle id) {
    listrec* l = find(id);
    if (!l) return;
    Cell c{};
    if (!LGetSelect(true, &c, id)) return;
    // A cell only partly in view doesn't count as visible: with 6 full rows from row 0, row 6 is
    // cut off and is scrolled to. The selected cell goes to the top left, or as near as the end of
    // the list allows.
    if (shown(*l, c) && c.v < l->visible.top + l->fullrows() && c.h < l->visible.left + l->fullcolumns()) return;
    scrollto(id, *l, c.v, c.h);
}

void LActivate(Boolean act, ListHandle id) {
    listrec* l = find(id);
    if (!l || l->active == (act != 0)) return;
    l->active = act;
    for (ControlRef bar : {l->vbar, l->hbar})
        if (bar) HiliteControl(bar, act ? 0 : 255);
}

void LSize(SInt16 width, SInt16 height, ListHandle id) {
    listrec* l = find(id);
    if (!l || width <= 0 || height <= 0) return;
    l->view.right = SInt16(l->view.left + width);
    l->view.bottom = SInt16(l->view.top + height);
    placebars(*l);
    afterresize(id, *l);
}

void LCellSize(Point cellSize, ListHandle id) {
    listrec* l = find(id);
    if (!l) return;
    if (cellSize.v <= 0) {
        // The height comes from the font of the list's port, so that port is set for the
        // measurement.
        PortGuard guard(l->port);
        cellSize.v = std::max<SInt16>(1, listdefaultcellheight());
    }
    if (cellSize.h <= 0)
        cellSize.h = SInt16(std::max<SInt32>(1, (l->view.right - l->view.left) / std::max<SInt32>(1, l->columns())));
    l->cellsize = cellSize;
    afterresize(id, *l);
}

// Gives an empty rectangle for a cell out of view. One partly in view gets its full rectangle,
// which may reach beyond the view.
void LRect(Rect* cellRect, Cell cell, ListHandle id) {
    if (!cellRect) return;
    listrec* l = find(id);
    *cellRect = l && shown(*l, cell) ? cellrect(*l, cell) : Rect{};
}

// Searches in reading order from the given cell on, that cell included, and stores the first
// match. A search procedure returns 0 for a match, as IdenticalText does. Without a match the cell
// is left unchanged.
Boolean LSearch(const void* dataPtr, SInt16 dataLength, ListSearchProcPtr searchProc, Cell* cell, ListHandle id) {
    listrec* l = find(id);
    if (!l || !cell) return false;
    Cell c{std::max<SInt32>(cell->v, 0), std::max<SInt32>(cell->h, 0)};
    if (c.h >= l->columns()) c = Cell{c.v + 1, 0};
    if (!l->inside(c)) return false;
    SInt16 n = std::max<SInt16>(dataLength, 0);
    for (std::size_t i = l->index(c); i + 1 < l->starts.size(); ++i) {
        if (!(l = find(id))) return false;
        const UInt8* bytes = l->data.data() + l->starts[i];
        SInt16 length = SInt16(celllength(*l, i));
        SInt16 result = searchProc ? searchProc(bytes, dataPtr, length, n) : IdenticalText(bytes, dataPtr, length, n);
        if (result == 0) {
            if (!(l = find(id))) return false;
            *cell = Cell{SInt32(i / std::size_t(l->columns())), SInt32(i % std::size_t(l->columns()))};
            return true;
        }
    }
    return false;
}

Boolean IsValidList(ListHandle list) { return find(list) != nullptr; }

// Like the other getters that fill a caller's variable, it gives zeros for a stale id, accepts
// null, and returns the pointer it was given.
Rect* GetListViewBounds(ListHandle id, Rect* view) {
    listrec* l = find(id);
    if (view) *view = l ? l->view : Rect{};
    return view;
}

// Unlike LSize, this draws no cells; the caller has to update the list afterwards. An empty
// rectangle is ignored.
void SetListViewBounds(ListHandle id, const Rect* view) {
    listrec* l = find(id);
    if (!l || !view || view->bottom <= view->top || view->right <= view->left) return;
    l->view = *view;
    placebars(*l);
    l->visible.top = vellists::scrolllimit(l->visible.top, l->rows(), l->fullrows());
    l->visible.left = vellists::scrolllimit(l->visible.left, l->columns(), l->fullcolumns());
    setvisible(*l);
    setbars(*l);
}

GrafPtr GetListPort(ListHandle id) {
    listrec* l = find(id);
    return l ? l->port : GrafPtr();
}

// The cell size and indent taken from the old port's font stay as they are.
void SetListPort(ListHandle id, GrafPtr port) {
    if (listrec* l = find(id)) l->port = port;
}

ListBounds* GetListDataBounds(ListHandle id, ListBounds* bounds) {
    listrec* l = find(id);
    if (bounds) *bounds = l ? l->bounds : ListBounds{};
    return bounds;
}

// May reach past the data: 3 rows in a view with room for 7 give a bottom of 7.
ListBounds* GetListVisibleCells(ListHandle id, ListBounds* visible) {
    listrec* l = find(id);
    if (visible) *visible = l ? l->visible : ListBounds{};
    return visible;
}

Point* GetListCellSize(ListHandle id, Point* size) {
    listrec* l = find(id);
    if (size) *size = l ? l->cellsize : Point{};
    return size;
}

Point* GetListCellIndent(ListHandle id, Point* indent) {
    listrec* l = find(id);
    if (indent) *indent = l ? l->indent : Point{};
    return indent;
}

void SetListCellIndent(ListHandle id, Point* indent) {
    listrec* l = find(id);
    if (l && indent) l->indent = *indent;
}

Boolean GetListActive(ListHandle id) {
    listrec* l = find(id);
    return l && l->active;
}

Boolean GetListDrawingMode(ListHandle id) {
    listrec* l = find(id);
    return l && l->drawing;
}

SInt8 GetListSelectionFlags(ListHandle id) {
    listrec* l = find(id);
    return l ? l->selflags : SInt8(0);
}

// Acts on later clicks and selections; cells already selected stay so, even when the new flags
// would not allow them.
void SetListSelectionFlags(ListHandle id, SInt8 flags) {
    if (listrec* l = find(id)) l->selflags = flags;
}

SInt32 GetListRefCon(ListHandle id) {
    listrec* l = find(id);
    return l ? l->refcon : 0;
}

void SetListRefCon(ListHandle id, SInt32 refCon) {
    if (listrec* l = find(id)) l->refcon = refCon;
}

Handle GetListUserHandle(ListHandle id) {
    listrec* l = find(id);
    return l ? l->user : Handle();
}

void SetListUserHandle(ListHandle id, Handle userHandle) {
    if (listrec* l = find(id)) l->user = userHandle;
}

SInt32 GetListClickTime(ListHandle id) {
    listrec* l = find(id);
    return l ? l->clicktime : 0;
}

// LClick measures the next press against this time, so setting it can make or prevent a double
// click on the same cell.
void SetListClickTime(ListHandle id, SInt32 time) {
    if (listrec* l = find(id)) l->clicktime = time;
}

// The point of the last press inside the view, as it was passed to LClick; dragging doesn't change
// it.
Point* GetListClickLocation(ListHandle id, Point* where) {
    listrec* l = find(id);
    if (where) *where = l ? l->clickloc : Point{};
    return where;
}

// Gives 0 when the list has no such bar: it was not asked for, the list has no window, or the
// control could not be made.
ControlRef GetListVerticalScrollBar(ListHandle id) {
    listrec* l = find(id);
    return l ? l->vbar : 0;
}

ControlRef GetListHorizontalScrollBar(ListHandle id) {
    listrec* l = find(id);
    return l ? l->hbar : 0;
}

// LClick calls it on each pass while the button is down and stops tracking when it returns false.
// Null takes it away.
void SetListClickLoop(ListHandle id, ListClickLoopProcPtr clickLoop) {
    if (listrec* l = find(id)) l->clickloop = clickLoop;
}

WindowRef GetListWindow(ListHandle id) {
    listrec* l = find(id);
    return l ? l->window : 0;
}
