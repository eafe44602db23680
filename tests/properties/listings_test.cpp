// The property listings of parts over card 1 of window 1 of the object world
// (button ID 5 "OK", field ID 6 "Log", button ID 7, graphic ID 8 "Line"):
// each part is given a style and settings, and its whole listing is compared
// with the text its kind's table gives.
#include "foundation/convert.h"
#include "properties/properties.h"
#include "render/spot.h"
#include "tests/objects/world.h"

#include <cstring>

namespace {

// Drives the listing tests by rewriting a part in place and then asking for its properties through
// a statement. shape stores into mainglobals.curwind.cardspots, the part list of the open window's
// card, and listing makes props::proprops read from there, so shape has to run first. Indexes 0 to
// 3 are button 1, field 1, button 2 and graphic 1. Expected texts built by lines are compared
// whole, so the order, spelling and letter case of the listing all count.
class Listings : public ObjectWorld {
protected:
    // Gives part i of the card's list the style and flags, cleared drawing
    // settings, the rectangle 0,0,80,20 and whatever edit adds.
    static void shape(int i, UInt16 style, UInt32 flags, void (*edit)(spot&) = nullptr) {
        Handle list = mainglobals.curwind.cardspots;
        // The local spot is edited apart from the list, and the edits take effect only when
        // storeentry puts it back under the same index.
        spot s = loadentry<spot>(list, i);
        s.style = style;
        s.flags = flags;
        // Rect takes top, left, bottom, right, while the listing prints left, top, right, bottom.
        // {0, 0, 20, 80} is therefore listed as rect,0,0,80,20 with width 80 and height 20.
        s.rect = Rect{0, 0, 20, 80};
        std::memset(s.draw, 0, sizeof s.draw);
        std::memset(s.pen, 0, sizeof s.pen);
        // The edit runs after the defaults are in place, so it can replace them, the rectangle
        // included. The patterns are not reset here; a test that depends on their bytes clears
        // them in its edit.
        if (edit) edit(s);
        storeentry(list, i, s);
    }
    // Returns the status of proprops. On an error out keeps what it held, so callers assert the
    // status before they look at the text.
    SInt16 listing(const std::string& statement, std::string* out) {
        // The tokens and the text handed to proprops belong to w, which therefore has to live
        // until the call is over.
        Words w(statement);
        Handle vars = NewHandle(0);
        fred value{};
        SInt32 used = 0;
        const SInt16 err = props::proprops(nullptr, w.atoms(), w.text(), vars, &used, &value);
        // Released before the status is looked at, so that the early return does not leave the
        // empty variable handle behind.
        dumpvars(vars);
        if (err) return err;
        Handle h{};
        EXPECT_EQ(fredtonewh(&value, &h), 0);
        *out = textof(h);
        DisposeHandle(h);
        disposfred(&value);
        return 0;
    }
    // Lines written one per element, joined by returns.
    static std::string lines(std::initializer_list<const char*> l, bool finalreturn) {
        std::string s;
        for (const char* line : l) s += std::string(line) + "\r";
        // Drops the return after the last line, for listings that end without one. It needs at
        // least one line in l, since pop_back on an empty string is undefined.
        if (!finalreturn) s.pop_back();
        return s;
    }
};

TEST_F(Listings, PlainRectangleButtonOnACard) {
    shape(0, 200, 0x1 | 0x4, [](spot& s) {
        // Negative edges and odd sizes test the derived lines: width is 76 + 5 = 81, height is 18
        // + 3 = 21, and the location is the centre with its half dropped, 71 / 2 = 35 and 15 / 2 =
        // 7.
        s.rect = Rect{-3, -5, 18, 76};
        // This pen entry is the one listed as shadow,2.
        s.pen[3] = 2;
        // Colours are stored one less than they are listed, so the byte 4 appears as fillBack,5
        // and the cleared ones as 1.
        setspotbyte(s, spotfield::fillback, 4);
        // White patterns, entry 7 of a new project's list.
        std::memset(s.fillpat, 0, sizeof s.fillpat);
        std::memset(s.penpat, 0, sizeof s.penpat);
    });
    std::string out;
    ASSERT_EQ(listing("the properties of button 1", &out), 0);
    // The order is the table's own and not strictly alphabetical: style comes between showName and
    // showpen. Buttons and graphics spell showfill and showpen in small letters, where fields have
    // showFill and showPen.
    EXPECT_EQ(out, lines({"allowDrag,false", "allowDrop,false", "autoDim,false", "autoHilite,true",
                          "autoWidth,false", "botRight,76,18", "bottom,18", "default,false", "disabled,false",
                          "fillBack,5", "fillFore,1", "fillPat,7", "focusHilite,false", "height,21", "hilite,false",
                          "icon,0", "id,5", "kind,button", "left,-5", "location,35,7", "locked,false", "name,OK",
                          "number,1", "part,1", "penBack,1", "penFore,1", "penHeight,0", "penPat,7", "penWidth,0",
                          "popArrow,false", "rect,-5,-3,76,18", "right,76", "shadow,2", "showfill,false",
                          "showName,false", "style,rectangle", "showpen,false", "top,-3", "topLeft,-5,-3",
                          "visible,true", "width,81"},
                         true));
}

TEST_F(Listings, NativeSliderHasItsControlLinesAndNoColours) {
    // The style alone does not make a native control; spotversion4 has to be set with it before
    // the part has a value range.
    shape(2, 209, 0x1 | spotversion4, [](spot& s) {
        std::memset(s.fillpat, 0, sizeof s.fillpat);
        std::memset(s.penpat, 0, sizeof s.penpat);
        // A native slider keeps numbers where other parts keep their fill pattern: the value at
        // byte 0, the minimum at 2 and the maximum at 4, each 16 bits wide. They are listed as
        // currentValue,5, minimumValue,1 and maximumValue,10.
        storerec(s.fillpat, SInt16(5));
        storerec(s.fillpat + 2, SInt16(1));
        storerec(s.fillpat + 4, SInt16(10));
        // Likewise, the second byte of the pen pattern holds the number of tick marks.
        s.penpat[1] = 4;
    });
    std::string out;
    // The short form props has to give the same listing as properties does in the other tests.
    ASSERT_EQ(listing("the props of button 2", &out), 0);
    // number counts parts of the same kind and part counts the whole list, so the third part,
    // being the second button, has number,2 and part,3.
    EXPECT_EQ(out, lines({"allowDrag,false", "allowDrop,false", "autoBackground,false", "autoDim,false",
                          "autoHilite,false", "autoWidth,false", "botRight,80,20", "bottom,20", "buttonSize,large",
                          "currentValue,5", "default,false", "disabled,false", "focusHilite,false", "height,20",
                          "hilite,false", "icon,0", "id,7", "kind,button", "left,0", "location,40,10",
                          "locked,false", "maximumValue,10", "minimumValue,1", "name,", "number,2",
                          "orientation,downRight", "part,3", "popArrow,false", "rect,0,0,80,20", "right,80",
                          "shadow,0", "showfill,false", "showName,false", "style,slider", "showpen,false",
                          "tickMarks,4", "top,0", "topLeft,0,0", "visible,true", "width,80"},
                         true));
}

TEST_F(Listings, ScrollingFieldHasItsBarSizeBeforeShadow) {
    // The stored bar size 1 is the one listed as small.
    shape(1, 301, 0x1 | 0x8, [](spot& s) { setspotbyte(s, spotfield::barsize, 1); });
    std::string out;
    ASSERT_EQ(listing("the properties of card field 1", &out), 0);
    // The scrollBarSize line stands between right and shadow, and this style gives no colour,
    // pattern or pen size lines.
    EXPECT_EQ(out, lines({"allowDrag,false", "allowDrop,false", "allowObjects,false", "allowTabs,false",
                          "autoDim,false", "autoTab,false", "botRight,80,20", "bottom,20", "dontSearch,false",
                          "dontWrap,false", "focusHilite,false", "height,20", "id,6", "kind,field", "left,0",
                          "location,40,10", "locked,false", "lockText,true", "name,Log", "number,1", "part,2",
                          "rect,0,0,80,20", "right,80", "scrollBarSize,small", "shadow,0", "showFill,false",
                          "showFrame,false", "showLines,false", "showPen,false", "showRuler,false",
                          "style,scrolling", "tabSize,0", "top,0", "topLeft,0,0", "visible,true",
                          "wideMargins,false", "width,80"},
                         true));
}

TEST_F(Listings, ListFieldHasColoursAndListStyle) {
    shape(1, 302, 0x1);
    std::string out;
    ASSERT_EQ(listing("the properties of card field 1", &out), 0);
    // Compared with the scrolling field, the lines about text, such as lockText, tabSize and
    // wideMargins, give way to colours, patterns, pen sizes and listStyle. shape leaves the
    // patterns alone, so both 7s come from the field as the object world made it.
    EXPECT_EQ(out, lines({"allowDrag,false", "allowDrop,false", "autoDim,false", "botRight,80,20", "bottom,20",
                          "fillBack,1", "fillFore,1", "fillPat,7", "focusHilite,false", "height,20", "id,6",
                          "kind,field", "left,0", "listStyle,selReset", "location,40,10", "locked,false",
                          "name,Log", "number,1", "part,2", "penBack,1", "penFore,1", "penHeight,0", "penPat,7",
                          "penWidth,0", "rect,0,0,80,20", "right,80", "shadow,0", "showFill,false",
                          "showFrame,false", "showPen,false", "style,list", "top,0", "topLeft,0,0",
                          "visible,true", "width,80"},
                         true));
}

TEST_F(Listings, ArcGraphicEndsWithoutAReturn) {
    shape(3, 107, 0x1, [](spot& s) {
        // The angles are 16-bit numbers side by side: the start angle at offset 0 and the arc
        // angle at offset 2.
        setspotarea(s, 0, SInt16(10));
        setspotarea(s, 2, SInt16(90));
    });
    std::string out;
    ASSERT_EQ(listing("the properties of graphic 1", &out), 0);
    // The false passed to lines is the point of this case: a graphic's listing stops right after
    // width,80, where buttons and fields end with a return.
    EXPECT_EQ(out, lines({"allowDrag,false", "allowDrop,false", "arcAngle,90", "autoDim,false", "botRight,80,20",
                          "bottom,20", "clickThrough,false", "clickThroughLevel,0", "fillBack,1", "fillFore,1",
                          "fillPat,7", "focusHilite,false", "height,20", "id,8", "ink,srcCopy", "kind,graphic",
                          "left,0", "location,40,10", "locked,false", "name,Line", "number,1", "opacity,0",
                          "part,4", "penBack,1", "penFore,1", "penHeight,0", "penPat,7", "penWidth,0",
                          "pictureData,false", "rect,0,0,80,20", "right,80", "showfill,false", "showpen,false",
                          "startAngle,10", "style,arc", "themeFill,0", "themePen,0", "top,0", "topLeft,0,0",
                          "visible,true", "width,80"},
                         false));
}

TEST_F(Listings, LineGraphicGivesItsEndPoints) {
    // Point takes the vertical coordinate first, but points are listed horizontal first, so {2, 1}
    // and {40, 30} become 1,2,30,40.
    shape(3, 103, 0x1, [](spot& s) { setspotline(s, Point{2, 1}, Point{40, 30}); });
    std::string out;
    ASSERT_EQ(listing("the properties of graphic 1", &out), 0);
    // The returns on both sides make this match one whole line, and the rect, that ends it shows
    // that the rectangle follows at once.
    EXPECT_NE(out.find("\rpoints,1,2,30,40\rrect,"), std::string::npos) << out;
    EXPECT_EQ(out.find("pictureData"), std::string::npos) << out;
}

TEST_F(Listings, StyleWithoutAWordIs43) {
    // One style that has no word for its style line makes the whole request fail with 43, instead
    // of giving a listing without that line.
    for (UInt16 style : {UInt16(208), UInt16(224), UInt16(227)}) {
        shape(0, style, 0x1);
        std::string out;
        EXPECT_EQ(listing("the properties of button 1", &out), 43) << style;
    }
}

} // namespace

