// Scrolling over the object world: window 1 open on card 1, window 2 not
// open; card field 1 "Log" ("card text") given the style of each case.
#include "render/fieldconfig.h"
#include "foundation/convert.h"
#include "properties/properties.h"
#include "render/spot.h"
#include "render/lists.h"
#include "tests/objects/world.h"

namespace {

class Scrolling : public ObjectWorld {
protected:
    std::string get(const std::string& expression, bool maximum = false) {
        return evaluate(maximum ? props::propmaxscroll : props::propscroll, expression);
    }
    static void restyle(UInt16 style) {
        spot s = loadentry<spot>(mainglobals.curwind.cardspots, 1);
        setlistmode(&s, false);  // a list field's list goes with its style
        s.style = style;
        storeentry(mainglobals.curwind.cardspots, 1, s);
    }
};

TEST_F(Scrolling, Windows) {
    EXPECT_EQ(get("the scroll of window 1"), "0,0");
    EXPECT_EQ(get("the scroll of window 2"), "error 61");
    EXPECT_EQ(run("set the scroll of window 2 to 1,1"), 61);
    EXPECT_EQ(run("set the scroll of window 1 to -5,-3"), 0);
    EXPECT_EQ(get("the scroll of window 1"), "0,0");
    EXPECT_EQ(run("set the scroll of window 1 to 1,2 3"), 19);
    EXPECT_EQ(run("set the scroll of window 1 to \"a\""), 2);
    EXPECT_EQ(run("set the offset of card 1 to 10,20"), 2);
    EXPECT_EQ(run("set the offset of bg 1 to 0,0"), 0);
}

TEST_F(Scrolling, Fields) {
    struct row {
        UInt16 style;
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {301, "set the scroll of card fld 1 to -5", 0, "the scroll of card fld 1", "0"},
        // One line of text: nothing to scroll.
        {301, "set the scroll of card fld 1 to 500", 0, "the scroll of card fld 1", "0"},
        {301, "set the scroll of card fld 1 to 10 without buffering", 0, "the scroll of card fld 1", "0"},
        {301, "set the scroll of card fld 1 to 10 without", 2, "the scroll of card fld 1", "0"},
        {301, "set the scroll of card fld 1 to \"x\"", 13, "the scroll of card fld 1", "0"},
        // A list of one line drawn keeps its last page full: it shows its first row.
        {303, "set the scroll of card fld 1 to 40000", 0, "the scroll of card fld 1", "0"},
        {300, "set the scroll of card fld 1 to 1", 98, "the scroll of card fld 1", "error 98"},
        {300, "set the scroll of card btn 1 to 1", 98, "the scroll of card 1", "error 2"},
    };
    for (const row& r : rows) {
        restyle(r.style);
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    restyle(301);
    EXPECT_EQ(get("the maximumScroll of card fld 1", true), "0");
    restyle(303);
    EXPECT_EQ(get("the maximumScroll of card fld 1", true), "error 98");
    restyle(300);
}

} // namespace
