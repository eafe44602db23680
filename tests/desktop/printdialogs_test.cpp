// The printing layer's page-setup and print dialogs, run by scripted input
// in the desktop layer's modal loop: what they show, and what reaches the
// page format and print settings when they are accepted or cancelled.
#include "tests/desktop/desktoptest.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/printdialogs.h"
#include "platform/printing.h"

#include <functional>
#include <vector>
#include <string>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;

// Each test gets its own session, page format and print settings, all at the session's defaults. A
// test queues clicks and keys on the host first and then calls the dialog function, whose modal
// loop consumes them, so the whole script must be in place before the call.
class PrintDialogs : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        veldialogs::reset();
        // A runner set by a test would answer the dialogs in place of the scripted input. Clearing
        // it here also covers a test that stopped at a failed assertion before it could put the
        // runner back.
        velprinting::setdialogrunner(nullptr);
        ASSERT_EQ(PMCreateSession(&session), noErr);
        ASSERT_EQ(PMCreatePageFormat(&format), noErr);
        ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
        ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
        ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
        // A known range of 1 to 10 lets the tests tell an untouched range from a typed one.
        ASSERT_EQ(PMSetPageRange(settings, 1, 10), noErr);
    }
    void TearDown() override {
        // The objects go in the reverse order of their creation, the session last, and before the
        // desktop under them is torn down.
        PMRelease(settings);
        PMRelease(format);
        PMRelease(session);
        veldialogs::reset();
        Desktop::TearDown();
    }
    // The global point inside an item of the dialog as it will be placed.
    static Point at(SInt16 dialog, DialogItemIndex item) {
        // Scripts are written before the real dialog exists, so a throwaway copy from the same
        // resource is measured and disposed of. This holds as long as both copies are placed
        // alike.
        DialogRef d = GetNewDialog(dialog, nullptr, WindowRef());
        Rect content, box;
        GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &content);
        DialogItemType type;
        ControlRef c;
        GetDialogItem(d, item, &type, &c, &box);
        DisposeDialog(d);
        // The item's box is relative to the dialog's content, so the content's global origin is
        // added. Five more each way lands inside the box rather than on its edge: content at
        // 100,80 and a box at 20,30 give 125,115.
        return pt(content.left + box.left + 5, content.top + box.top + 5);
    }
    UInt32 first() const {
        UInt32 v = 0;
        // An EXPECT is used because an ASSERT cannot return from a function with a value; after a
        // failure the caller sees 0.
        EXPECT_EQ(PMGetFirstPage(settings, &v), noErr);
        return v;
    }
    UInt32 last() const {
        UInt32 v = 0;
        EXPECT_EQ(PMGetLastPage(settings, &v), noErr);
        return v;
    }
    UInt32 copies() const {
        UInt32 v = 0;
        EXPECT_EQ(PMGetCopies(settings, &v), noErr);
        return v;
    }
    PMPrintSession session{};
    PMPageFormat format{};
    PMPrintSettings settings{};
};

TEST_F(PrintDialogs, PageSetupTurnsThePaperOnlyWhenAccepted) {
    struct run {
        const char* name;
        std::function<void(velhost::HeadlessHost&)> script;
        bool accepted;
        UInt16 orientation;
    };
    // Items 1 and 2 are OK and Cancel, 5 is portrait and 6 is landscape. The third case changes
    // the choice twice, so it shows that the last click counts.
    const run runs[] = {
        {"landscape, then OK", [](auto& h) { h.click(at(velprinting::pagesetupdialog, 6)); h.key("return"); }, true,
         kPMLandscape},
        {"landscape, then Cancel",
         [](auto& h) {
             h.click(at(velprinting::pagesetupdialog, 6));
             h.click(at(velprinting::pagesetupdialog, 2));
         },
         false, kPMPortrait},
        {"landscape and back", [](auto& h) {
             h.click(at(velprinting::pagesetupdialog, 6));
             h.click(at(velprinting::pagesetupdialog, 5));
             h.click(at(velprinting::pagesetupdialog, 1));
         },
         true, kPMPortrait},
        {"Escape", [](auto& h) { h.key("escape"); }, false, kPMPortrait},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.name);
        // The runs share one format and the first leaves it in landscape, so each starts from
        // portrait again.
        ASSERT_EQ(PMSetOrientation(format, kPMPortrait, false), noErr);
        r.script(*host);
        // Starting from the opposite of the expected answer makes a call that never writes the
        // flag fail.
        Boolean accepted = !r.accepted;
        ASSERT_EQ(PMSessionPageSetupDialog(session, format, &accepted), noErr);
        EXPECT_EQ(bool(accepted), r.accepted);
        UInt16 orientation = 0;
        EXPECT_EQ(PMGetOrientation(format, &orientation), noErr);
        EXPECT_EQ(orientation, r.orientation);
    }
    EXPECT_EQ(PMSessionPageSetupDialog(session, 0, nullptr), kPMInvalidParameter);
}

