// Text style properties over the object world: card field 1 ("Log", style
// 300, text "card text"), card button 1 ("OK"), graphic 1 and the items of
// menu "File"; and the defaults of new text.
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "platform/fonts.h"
#include "properties/globals.h"
#include "properties/properties.h"
#include "render/spot.h"
#include "tests/objects/world.h"

namespace {

// Sets text style properties by script and reads them back at four levels: the defaults, chunks of
// a field's text, a button's title and menu items. Every property read here goes through the text
// property evaluator, which yields "error" and the status when an expression fails. The tables are
// sequences: a row may read what an earlier row stored, above all after a refusal. The second
// fixture builds on this one to cover graphics that hold text.
class TextStyles : public ObjectWorld {
protected:
    std::string get(const std::string& expression) {
        return evaluate(props::proptext, expression);
    }
    static spot cardpart(int i) { return loadentry<spot>(mainglobals.curwind.cardspots, i); }
};

TEST_F(TextStyles, TheDefaultsOfNewText) {
    // Numbers out of range are pulled in, not refused: a height of 3 becomes 5 and 900 becomes
    // 200, while a size of -5 reads back as -1. Style words may come in either order with a space
    // or comma between them, but read back in a fixed order, so "italic bold" gives "bold,italic".
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the textHeight to 3", 0, "the textHeight", "5"},
        {"set the textHeight to 900", 0, "the textHeight", "200"},
        {"set the textHeight to auto", 0, "the textHeight", "auto"},
        {"set the textSize to -5", 0, "the textSize", "-1"},
        {"set the textAlign to center", 0, "the textAlign", "center"},
        {"set the textAlign to sideways", 2, "the textAlign", "center"},
        {"set the textStyle to \"italic bold\"", 0, "the textStyle", "bold,italic"},
        {"set the textStyle to \"bold,italic\"", 0, "the textStyle", "bold,italic"},
        {"set the textStyle to plain", 0, "the textStyle", "plain"},
        {"set the textStyle to \"bold nonsense\"", 83, "the textStyle", "bold"},
        {"set the underscore to none", 65, "the textStyle", "bold"},
    };
    // A refusal can still leave a partial result. "bold nonsense" returns 83, yet the plain style
    // of the row before has become bold, and the last row confirms that it stays so.
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    // Without "the" the name is not taken as a property.
    EXPECT_EQ(get("textStyle"), "error 55");
}

TEST_F(TextStyles, ChunksOfAStoredFieldText) {
    // Reading a range whose characters differ gives "mixed". Characters 1 to 4 are made bold, then
    // 3 to 4 bold and italic, so 1 to 4 no longer agree. Setting the whole field reaches its
    // characters too, which is why character 2 reads "dotdash" afterwards.
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the textAlign of card fld 1 to right", 0, "the textAlign of card fld 1", "right"},
        {"set the textAlign of card fld 1 to default", 0, "the textAlign of card fld 1", "default"},
        {"set the textStyle of char 1 to 4 of card fld 1 to bold", 0, "the textStyle of char 1 to 4 of card fld 1",
         "bold"},
        {"set the textStyle of char 3 to 4 of card fld 1 to \"bold italic\"", 0,
         "the textStyle of char 1 to 4 of card fld 1", "mixed"},
        {"set the underscore of card fld 1 to None", 0, "the underscore of card fld 1", "none"},
        {"set the underscore of card fld 1 to dotdash", 0, "the underscore of char 2 of card fld 1", "dotdash"},
        {"set the underscore of card fld 1 to squiggle", 2, "the underscore of card fld 1", "dotdash"},
        {"set the strikeThrough of char 1 to 4 of card fld 1 to true", 0, "the strikeThrough of card fld 1", "mixed"},
        {"set the strikeThrough of card fld 1 to maybe", 15, "the strikeThrough of char 1 of card fld 1", "true"},
        {"set the verticalShift of word 2 of card fld 1 to 3", 0, "the verticalShift of word 2 of card fld 1", "3"},
        {"set the textSize of card fld 1 to 18", 0, "the textSize of card fld 1", "18"},
        {"set the textInk of card fld 1 to srcOr", 0, "the textInk of card fld 1", "srcOr"},
        {"set the textFont of card fld 1 to \"Courier\"", 0, "the textFont of card fld 1", "Courier"},
        {"set the textHeight of card fld 1 to 20", 65, "the textSize of card fld 1", "18"},
    };
    // Refused rows check that the old value survives: after "maybe" fails with 15, character 1
    // still has the strike-through set by the row before. The last row reads the size, since a
    // height cannot be set on the field.
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    // The text itself is left as it was.
    ASSERT_EQ(run("put card fld 1 into card fld 1"), 0);
}