namespace {

using AutoWidth = Listings;

// The fixture is an alias of Listings, which gives these tests a suite name of their own while
// they share shape and the card.
TEST_F(AutoWidth, ARenamedButtonFollowsItsNameByItsRightEdge) {
    // Loads the part again on each call, because the statements change the stored entry and an
    // earlier copy would go stale.
    auto width = [] {
        const spot s = loadentry<spot>(mainglobals.curwind.cardspots, 0);
        return s.rect.right - s.rect.left;
    };
    shape(0, 200, 0x1 | spotautowidth);
    ASSERT_EQ(run("set the name of card button 1 to \"OK OK OK\""), 0);
    const int wide = width();
    EXPECT_GT(wide, 80);
    ASSERT_EQ(run("set the name of card button 1 to \"OK\""), 0);
    // The width moves by the difference between the old and the new name, so returning to the
    // first name brings back exactly 80 and not a width fitted to the text.
    EXPECT_EQ(width(), 80);
    // The left edge stays where it was, so the button grows and shrinks at its right side only.
    EXPECT_EQ(loadentry<spot>(mainglobals.curwind.cardspots, 0).rect.left, 0);
    // Too narrow for what the name loses: four pixels wide.
    shape(0, 200, 0x1 | spotautowidth, [](spot& s) { s.rect.right = 3; });
    // The button is 3 wide, and taking away the width of "OK" would leave less than nothing; the
    // result stops at 4.
    ASSERT_EQ(run("set the name of card button 1 to empty"), 0);
    EXPECT_EQ(width(), 4);
    // Without the flag, or of another style, the rectangle stays.
    for (auto [style, flags] : {std::pair{UInt16(200), UInt32(0x1)}, {UInt16(203), UInt32(0x1 | spotautowidth)}}) {
        shape(0, style, flags);
        ASSERT_EQ(run("set the name of card button 1 to \"A much longer name\""), 0);
        EXPECT_EQ(width(), 80) << style;
    }
}

} // namespace

