// Dialogs from a test DLOG and DITL: the item variables of preload, display
// with clicks, check boxes and radio groups, setDialogItem's forms and errors,
// view returning at once, numbers that name no loaded dialog, the variables
// of a handler that has ended, and the main loop's upkeep.
#include "tests/files/dialogtest.h"

#include "commands/sysfun.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "render/pictinfo.h"
#include "script/objread.h"
#include "tests/render/renderfixture.h"

#include <string>
#include <vector>

namespace {

using dialogtest::Item;
using dialogtest::ScriptDialogs;
using dialogtest::ditl;
using dialogtest::dlog;

class ResourceDialogs : public ScriptDialogs {
protected:
    void SetUp() override {
        ScriptDialogs::SetUp();
        const std::vector<Item> items = {
            {kButtonDialogItem, "OK", 180, 270, 200, 340},
            {kButtonDialogItem, "Cancel", 180, 180, 200, 250},
            {kCheckBoxDialogItem, "Remember", 20, 20, 38, 200},
            {kRadioButtonDialogItem, "A", 44, 20, 62, 100},
            {kRadioButtonDialogItem, "B", 64, 20, 82, 100},
            {kRadioButtonDialogItem, "C", 84, 20, 102, 100},
            {kStaticTextDialogItem, "Hello", 110, 20, 126, 200},
            {kRadioButtonDialogItem, "Lone", 130, 20, 148, 100},
            {kUserDialogItem | kItemDisableBit, "", 20, 220, 100, 340},
            {kEditTextDialogItem, "typed", 152, 20, 168, 200},
        };
        ResourceForkContents fork;
        ResourceItem d;
        d.type = FOUR_CHAR_CODE("DLOG");
        d.id = 500;
        d.hasname = true;
        d.name = "Settings";
        d.data = dlog(500);
        ResourceItem l;
        l.type = FOUR_CHAR_CODE("DITL");
        l.id = 500;
        l.data = ditl(items);
        fork.items = {d, l};
        std::vector<UInt8> bytes;
        ASSERT_EQ(WriteResourceFork(fork, bytes), noErr);
        file = OpenResFileFromBytes(bytes, fsRdPerm);
        ASSERT_GT(file, 0);
    }
    void TearDown() override {
        checkdialogs();
        CloseResFile(file);
        ScriptDialogs::TearDown();
    }
    std::string preload() {
        SInt32 status = 0;
        const std::string n = harness->eval("dialog(preload, 500)", &status);
        EXPECT_EQ(status, 0);
        harness->set("d", n);
        return n;
    }
    SInt16 file = 0;
};

TEST_F(ResourceDialogs, PreloadMakesTheItemVariables) {
    preload();
    const std::pair<const char*, const char*> expected[] = {
        {"item1", "bve-\\OK"},   {"item2", "bve-\\Cancel"}, {"item3", "xvec\\Remember"}, {"item4", "rvec\\A"},
        {"item7", "sve-\\Hello"}, {"item9", "uvd-\\"},       {"item10", "eve-\\typed"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(harness->var(name), value) << name;
    EXPECT_EQ(harness->var("item11"), "<none>");
    SInt32 status = 0;
    harness->eval("dialog(preload, \"Settings\")", &status);
    EXPECT_EQ(status, 0) << "by name";
    harness->eval("dialog(preload, 501)", &status);
    EXPECT_EQ(status, 151);
}

TEST_F(ResourceDialogs, DisplayChecksBoxesAndRadioGroups) {
    preload();
    harness->set("item3", "xves\\Remember");
    std::string shown;
    look([&](DialogRef d) { shown = std::to_string(getvalue(d, 3)); });
    clickitem(3);
    EXPECT_EQ(harness->eval("dialog(display, d)"), "3");
    EXPECT_EQ(shown, "1") << "the description set the box";
    EXPECT_EQ(harness->var("item3"), "xvec\\Remember") << "the click cleared it";

    harness->set("item4", "rves\\A");
    harness->set("item8", "rves\\Lone");
    clickitem(5);
    EXPECT_EQ(harness->eval("dialog(display, d)"), "5");
    EXPECT_EQ(harness->var("item4"), "rvec\\A");
    EXPECT_EQ(harness->var("item5"), "rves\\B");
    EXPECT_EQ(harness->var("item6"), "rvec\\C");
    EXPECT_EQ(harness->var("item8"), "rves\\Lone") << "another kind of item lies between";

    host->key("return");
    EXPECT_EQ(harness->eval("dialog(display, d)"), "1");
    host->key("escape");
    EXPECT_EQ(harness->eval("dialog(display, d)"), "2") << "no button claims the period";
}

TEST_F(ResourceDialogs, SetDialogItemFormsAndErrors) {
    preload();
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"setDialogItem 1, invisible, disabled", "item1", "bid-\\OK"},
        {"setDialogItem 1 visible enabled cmdKey \"q\"", "item1", "bveq\\OK"},
        {"setDialogItem 3 set contents \"Keep\"", "item3", "xves\\Keep"},
        {"setDialogItem 9 box", "item9", "uvda\\0"},
        {"setDialogItem 9 grayLineBox", "item9", "uvda\\5"},
        {"setDialogItem 9 text \"words\"", "item9", "uvdt\\words"},
        {"setDialogItem 9 pict 128", "item9", "uvdp\\128"},
        {"setDialogItem 9 erase", "item9", "uvde\\128"},
        {"setDialogItem 9 reset", "item9", "uvdz\\128"},
        {"setDialogItem 7, \"disabled\"", "item7", "svd-\\Hello"},
        {"setDialogItem 1 commandKey \"x\", set", "item1", "bves\\OK"},
    };
    for (const auto& [statement, name, value] : cases) {
        EXPECT_EQ(run(statement), 0) << statement;
        EXPECT_EQ(harness->var(name), value) << statement;
    }
    const std::pair<const char*, int> errors[] = {
        {"setDialogItem 7 box", 152},       {"setDialogItem 42 visible", 64}, {"setDialogItem 1 sideways", 2},
        {"setDialogItem 9 graphic", 2},     {"setDialogItem 300 menu \"A;B\"", 63},
    };
    for (const auto& [statement, err] : errors) EXPECT_EQ(run(statement), err) << statement;

    // The changes show at the next display: Command-q presses item 1, Command-Q does not.
    run("setDialogItem 2 cmdKey \"q\"");
    run("setDialogItem 1 cmdKey \"-\"");
    host->key("q", cmdKey | shiftKey);
    host->key("q", cmdKey);
    EXPECT_EQ(harness->eval("dialog(display, d)"), "2");
    EXPECT_EQ(harness->var("item9"), "uvd-\\") << "a user item reads back with no state";
}

// What setDialogItem made of the push buttons shows at the first display
// after the preload: the hidden Cancel leaves the window's background where
// it was drawn, and the disabled OK is dimmed: Return does not press it.
TEST_F(ResourceDialogs, HiddenAndDisabledButtonsAtTheFirstDisplay) {
    preload();
    ASSERT_EQ(run("setDialogItem 2, invisible, disabled"), 0);
    ASSERT_EQ(run("setDialogItem 1, disabled"), 0);
    images::PixelBuffer image;
    look([&](DialogRef d) { image = dialogtest::pixelsof(d); });
    host->key("return");
    clickitem(3);
    EXPECT_EQ(harness->eval("dialog(display, d)"), "3") << "Return pressed the disabled OK";
    EXPECT_EQ(harness->var("item1"), "bvd-\\OK");
    EXPECT_EQ(harness->var("item2"), "bid-\\Cancel");
    ASSERT_GE(image.width, 260);
    ASSERT_GE(image.height, 210);
    const UInt32 background = image.at(175, 175);
    int drawn = 0;
    for (SInt32 y = 177; y < 203; ++y)
        for (SInt32 x = 177; x < 253; ++x) drawn += image.at(x, y) != background;
    EXPECT_EQ(drawn, 0) << "the hidden Cancel is still drawn";
}

// What a user item shows follows its description at each display: a text,
// an adornment; nothing once the description has read back with no state
// after a display, or the item was reset or erased, whatever it drew before.
TEST_F(ResourceDialogs, AUserItemShowsWhatItsDescriptionSaysNow) {
    preload();
    const std::pair<const char*, bool> cases[] = {
        {"setDialogItem 9 text \"AAA first\"", true},
        {"", false},  // read back as "uvd-\"
        {"setDialogItem 9 text \"BBB second\"", true},
        {"setDialogItem 9 reset", false},
        {"setDialogItem 9 box", true},
        {"setDialogItem 9 erase", false},
    };
    for (const auto& [statement, drawn] : cases) {
        if (*statement) {
            ASSERT_EQ(run(statement), 0) << statement;
        }
        int ink = -1;
        look([&](DialogRef d) {
            const images::PixelBuffer image = dialogtest::pixelsof(d);
            ASSERT_GE(image.width, 345);
            ink = 0;
            for (SInt32 y = 18; y < 103; ++y)
                for (SInt32 x = 218; x < 343; ++x) ink += dialogtest::dark(image.at(x, y));
        });
        host->key("return");
        EXPECT_EQ(harness->eval("dialog(display, d)"), "1") << statement;
        EXPECT_EQ(ink > 0, drawn) << statement << ": " << ink << " dark pixels";
    }
}

TEST_F(ResourceDialogs, ViewReturnsAtOnce) {
    preload();
    // The clock jumps between the filter's calls: the view ends all the same.
    velhost::Step jump;
    jump.kind = velhost::Step::Kind::call;
    jump.call = [] { velclock::advance(100); };
    host->add(jump);
    host->wait(5);
    host->key("escape");
    EXPECT_EQ(harness->eval("dialog(view, d)"), "0");
    EXPECT_EQ(harness->eval("dialog(view, d)"), "0") << "with no events waiting";
}

TEST_F(ResourceDialogs, NumbersThatNameNoDialog) {
    const std::string n = preload();
    SInt32 status = 0;
    harness->eval("dialog(view, 12345)", &status);
    EXPECT_EQ(status, 149) << "a random integer";
    harness->eval("dialog(view, \"junk\")", &status);
    EXPECT_EQ(status, 149);
    EXPECT_EQ(harness->eval("dialog(dispose, d)"), "0");
    harness->eval("dialog(display, d)", &status);
    EXPECT_EQ(status, 149) << "a disposed dialog";
    harness->eval("dialog(frobnicate, 1)", &status);
    EXPECT_EQ(status, 2);
    harness->eval("dialog(hilitedLines, d, 1)", &status);
    EXPECT_EQ(status, 149);
    preload();
    harness->eval("dialog(hilitedLines, d, 99)", &status);
    EXPECT_EQ(status, 64);
    harness->eval("dialog(hilitedLines, d, 3)", &status);
    EXPECT_EQ(status, 150);
    // More than the twenty slots: each still has its number.
    std::vector<std::string> numbers;
    for (int i = 0; i < 22; ++i) numbers.push_back(harness->eval("dialog(preload, 500)"));
    harness->set("lastone", numbers.back());
    EXPECT_EQ(harness->eval("dialog(dispose, lastone)"), "0");
    // The main loop disposes of the dialogs in slots.
    harness->set("firstone", numbers.front());
    checkdialogs();
    harness->eval("dialog(view, firstone)", &status);
    EXPECT_EQ(status, 149);
}

TEST_F(ResourceDialogs, AnEndedHandlersVariablesAreForgotten) {
    preload();
    forgetdialogvars(harness->vars());
    host->key("return");
    // The function's own status (an evaluated operand reads 16 as a word of its own).
    ScriptHarness::Tokens t("dialog(display, d)");
    SInt32 count = 0;
    fred value{};
    EXPECT_EQ(fundialog(nullptr, t.atoms(), t.text(), harness->vars(), &count, &value), 16)
        << "no item variable; the dialog is shown all the same";
    EXPECT_EQ(harness->var("item1"), "bve-\\OK") << "nothing was written back";
}

} // namespace

namespace {

// The filter list that the flag properties reach through a reference: a
// picture graphic's own, none for buttons and lines.
TEST(DialogFilters, OnlyGraphicsOtherThanLinesHaveFilters) {
    using namespace rendertest;
    spot graphic = part(100, rect(0, 0, 10, 10));
    ASSERT_EQ(New_PictInfoHandle(&graphic), 1);
    Handle filters = NewHandleClear(2);  // a list of no filters
    SetPictFilterHandle(graphic.alts, filters);
    spot line = part(styleline, rect(0, 0, 10, 10));
    spot button = part(200, rect(0, 0, 10, 10));
    Handle list = partlist({graphic, line, button});
    objread ref{};
    ref.kind = objpart;
    ref.partlist = list;
    const struct {
        SInt16 index;
        Handle expected;
    } cases[] = {{0, filters}, {1, Handle{}}, {2, Handle{}}, {3, Handle{}}, {-1, Handle{}}};
    for (const auto& c : cases) {
        ref.partindex = c.index;
        EXPECT_EQ(getfilters(&ref), c.expected) << c.index;
    }
    DeletePictInfo(&graphic);
    DisposeHandle(list);
}

} // namespace