TEST_F(TextStyles, ButtonTitles) {
    // A button title differs from the defaults: a size of -5 reads back as -2 here, not -1.
    // Setting the underscore returns 0 but reads back empty, so status 0 alone does not prove that
    // a value was kept.
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the textSize of card btn 1 to -5", 0, "the textSize of card btn 1", "-2"},
        {"set the textStyle of card btn 1 to \"underline, bold\"", 0, "the textStyle of card btn 1", "bold,underline"},
        {"set the textAlign of card btn 1 to full", 0, "the textAlign of card btn 1", "full"},
        {"set the textColor of card btn 1 to 3", 188, "the textColor of card btn 1", "0"},
        {"set the underscore of card btn 1 to single", 0, "the underscore of card btn 1", ""},
        {"set the textFont of card btn 1 to \"Courier\"", 0, "the textFont of card btn 1", "Courier"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
    // The system font is kept as 0, with no name of its own.
    Str255 system;
    GetFontName(GetSysFont(), system);
    // GetFontName fills a Pascal string, so the length comes from byte 0 and the characters start
    // at byte 1. The quotes keep a name with spaces together as one value.
    ASSERT_EQ(run("set the textFont of card btn 1 to \"" + std::string(reinterpret_cast<char*>(system + 1), system[0]) +
                  "\""),
              0);
    // Entry 0 is the button. Asking for its font by name would not show the 0, so the stored
    // record is read.
    EXPECT_EQ(spottextfont(cardpart(0)), 0);
}

TEST_F(TextStyles, MenuItemsAndOtherKinds) {
    EXPECT_EQ(run("set the textStyle of item 2 of menu \"File\" to \"bold, shadow\""), 0);
    EXPECT_EQ(get("the textStyle of item 2 of menu \"File\""), "bold,shadow");
    // The word "group" is a valid style elsewhere but refused for a menu item, and the refusal
    // leaves bold and shadow in place.
    EXPECT_EQ(run("set the textStyle of item 2 of menu \"File\" to group"), 43);
    EXPECT_EQ(get("the textStyle of item 2 of menu \"File\""), "bold,shadow");
    EXPECT_EQ(run("set the textFont of item 2 of menu \"File\" to Courier"), 43);
    EXPECT_EQ(get("the textSize of item 2 of menu \"File\""), "error 2");
    EXPECT_EQ(get("the textFont of card 1"), "error 2");
    // Graphic 1 is still a rectangle in this fixture, so it has no text to take a font.
    EXPECT_EQ(run("set the textFont of grc 1 to Courier"), 81);
    EXPECT_EQ(run("set the textColor of grc 1 to 3"), 188);
    EXPECT_EQ(run("set the listStyle of card fld 1 to selOne"), 43);
}

} // namespace

namespace {

// Turns graphic 1 into style 106, which can hold text, before each test. The base set-up has to
// come first because it creates the card list that is changed here. The loaded entry is a copy, so
// it must be stored back to take effect.
class TextData : public TextStyles {
protected:
    void SetUp() override {
        TextStyles::SetUp();
        spot s = cardpart(3);
        s.style = 106;
        storeentry(mainglobals.curwind.cardspots, 3, s);
    }
    std::string textdata() { return evaluate(props::propspot, "the textData of grc 1"); }
};

TEST_F(TextData, TheWholeTextTakesTheStyleOfItsFirstRun) {
    ASSERT_EQ(run("set the textData of grc 1 to \"first\""), 0);
    ASSERT_EQ(run("set the textStyle of grc 1 to bold"), 0);
    ASSERT_EQ(run("set the textSize of grc 1 to 18"), 0);
    // The new text is longer than the old (13 characters against 5). Reading "bold" and not
    // "mixed" shows that the added characters took the style as well.
    ASSERT_EQ(run("set the textData of grc 1 to \"a longer text\""), 0);
    EXPECT_EQ(textdata(), "a longer text");
    EXPECT_EQ(get("the textStyle of grc 1"), "bold");
    EXPECT_EQ(get("the textSize of grc 1"), "18");
}

TEST_F(TextData, FromAFieldAndRefusals) {
    // The value may be a container as well as a literal; its text is copied in.
    ASSERT_EQ(run("set the textData of grc 1 to card field 1"), 0);
    EXPECT_EQ(textdata(), "card text");
    // The refusals have separate statuses: 187 for a button, 11 for a card and 19 for a second
    // value after the first. None of them may disturb the text already stored.
    EXPECT_EQ(run("set the textData of card btn 1 to \"x\""), 187);
    EXPECT_EQ(run("set the textData of card 1 to \"x\""), 11);
    EXPECT_EQ(run("set the textData of grc 1 to \"x\" \"y\""), 19);
    EXPECT_EQ(textdata(), "card text");
}

} // namespace
