// commonProps over the parts of card 1 of window 1 of the object world
// (button ID 5, field ID 6, button ID 7, graphic ID 8, all at 0,0,80,20):
// the lines each selection answers and their values.
#include "commands/sysfun.h"
#include "foundation/convert.h"
#include "render/spot.h"
#include "tests/objects/world.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Each test marks parts as selected straight in the card's list, then asks funcommon for the
// listing and looks for whole lines in it.
class CommonProps : public ObjectWorld {
protected:
    // Selects the parts at the indexes of the card's list, changed by edit.
    void select(std::initializer_list<int> indexes, void (*edit)(spot&, int) = nullptr) {
        Handle list = mainglobals.curwind.cardspots;
        for (int i : indexes) {
            spot s = loadentry<spot>(list, i);
            s.select = 1;
            // The edit runs after select is set and before the entry is stored, so it can change
            // any field of the copy. It gets the index so that parts can be made to differ.
            if (edit) edit(s, i);
            storeentry(list, i, s);
        }
    }
    SInt16 common(const std::string& call, std::string* out, SInt32* count = nullptr) {
        Words w(call);
        Handle vars = NewHandle(0);
        fred value{};
        SInt32 used = 0;
        const SInt16 err = funcommon(nullptr, w.atoms(), w.text(), vars, &used, &value);
        dumpvars(vars);
        // The count is handed out before the error return, but out is written only on success and
        // otherwise keeps what it held.
        if (count) *count = used;
        if (err) return err;
        Handle h{};
        EXPECT_EQ(fredtonewh(&value, &h), 0);
        *out = textof(h);
        DisposeHandle(h);
        disposfred(&value);
        return 0;
    }
    static bool has(const std::string& listing, const std::string& line) {
        // The return put in front lets the first line match like the others, and the one behind
        // makes the match cover a whole line: "top," finds only a top with no value, not "top,-3".
        return ("\r" + listing).find("\r" + line + "\r") != std::string::npos;
    }
};

TEST_F(CommonProps, NothingSelectedIsEmpty) {
    // Starts as "x" so that the empty answer is seen to be written.
    std::string out = "x";
    EXPECT_EQ(common("commonProps of window 1", &out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(CommonProps, OneGraphic) {
    select({3}, [](spot& s, int) {
        s.style = 100;
        // The order is top, left, bottom, right: the left is -5 and the width 75 - (-5) = 80.
        s.rect = Rect{-3, -5, 17, 75};
    });
    std::string out;
    ASSERT_EQ(common("the commonProps of window 1", &out), 0);
    EXPECT_TRUE(has(out, "kind,graphic")) << out;
    EXPECT_TRUE(has(out, "style,rectangle")) << out;
    EXPECT_TRUE(has(out, "left,-5")) << out;
    EXPECT_TRUE(has(out, "top,-3")) << out;
    EXPECT_TRUE(has(out, "width,80")) << out;
    EXPECT_TRUE(has(out, "ink,srcCopy")) << out;
    EXPECT_FALSE(has(out, "shadow,0")) << out;
    // rfind from position 0 can match only at the very start, so this checks that allowDrag is the
    // first line.
    EXPECT_EQ(out.rfind("allowDrag,", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\r');
    // The text compared is 14 characters long: "visible,true" is 12, plus a return at each end. It
    // must be the last line.
    EXPECT_EQ(out.substr(out.size() - 14), "\rvisible,true\r") << out;
    // Every line ends in a return, the last one too, so 28 returns are 28 lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 28) << out;
}

TEST_F(CommonProps, ButtonAndFieldDisagreeOnKind) {
    select({0, 1});
    std::string out;
    ASSERT_EQ(common("commonProps(window 1)", &out), 0);
    // Where the two parts differ, the line stays and its value is empty; the height they share
    // keeps its value. autoHilite and lockText have no line at all.
    EXPECT_TRUE(has(out, "kind,")) << out;
    EXPECT_TRUE(has(out, "style,")) << out;
    EXPECT_TRUE(has(out, "height,20")) << out;
    EXPECT_TRUE(out.find("shadow,") != std::string::npos) << out;
    EXPECT_TRUE(out.find("autoHilite") == std::string::npos) << out;
    EXPECT_TRUE(out.find("lockText") == std::string::npos) << out;
}

TEST_F(CommonProps, EqualHeightsDifferentTops) {
    // Index 0 spans 0 to 20 and index 2 spans 2 to 22: both are 20 high, while the tops and
    // bottoms differ and so come out empty.
    select({0, 2}, [](spot& s, int i) { s.rect = Rect{SInt16(i), 0, SInt16(i + 20), 80}; });
    std::string out;
    ASSERT_EQ(common("commonProps of window 1", &out), 0);
    EXPECT_TRUE(has(out, "height,20")) << out;
    EXPECT_TRUE(has(out, "top,")) << out;
    EXPECT_TRUE(has(out, "bottom,")) << out;
    EXPECT_TRUE(has(out, "kind,button")) << out;
}

TEST_F(CommonProps, CallFormsAndErrors) {
    std::string out;
    SInt32 count = 0;
    EXPECT_EQ(common("the commonProps of window 1", &out, &count), 0);
    // The count is of atoms used: "the commonProps of window 1" has five words, and the form below
    // has five with its two parentheses.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(common("commonProps(window 1)", &out, &count), 0);
    EXPECT_EQ(count, 5);
    // The errors in turn: a parenthesis left open, no object given, neither "of" nor a parenthesis
    // before the object, and an object that is not a window.
    EXPECT_EQ(common("commonProps(window 1", &out), 88);
    EXPECT_EQ(common("the commonProps", &out), 5);
    EXPECT_EQ(common("commonProps window 1", &out), 49);
    EXPECT_EQ(common("commonProps of card 1", &out), 2);
}

} // namespace