// With no printer the popup offers the format's own paper by its name and
// size, and accepting keeps it; a size set by hand has no name.
TEST_F(PrintDialogs, PageSetupShowsThePaper) {
    // A runner that reads the popup's chosen item and the count of its
    // items, then presses OK.
    static std::string seen;
    const auto shown = [&](std::string* label) {
        // If the runner finds no popup or menu, the label comes out empty instead of repeating the
        // one before.
        seen.clear();
        // The lambda captures nothing; it can still write to seen because that is static.
        velprinting::setdialogrunner([](DialogRef d, SInt16* item) {
            ControlRef popup{};
            MenuRef menu{};
            if (GetDialogItemAsControl(d, velprinting::setuppaper, &popup) == noErr)
                menu = GetControlPopupMenuHandle(popup);
            if (menu) {
                // The menu text is a Pascal string: its length is in byte 0 and its characters
                // start at byte 1. The item count follows after a bar, as in "US Letter (612 x 792
                // points)|1".
                Str255 text{};
                GetMenuItemText(menu, GetControlValue(popup), text);
                seen = std::string(reinterpret_cast<const char*>(text + 1), text[0]) + "|" +
                       std::to_string(CountMenuItems(menu));
            }
            *item = velprinting::itemok;
        });
        Boolean accepted = false;
        ASSERT_EQ(PMSessionPageSetupDialog(session, format, &accepted), noErr);
        EXPECT_TRUE(accepted);
        velprinting::setdialogrunner(nullptr);
        *label = seen;
    };
    std::string label;
    shown(&label);
    EXPECT_EQ(label, "US Letter (612 x 792 points)|1");
    std::string name;
    ASSERT_EQ(PMGetPaperName(format, &name), noErr);
    EXPECT_EQ(name, "US Letter");

    // The order is top, left, bottom, right, so this is -18, -18, 824, 577: a height of 842 and a
    // width of 595. The label gives the width first.
    const PMRect a4{-18, -18, 842 - 18, 595 - 18};
    ASSERT_EQ(PMSetUnadjustedPaperRect(format, &a4), noErr);
    shown(&label);
    EXPECT_EQ(label, "595 x 842 points|1");
    ASSERT_EQ(PMGetPaperName(format, &name), noErr);
    // The size is that of A4, yet no name is looked up for it.
    EXPECT_EQ(name, "");
}

TEST(PaperChoices, ThePrintersPapersWithTheFormatsOwn) {
    using velprinting::paper;
    const paper letter{"US Letter", 612, 792}, a4{"A4", 595, 842}, legal{"US Legal", 612, 1008};
    // A4 is listed twice on purpose: the expected labels have it once.
    const std::vector<paper> printer{letter, a4, a4, legal};
    struct choicecase {
        const char* name;
        paper current;
        std::vector<std::string> labels;
        size_t selected;
    };
    // The current paper is matched by its size, not its name: "Letter" at 612 x 792 selects the
    // printer's "US Letter" at index 0. A size without a match is put in front and selected, which
    // moves the printer's papers down by one.
    const choicecase cases[] = {
        {"one the printer has", a4, {"US Letter", "A4", "US Legal"}, 1},
        {"the size under another name", {"Letter", 612, 792}, {"US Letter", "A4", "US Legal"}, 0},
        {"a size it has not comes first", {"", 300, 400}, {"", "US Letter", "A4", "US Legal"}, 0},
    };
    for (const choicecase& c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is no valid index here, so a selection that is never written shows up.
        size_t selected = 99;
        std::vector<std::string> labels;
        for (const paper& p : velprinting::paperchoices(printer, c.current, &selected)) labels.push_back(p.name);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(selected, c.selected);
    }
    size_t selected = 99;
    // With no papers from the printer, the format's own is the single choice.
    EXPECT_EQ(velprinting::paperchoices({}, letter, &selected).size(), 1u);
    EXPECT_EQ(selected, 0u);
    // A fraction is kept, a whole number gets no decimals, and without a name there are no
    // brackets.
    EXPECT_EQ(velprinting::paperlabel({"", 100.5, 200}), "100.5 x 200 points");
}

