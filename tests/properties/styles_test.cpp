// The style of card graphic 1 (a rectangle), card button 1 ("OK") and card
// field 1 ("Log", text "card text") of the object world.
#include "foundation/convert.h"
#include "properties/properties.h"
#include "render/controlsettings.h"
#include "storage/fieldtext.h"
#include "tests/objects/world.h"

namespace {

// Runs "set the style" statements against the object world and reads each result back through the
// script evaluator, then looks at the stored part records for effects a script does not show. A
// refused statement must leave the earlier style readable, and some accepted ones change nothing
// either. get chooses the evaluator for built-in or user properties, and part loads a stored
// record, so it has to be called after the statement whose effect is wanted.
class Styles : public ObjectWorld {
protected:
    std::string get(const std::string& expression, bool user = false) {
        return evaluate(user ? userprop : property, expression);
    }
    // The index counts from 0 in the card's list: entry 0 is the button, 1 the field and 3 the
    // graphic.
    static spot part(int i) { return loadentry<spot>(mainglobals.curwind.cardspots, i); }
};

TEST_F(Styles, GraphicsAndButtons) {
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the style of card grc 1 to oval", 0, "the style of card grc 1", "oval"},
        {"set the style of card grc 1 to rectangle", 0, "the style of card grc 1", "rectangle"},
        {"set the style of card grc 1 to polygon", 0, "the style of card grc 1", "polygon"},
        {"set the style of card grc 1 to checkBox", 0, "the style of card grc 1", "polygon"},
        {"set the style of card grc 1 to roundRect", 0, "the style of card grc 1", "roundRect"},
        {"set the style of card btn 1 to \"checkBox big\"", 0, "the style of card btn 1", "checkBox"},
        {"set the style of card btn 1 to popupMenu", 0, "the style of card btn 1", "popupMenu"},
        {"set the style of card btn 1 to rectangle", 0, "the style of card btn 1", "rectangle"},
        {"set the style of card btn 1 to oval", 83, "the style of card btn 1", "rectangle"},
        {"set the style of card fld 1 to checkBox", 83, "the style of card fld 1", "rectangle"},
        {"set the style of card fld 1 to scrolling", 0, "the style of card fld 1", "scrolling"},
        {"set the style of this card to oval", 2, "the style of card fld 1", "scrolling"},
        {"set the style of window 1 to sideways", 43, "the style of window 1", "standard"},
    };
    // Rows run in order on one world. The graphic is a polygon when checkBox is tried, so status 0
    // with "polygon" read back means the word was ignored.
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    const spot b = part(0);
    EXPECT_FALSE(isversion4button(b));
}

TEST_F(Styles, PolygonPointsAndMagicProperties) {
    ASSERT_EQ(run("set the style of card grc 1 to polygon"), 0);
    const Size points = GetHandleSize(part(3).contents);
    // Ten bytes of size and bounding box precede five points of four bytes, 30 in all.
    EXPECT_EQ(points, 10 + 5 * 4);
    ASSERT_EQ(run("set the style of card grc 1 to polygon"), 0);
    // Choosing polygon again must not append more points.
    EXPECT_EQ(GetHandleSize(part(3).contents), points);
    ASSERT_EQ(run("set the style of card btn 1 to radioButton"), 0);
    ASSERT_EQ(run("set the style of card btn 1 to popupMenu"), 0);
    EXPECT_EQ(get("the popupData of card btn 1", true), "");
    // Error 68 is a missing user property, whereas popupData exists and is merely empty.
    EXPECT_EQ(get("the radioData of card btn 1", true), "error 68");
}

TEST_F(Styles, TextFieldBecomesAList) {
    // Bold on four of the nine characters splits the text into several runs, which the list style
    // must then merge.
    ASSERT_EQ(run("set the textStyle of char 1 to 4 of card fld 1 to bold"), 0);
    ASSERT_EQ(run("set the style of card fld 1 to list"), 0);
    EXPECT_EQ(get("the style of card fld 1"), "list");
    const spot f = part(1);
    packedview view{};
    ASSERT_TRUE(readpacked(f.contents, &view));
    EXPECT_LE(view.runs, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.text), std::size_t(view.length)), "card text");
}

} // namespace
