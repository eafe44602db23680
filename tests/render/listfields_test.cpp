// List fields drawn and loaded in a card window of their own: the rows of a
// field's lines, the full last page of a scrolling list, the text tool,
// ellipsis cells, a card change, and golden images of plain, scrolling,
// selected and dimmed lists.
#include "platform/lists.h"
#include "render/fields.h"
#include "render/lists.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rendertest;

// The handle is built from the textrec of the record passed in, so a caller holding an old copy of
// a part gets the list as it was in that copy.
ListHandle listof(const spot& s) { return ListHandle(s.textrec); }

// Gives no rows both for a field without a valid list and for a list that has none, so callers
// that must tell the two apart test IsValidList themselves.
std::vector<std::string> rowsof(const spot& s) {
    std::vector<std::string> out;
    const ListHandle list = listof(s);
    if (!IsValidList(list)) return out;
    ListBounds b{};
    GetListDataBounds(list, &b);
    // The bottom of the data bounds is one past the last row, and a Cell is given row first, then
    // column.
    for (SInt32 r = 0; r < b.bottom; ++r) {
        const auto bytes = LGetCellData(Cell{r, 0}, list);
        out.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return out;
}

// Asks for the visible cells without testing the handle, so the part must have a live list.
SInt32 firstrow(const spot& s) {
    ListBounds v{};
    GetListVisibleCells(listof(s), &v);
    return v.top;
}

// The scroll lies as an unsigned value at offset 4 of the part's area; it is made signed here to
// compare directly with row numbers.
SInt16 storedscroll(const spot& s) { return SInt16(spotarea<UInt16>(s, 4)); }

// The last line ends in a return too, and since a final return opens no further row, lines(40)
// loads as exactly 40 rows.
std::string lines(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "line " + std::to_string(i) + "\r";
    return t;
}

// Rows are split at returns: a return at the very end adds no row, while returns at the start give
// empty ones, so "\r\rthree" makes three rows, the first two empty.
TEST(ListFields, RowsAreTheFieldsLines) {
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r", {"one"}},
        {"one\rtwo", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"\r\rthree", {"", "", "three"}},
    };
    CardWindow window(200, 150);
    for (const auto& c : cases) {
        spot s = part(302, rect(10, 10, 150, 100));
        s.contents = packedtext(c.text);
        // The first load passes 0, as the part has no list yet; the later load over the same list
        // passes 1.
        forcelistload(&s, 0);
        EXPECT_EQ(rowsof(s), c.rows) << c.text;
        // Loaded again over the same list, with fewer lines.
        DisposeHandle(s.contents);
        // One short line replaces up to three rows, so a reload that only overwrote cells would
        // leave old rows behind and fail the comparison.
        s.contents = packedtext("x");
        forcelistload(&s, 1);
        EXPECT_EQ(rowsof(s), std::vector<std::string>{"x"}) << c.text;
        // Turning list mode off disposes of the list but not the text, which the test still owns
        // and releases itself.
        setlistmode(&s, false);
        EXPECT_FALSE(IsValidList(listof(s)));
        DisposeHandle(s.contents);
    }
}

// A scrolling list of 40 rows whose view shows about six: scrolled past
// its end, it shows a full last page. Loading keeps the scroll it had
// before; drawing takes the row it shows.
TEST(ListFields, AScrollingListKeepsItsLastPageFull) {
    CardWindow window(200, 150);
    spot s = part(303, rect(10, 10, 150, 100));
    s.contents = packedtext(lines(40));
    // Row 38 at the top would show only rows 38 and 39 of 40. With about six rows in view the list
    // has to stop near row 34 instead, and the stored scroll has to follow it there.
    setspotarea<UInt16>(s, 4, 38);
    forcelistload(&s, 0);
    const ListHandle list = listof(s);
    ASSERT_TRUE(IsValidList(list));
    ListBounds visible{};
    GetListVisibleCells(list, &visible);
    const SInt32 shown = visible.bottom - visible.top;
    EXPECT_EQ(firstrow(s) + shown >= 40, true);
    EXPECT_LT(firstrow(s), 38);
    EXPECT_EQ(storedscroll(s), firstrow(s));  // the row it shows
    // Lines deleted: drawn, the page is full again and the scroll is the
    // row the list shows after its scroll.
    DisposeHandle(s.contents);
    // The stored scroll now points beyond the new last row, 19. The load alone need not mend that,
    // so the checks come only after drawthelist.
    s.contents = packedtext(lines(20));
    forcelistload(&s, 1);
    drawthelist(&s, Handle(), 0);
    // The visible cells are read again because the earlier bounds describe the list before its
    // rows were replaced and it scrolled.
    GetListVisibleCells(list, &visible);
    EXPECT_GE(firstrow(s) + (visible.bottom - visible.top), 20);
    EXPECT_LE(firstrow(s), 20);
    EXPECT_EQ(storedscroll(s), firstrow(s));
    setlistmode(&s, false);
    DisposeHandle(s.contents);
}