namespace {

using SetPoints = Listings;

TEST_F(SetPoints, LinesAndPolygons) {
    // Fetches both lines from a fresh listing. ASSERT_EQ leaves only this lambda, which has to
    // return void for that, and the test itself goes on.
    auto pointsof = [this](std::string* points, std::string* rect) {
        std::string out;
        ASSERT_EQ(listing("the properties of graphic 1", &out), 0);
        // The leading return ties the match to the start of a line, so a name inside another line
        // is not found; the first line of the listing cannot be found this way either.
        auto line = [&](const std::string& name) {
            const std::size_t at = out.find("\r" + name + ",");
            // A missing line gives a mark that no expected value equals, so the comparison fails
            // with something readable.
            if (at == std::string::npos) return std::string("?");
            // Skips the return, the name and the comma; for points that is 1 + 6 + 1 = 8
            // characters.
            const std::size_t start = at + name.size() + 2;
            return out.substr(start, out.find('\r', start) - start);
        };
        *points = line("points");
        *rect = line("rect");
    };
    std::string points, rect;
    shape(3, 103, 0x1);
    // For a line the words left over after the four numbers are ignored and the status is 0, while
    // a polygon below answers 19 to the same kind of leftover.
    ASSERT_EQ(run("set the points of graphic 1 to 30,40,10,5 x y"), 0);
    pointsof(&points, &rect);
    EXPECT_EQ(points, "30,40,10,5");
    // The rectangle is sorted into the smallest one around the points, although the points
    // themselves keep the order in which they were given.
    EXPECT_EQ(rect, "10,5,30,40");

    shape(3, 104, 0x1);
    // The rows work on one polygon in turn, so a refused row expects the points of the row before
    // it. A single point is stored twice, 7,8 giving 7,8,7,8, and an odd count of numbers is
    // refused with 2.
    struct row {
        const char* statement;
        SInt16 status;
        const char* points;
        const char* rect;
    } rows[] = {
        {"set the points of graphic 1 to 10,20,30,40,50,5", 0, "10,20,30,40,50,5", "10,5,50,40"},
        {"set the points of graphic 1 to 7, 8", 0, "7,8,7,8", "7,8,7,8"},
        {"set the points of graphic 1 to \"1,2,3,4\"", 0, "1,2,3,4", "1,2,3,4"},
        {"set the points of graphic 1 to 1,2,3", 2, "1,2,3,4", "1,2,3,4"},
        {"set the points of graphic 1 to 1,2 x", 19, "1,2,3,4", "1,2,3,4"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        pointsof(&points, &rect);
        EXPECT_EQ(points, r.points) << r.statement;
        EXPECT_EQ(rect, r.rect) << r.statement;
    }
    // A graphic that has no points answers 80; an object that is not a part answers 11.
    shape(3, 100, 0x1);
    EXPECT_EQ(run("set the points of graphic 1 to 1,2,3,4"), 80);
    EXPECT_EQ(run("set the points of card 1 to 1,2,3,4"), 11);
}

} // namespace