TEST_F(PrintDialogs, PrintTakesCopiesAndPages) {
    struct run {
        const char* name;
        std::function<void(velhost::HeadlessHost&)> script;
        bool accepted;
        UInt32 copies, first, last;
    };
    const run runs[] = {
        {"as offered", [](auto& h) { h.key("return"); }, true, 1, 1, 10},
        {"three copies of pages 2 to 5",
         [](auto& h) {
             // The copies field has the focus and its text is selected when the dialog opens, so
             // typing 3 replaces the 1 instead of adding to it.
             h.type("3");
             h.click(at(velprinting::printdialog, velprinting::printfrom));
             // The click on the button leaves the focus in the copies field. Tab moves on to the
             // first page, and the next one to the last page, where typing replaces what is there.
             h.key("tab");
             h.type("2");
             h.key("tab");
             h.type("5");
             h.key("return");
         },
         true, 3, 2, 5},
        {"the last page before the first is the first",
         [](auto& h) {
             // Typing 4 and then 2 gives an inverted range; the last page is raised to 4, so one
             // page is printed.
             h.click(at(velprinting::printdialog, velprinting::printfrom));
             h.key("tab");
             h.type("4");
             h.key("tab");
             h.type("2");
             h.key("return");
         },
         true, 1, 4, 4},
        {"cancelled changes nothing",
         [](auto& h) {
             // The 7 stays in the dialog's field: the settings are written on acceptance.
             h.type("7");
             h.click(at(velprinting::printdialog, velprinting::printfrom));
             h.key("escape");
         },
         false, 1, 1, 10},
        {"copies that are no number are kept",
         [](auto& h) {
             // The text is not read in part: "x2" does not become 2, and the earlier count of 1
             // stands.
             h.type("x2");
             h.key("return");
         },
         true, 1, 1, 10},
        {"0 copies is 1; from, then all pages again",
         [](auto& h) {
             h.type("0");
             h.click(at(velprinting::printdialog, velprinting::printfrom));
             h.click(at(velprinting::printdialog, velprinting::printall));
             h.key("return");
         },
         true, 1, 1, 10},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.name);
        // An accepted run changes the shared settings, so they are put back to the defaults first.
        // The range is set after that, where the defaults cannot overwrite it.
        ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
        ASSERT_EQ(PMSetPageRange(settings, 1, 10), noErr);
        r.script(*host);
        Boolean accepted = !r.accepted;
        ASSERT_EQ(PMSessionPrintDialog(session, settings, format, &accepted), noErr);
        EXPECT_EQ(bool(accepted), r.accepted);
        // The values are checked after a cancelled run too, which is what shows that nothing
        // leaked into the settings.
        EXPECT_EQ(copies(), r.copies);
        EXPECT_EQ(first(), r.first);
        EXPECT_EQ(last(), r.last);
    }
}

TEST_F(PrintDialogs, TheItemsOfTheTwoDialogs) {
    DialogRef d = GetNewDialog(velprinting::printdialog, nullptr, WindowRef());
    ASSERT_TRUE(IsValidDialog(d));
    EXPECT_EQ(GetDialogItemString(d, velprinting::itemok), "Print");
    EXPECT_EQ(GetDialogItemString(d, velprinting::itemcancel), "Cancel");
    EXPECT_EQ(GetDialogItemString(d, velprinting::printall), "All pages");
    EXPECT_EQ(GetDialogItemString(d, velprinting::printfrom), "From:");
    // The scripts and runners address items by number, so an item added or removed should be
    // noticed here.
    EXPECT_EQ(CountDITL(d), 10);
    DisposeDialog(d);
    d = GetNewDialog(velprinting::pagesetupdialog, nullptr, WindowRef());
    ASSERT_TRUE(IsValidDialog(d));
    EXPECT_EQ(GetDialogItemString(d, velprinting::setupportrait), "Portrait");
    EXPECT_EQ(GetDialogItemString(d, velprinting::setuplandscape), "Landscape");
    ControlRef popup{};
    // The paper item must be a control, since its menu is reached through the control.
    EXPECT_EQ(GetDialogItemAsControl(d, velprinting::setuppaper, &popup), noErr);
    EXPECT_EQ(CountDITL(d), 7);
    DisposeDialog(d);
}

} // namespace