TEST(ListFields, UnderTheTextToolAListFieldIsPlain) {
    CardWindow window(200, 150);
    window.settool(605);
    spot s = part(302, rect(10, 10, 150, 100));
    s.contents = packedtext("one\rtwo");
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one braced list.
    for (auto call : {+[](spot* p) { forcelistload(p, 0); }, +[](spot* p) { setlistmode(p, true, 303); },
                      +[](spot* p) { drawthelist(p, Handle(), 0); }}) {
        // The same part goes through all three calls, so each must leave textrec at 0 for the next
        // one to start without a list.
        call(&s);
        EXPECT_EQ(s.textrec, 0u);
    }
    DisposeHandle(s.contents);
}

TEST(ListFields, GoingToAnotherCardDeselectsAndScrollsToTheTop) {
    CardWindow window(200, 150);
    spot s = part(303, rect(10, 10, 150, 100));
    s.contents = packedtext(lines(30));
    forcelistload(&s, 0);
    const ListHandle list = listof(s);
    LSetSelect(true, Cell{3, 0}, list);
    LScroll(0, 10, list);
    // The stored scroll is set to match the list's own, so that both have something to lose:
    // cleanlist must reset the list and the number in the part alike.
    setspotarea<UInt16>(s, 4, 10);
    window.add(window.card(), s);
    cleanlist();
    // cleanlist is handed no part and works on those in the window, so the result is read back
    // from the card's entry and not from s.
    const spot after = loadentry<spot>(window.card(), 0);
    // With true as its first argument LGetSelect searches onward from the given cell, so starting
    // at row 0 a false answer means that no row is selected.
    Cell c{0, 0};
    EXPECT_FALSE(LGetSelect(true, &c, list));
    EXPECT_EQ(firstrow(after), 0);
    EXPECT_EQ(storedscroll(after), 0);
    // setlistmode changes only the copy it is given; storing that copy back keeps the card's entry
    // from naming a list that has been disposed of.
    spot gone = after;
    setlistmode(&gone, false);
    storeentry(window.card(), 0, gone);
}

// A cell narrower than the ellipsis shows nothing; a long line ends in it.
TEST(ListFields, LongLinesEndInAnEllipsis) {
    const struct {
        int width;
        const char* text;
        bool inked;     // anything drawn at all
        bool ellipsis;  // the last drawn column is the ellipsis's
    } cases[] = {
        {120, "short", true, false},
        {120, "a line far too long to be shown whole in this cell", true, true},
        {8, "wide", false, false},
    };
    for (const auto& c : cases) {
        CardWindow window(200, 60);
        window.erase();
        spot s = part(302, rect(10, 10, 10 + c.width, 40));
        s.contents = packedtext(c.text);
        drawthelist(&s, Handle(), 0);
        int rightmost = -1;
        // The scan stays two pixels inside the field's rectangle, so the border is not taken for
        // text. For the 8 wide field that leaves columns 12 to 15.
        for (int v = 12; v < 38; ++v)
            for (int h = 12; h < 10 + c.width - 2; ++h)
                if ((window.pixel(h, v) & 0x808080) == 0) rightmost = std::max(rightmost, h);
        // A pixel counts as ink when the top bit of red, green and blue is clear, that is, when
        // each is below 128; pale smoothing at the edge of a letter is passed over.
        EXPECT_EQ(rightmost >= 0, c.inked) << c.text;
        if (c.ellipsis) {
            EXPECT_LE(rightmost, 10 + c.width - 5) << c.text;
        }
        setlistmode(&s, false);
        DisposeHandle(s.contents);
    }
}

