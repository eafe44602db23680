// The selected lines of a list field: card field 1 of the object world made
// a list field whose live list has five rows "a" to "e".
#include "foundation/convert.h"
#include "platform/lists.h"
#include "properties/listselection.h"
#include "properties/properties.h"
#include "render/spot.h"
#include "tests/objects/world.h"

namespace {

// Tests line selection against a real list record. SetUp makes the list, fills it and ties it to
// the stored field; the tests then set hilitedLines by statement and read the result through
// lowcells or the property words. TearDown undoes the tie before the list goes away.
class ListSelection : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        const Rect view{0, 0, 100, 80};
        // The bounds run from row 0 up to but not including row 5, in a single column.
        const ListBounds rows{0, 0, 5, 1};
        list = LNew(&view, &rows, Point{0, 0}, nullptr, mainglobals.curwind.window, false, false, false, true);
        ASSERT_TRUE(list);
        for (SInt32 i = 0; i < 5; ++i) {
            const char c = char('a' + i);
            LSetCell(&c, 1, Cell{i, 0}, list);
        }
        spot s = field();
        saved = s;
        s.style = stylelistfield;
        // The field finds its live list through this id, so it has to be stored before a statement
        // asks for the selection.
        s.textrec = list.id;
        storeentry(mainglobals.curwind.cardspots, 1, s);
    }
    void TearDown() override {
        // The field gets its old style and record back while the list still exists; disposing
        // first would leave the stored part naming a list that is gone.
        spot s = field();
        s.style = saved.style;
        s.textrec = saved.textrec;
        storeentry(mainglobals.curwind.cardspots, 1, s);
        LDispose(list);
        ObjectWorld::TearDown();
    }
    static spot field() { return loadentry<spot>(mainglobals.curwind.cardspots, 1); }
    std::string selected() {
        std::string out;
        const spot s = field();
        EXPECT_EQ(lowcells(&s, &out), 0);
        return out;
    }
    std::string get(const std::string& expression) {
        return evaluate(props::propspot, expression);
    }
    ListHandle list{};
    spot saved{};
};

TEST_F(ListSelection, RowsAreSelectedFromTheValuesItems) {
    // Lines count from 1, and numbers out of range go to the nearest row: 99 selects 5 and 0
    // selects 1. The selection carries over from row to row. A bad item does not bring back the
    // old selection: "3,x" answers 13 but leaves 3 selected, while a wrong target changes nothing.
    struct row {
        const char* statement;
        SInt16 status;
        const char* selected;
    } rows[] = {
        {"set the hilitedLines of card fld 1 to 3,1,99", 0, "1,3,5"},
        {"set the hilitedLines of card fld 1 to empty", 0, ""},
        {"set the hilitedLines of card fld 1 to \"4, 2\"", 0, "2,4"},
        {"set the hilitedLines of card fld 1 to 0", 0, "1"},
        // The statement's own words run; the value's text is data.
        {"set the hilitedLines of card fld 1 to 1+1", 0, "2"},
        {"set the hilitedLines of card fld 1 to \"1+1\"", 13, ""},
        {"set the hilitedLines of card fld 1 to \"3,x\"", 13, "3"},
        {"set the hilitedLines of card fld 1 to \"1 2\"", 2, ""},
        {"set the hilitedLines of card fld 1 to 1 2", 19, "1"},
        {"set the hilitedLines of card btn 1 to 1", 43, "1"},
        {"set the hilitedLines of card 1 to 1", 11, "1"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(selected(), r.selected) << r.statement;
    }
}

TEST_F(ListSelection, ReadingTheSelection) {
    ASSERT_EQ(run("set the hilitedLines of card fld 1 to 2,5"), 0);
    EXPECT_EQ(get("the hilitedLines of card fld 1"), "2,5");
    // The texts are joined by a return, with none after the last.
    EXPECT_EQ(get("the hilitedText of card fld 1"), "b\re");
    EXPECT_EQ(get("the hilitedText of card btn 1"), "error 43");
}

} // namespace
