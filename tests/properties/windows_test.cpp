// Window properties over the object world: window 1 ("Tools") open on card
// 1, window 2 closed.
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "properties/properties.h"
#include "tests/objects/world.h"

namespace {

// Sets window, card and project-wide properties by script and reads them back, then compares the
// reported project sizes with the open project's header. The main table is one long sequence on a
// single world, so a row can show that a value outlived a refusal or a change to another property.
// Failed reads come back as "error" and the status, which lets refused reads share the table with
// normal ones.
class WindowProps : public ObjectWorld {
protected:
    std::string get(const std::string& expression) {
        return evaluate(property, expression);
    }
};

TEST_F(WindowProps, SettingAndReadingBack) {
    // Rows without a statement read the state left by the rows above: window 1 still has
    // lockRecent set after its title bar moves. The same property without a window is a separate
    // value, still false at that point. Limits differ by property: an opacity of 150 becomes 100
    // and a colour of 300 becomes 256, but a window size with a zero side is refused with 66 and
    // one of 40000 with 209.
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {nullptr, 0, "the opacity of window 1", "100"},
        {"set the opacity of window 1 to 40", 0, "the opacity of window 1", "40"},
        {"set the opacity of window 1 to 150", 0, "the opacity of window 1", "100"},
        {"set the themeBG of window 1 to 12", 0, "the themeBG of window 1", "12"},
        {"set the themeBG of window 1 to \"dialogWindow\"", 0, "the themeBackground of window 1", "dialogWindow"},
        {"set the themeBG of window 1 to \"xyz\"", 209, "the themeBG of window 1", "dialogWindow"},
        {"set the lockRecent of window 1 to true", 0, "the lockRecent of window 1", "true"},
        {"set the titleBar of window 1 to left", 0, "the titleBar of window 1", "left"},
        {nullptr, 0, "the lockRecent of window 1", "true"},
        {"set the titleBar of window 1 to invisible", 0, "the titleBar of window 1", "invisible"},
        {"set the titleBar of window 1 to sideways", 2, "the titleBar of window 1", "invisible"},
        {"set the titleBar of window 1 to top", 0, "the titleBar of window 1", "top"},
        {nullptr, 0, "the lockRecent", "false"},
        {"set the lockRecent to true", 0, "the lockRecent", "true"},
        {"set the hiliteColor of window 1 to 300", 0, "the hiliteColor of window 1", "256"},
        {"set the windowSize of window 1 to 300,200", 0, "the windowSize of window 1", "300,200"},
        {"set the windowSize of window 1 to 0,300", 66, "the windowSize of window 1", "300,200"},
        {"set the windowSize of window 1 to 40000,300", 209, "the windowSize of window 1", "300,200"},
        {"set the lockScreen of window 1 to true", 0, "the lockScreen of window 1", "true"},
        {"set the lockScreen of window 1 to true", 0, "the lockScreen of window 1", "true"},
        {"set the lockScreen of window 1 to false", 0, "the lockScreen of window 1", "false"},
        {"set the editBackground of window 1 to true", 0, "the editBackground of window 1", "true"},
        {"set the editBackground to false", 0, "the editBackground", "false"},
        {"set the tool of window 1 to button tool", 0, "the tool of window 1", "button tool"},
        {"set the tool to browse", 0, "the tool", "browse tool"},
        {"set the editBackground of window 2 to true", 61, "the tool of window 2", "error 61"},
        {"set the opacity of card 1 to 3", 2, "the titleBar of card 1", "error 2"},
        {"set the backSize of bg 1 to 0,5", 66, "the backSize of card 1", "error 60"},
        {"set the backSize of card 1 to 5,5", 60, "the owner of bg 1", "error 51"},
    };
    // Locking the screen twice and unlocking it once reads false, so the locks do not add up.
    // Window 2 is closed, and both setting and reading there give 61.
    for (const row& r : rows) {
        if (r.statement) {
            EXPECT_EQ(run(r.statement), r.status) << r.statement;
        }
        // Rows without a statement are named in a failure by the expression they read.
        EXPECT_EQ(get(r.read), r.expect) << (r.statement ? r.statement : r.read);
    }
}

TEST_F(WindowProps, SizesOfTheProject) {
    const std::string size = get("the size of this card");
    // Asking for the size of a card gives the size of the whole project, the base offset plus the
    // file length from its header.
    EXPECT_EQ(size, std::to_string(long(main->head.baseoffset) + long(main->head.filelength)));
    EXPECT_EQ(get("the freeSize of this project"), std::to_string(long(main->head.freebytes)));
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the text and leaves whatever follows "project" unchecked.
    EXPECT_EQ(get("the owner of card 1").rfind("bkgnd ID 200 of window ID 100 of project", 0), 0u);
}

} // namespace