TEST(ListFields, Goldens) {
    const struct {
        const char* name;
        UInt16 style;
        int rows;
        std::vector<SInt32> selected;
        bool dimmed;
    } cases[] = {
        {"plain", 302, 5, {}, false},
        {"scrolling", 303, 30, {}, false},
        {"selected", 303, 30, {1, 2}, false},
        {"dimmed", 302, 5, {}, true},
    };
    for (const auto& c : cases) {
        CardWindow window(160, 100);
        window.erase();
        spot s = part(c.style, rect(10, 10, 150, 90));
        s.contents = packedtext(lines(c.rows));
        // Dimming takes both halves: the part's autodim flag and the suspended state set on the
        // next line, which must be in place before the field is loaded and drawn.
        if (c.dimmed) s.flags |= spotautodim;
        mainglobals.suspended = c.dimmed ? 1 : 0;
        forcelistload(&s, 0);
        // Rows can be selected only once the load has made the list, and must be selected before
        // the field is drawn for the image to show them.
        for (SInt32 r : c.selected) LSetSelect(true, Cell{r, 0}, listof(s));
        LowDrawField(&s, 0, Handle(), 0, 32);
        EXPECT_TRUE(testsupport::matchesgolden(std::string("render/list-") + c.name,
                                               testsupport::capture(window.world()),
                                               {.channel = 8, .differingfraction = 0.002}))
            << c.name;
        // The suspended state is global and would dim the lists of later cases and tests if it
        // stayed set.
        mainglobals.suspended = 0;
        setlistmode(&s, false);
        DisposeHandle(s.contents);
    }
}

} // namespace

namespace {

// The rows and the scroll of a field's temporary list, read whatever the
// stored scroll says.
std::vector<std::string> rowsoflist(ListHandle list) {
    // Unlike rowsof this takes the list itself, since a temporary list is not recorded in the
    // part, and it expects a valid handle.
    std::vector<std::string> out;
    ListBounds b{};
    GetListDataBounds(list, &b);
    for (SInt32 r = 0; r < b.bottom; ++r) {
        const auto bytes = LGetCellData(Cell{r, 0}, list);
        out.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return out;
}

} // namespace

// A stored scroll beyond the rows is cut to the row count, not to the last row's index: 9 over
// five rows becomes 5, and 7 over no rows becomes 0. Empty text still gives a list, while the text
// tool or a style that is not a list gives none.
TEST(ListFields, ATemporaryListOfTheStoredLines) {
    const struct {
        const char* name;
        UInt16 style;
        UInt16 tool;
        std::string text;
        UInt16 scroll;
        bool made;
        size_t rows;
        SInt16 scrollafter;
    } cases[] = {
        {"three lines", 302, 100, "one\rtwo\rthree", 1, true, 3, 1},
        {"scroll past the rows", 303, 100, lines(5), 9, true, 5, 5},
        {"empty text", 303, 100, "", 7, true, 0, 0},
        {"text tool", 302, 605, "one", 0, false, 0, 0},
        {"not a list", 301, 100, "one", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        CardWindow window(200, 150);
        window.settool(c.tool);
        spot s = part(c.style, rect(10, 10, 150, 100));
        s.contents = packedtext(c.text);
        setspotarea<UInt16>(s, 4, c.scroll);
        // This value at offset 6 of the part's area has to reappear as the selection flags of the
        // temporary list, which is checked below.
        setspotarea<UInt16>(s, 6, 0x40);  // one row at a time
        const ListHandle list = fudgealistrec(&s);
        EXPECT_EQ(list != 0, c.made) << c.name;
        if (list) {
            EXPECT_EQ(rowsoflist(list).size(), c.rows) << c.name;
            EXPECT_EQ(storedscroll(s), c.scrollafter) << c.name;
            EXPECT_EQ(UInt8(GetListSelectionFlags(list)), 0x40) << c.name;
            EXPECT_EQ(s.textrec, 0u) << c.name;  // the field keeps no list
            // The caller owns the temporary list. setlistmode could not find it, as textrec stays
            // 0, so it has to be disposed of here.
            LDispose(list);
        }
        DisposeHandle(s.contents);
    }
    // A field with a live list has no temporary one.
    CardWindow window(200, 150);
    spot s = part(302, rect(10, 10, 150, 100));
    s.contents = packedtext("one\rtwo");
    forcelistload(&s, 0);
    ASSERT_TRUE(IsValidList(listof(s)));
    // The live list must also come through the refused call unchanged, which the comparison of its
    // rows then shows.
    EXPECT_FALSE(fudgealistrec(&s));
    EXPECT_EQ(rowsoflist(listof(s)), (std::vector<std::string>{"one", "two"}));
    setlistmode(&s, false);
    DisposeHandle(s.contents);
}

// Font, face, mode, size and colour are each changed to a different value after the save, so an
// attribute left out of the saving or the restoring shows up in its own check.
TEST(ListFields, TextStateIsSavedAndRestored) {
    CardWindow window(60, 40);
    TextFont(4);
    TextFace(bold | italic);
    TextMode(srcOr);
    TextSize(18);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    TextState saved{};
    GetTextState(&saved);
    TextFont(3);
    TextFace(normal);
    TextMode(srcXor);
    TextSize(9);
    ForeColor(blackColor);
    SetTextState(&saved);
    const GrafPtr port = GetQDPort();
    EXPECT_EQ(GetPortTextFont(port), 4);
    EXPECT_EQ(SInt16(GetPortTextFace(port)), SInt16(bold | italic));
    EXPECT_EQ(GetPortTextMode(port), srcOr);
    EXPECT_EQ(GetPortTextSize(port), 18);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore, red);
}

namespace {

// These live outside the test because the text procedure is a plain function pointer and has no
// other way to hand back what it saw.
UInt32 seenpart = 0, seenlist = 0;
// Reads the record while text is being drawn, the only moment at which part and list are filled
// in, then passes the call on so that the text still appears.
void notetext(SInt16 count, const void* text, Point numer, Point denom) {
    std::memcpy(&seenpart, deref(mainglobals.glblres) + offsetof(glbldata, part), 4);
    std::memcpy(&seenlist, deref(mainglobals.glblres) + offsetof(glbldata, list), 4);
    QDGetStandardTextProc()(count, text, numer, denom);
}

} // namespace

// While a list draws, 'glbl' 128 names the part and the list after the
// record's address; afterwards both are 0 again and the address is untouched.
TEST(ListFields, ADrawingListIsPublishedInTheGlobalsRecord) {
    CardWindow window(200, 150);
    mainglobals.glblres = NewHandleClear(sizeof(glbldata));
    derefas<glbldata>(mainglobals.glblres)->globals = &mainglobals;
    // The record is filled with the standard procedures first and only the text one is replaced.
    // It lives on the stack, so the port must let go of it before the test ends.
    QDProcs procs{};
    SetStdCProcs(&procs);
    procs.textProc = notetext;
    SetPortGrafProcs(window.world(), &procs);
    spot s = part(302, rect(10, 10, 150, 100));
    s.id = 17;
    s.contents = packedtext("one\rtwo");
    // Cleared so that the values checked below can only come from this drawing.
    seenpart = seenlist = 0;
    drawthelist(&s, Handle(), 0);
    SetPortGrafProcs(window.world(), nullptr);
    EXPECT_EQ(seenpart, 17u);
    EXPECT_EQ(seenlist, listof(s).id);
    glbldata after{};
    std::memcpy(&after, deref(mainglobals.glblres), sizeof after);
    EXPECT_EQ(after.globals, &mainglobals);
    EXPECT_EQ(after.part, 0u);
    EXPECT_EQ(after.list, 0u);
    setlistmode(&s, false);
    DisposeHandle(s.contents);
    DisposeHandle(mainglobals.glblres);
    // The global must not keep a handle that was just disposed of, since later drawings publish
    // their lists through it.
    mainglobals.glblres = Handle();
}
