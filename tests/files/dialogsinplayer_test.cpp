// Script dialogs in the player, headless with input steps: a dialog whose
// user item erases itself still takes keys, steps and a terminating signal;
// answer volume answers the chosen volume's path; the "Where is" questions
// open in the default folder; a typed step types the characters it names;
// the password edited at the field's selection; the list dialog's arrows
// with and without command, its page keys and type-ahead, and a list dialog
// asked for at a place where it would not fit kept on the screen; a
// displayed resource dialog is dragged by the band above its port; a
// resource dialog left open by its handler lets the card take clicks and
// closes by its button; the program chooser's arrows with command.
#include "appshell/startup.h"
#include "platform/images.h"
#include "platform/resourcefork.h"
#include "foundation/namekey.h"
#include "tests/files/dialogtest.h"
#include "tests/files/filetest.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeproject(const fs::path& file, const std::string& cardscript,
                  std::vector<projectbuilder::part> parts = {}) {
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(file, projectbuilder::onecard(std::move(parts), cardscript)), noErr);
    releaseglobals();
}

// The project's fork holds dialog id (its port over bounds, global) with the items.
void writedialog(const fs::path& file, SInt16 id, const Rect& bounds, bool visible,
                 const std::vector<dialogtest::Item>& items) {
    ResourceItem d;
    d.type = FOUR_CHAR_CODE("DLOG");
    d.id = id;
    d.data = dialogtest::dlog(id, bounds, visible);
    ResourceItem l;
    l.type = FOUR_CHAR_CODE("DITL");
    l.id = id;
    l.data = dialogtest::ditl(items);
    ASSERT_EQ(projectbuilder::writefork(file, {d, l}), noErr);
}

// The player headless on the folder's Dialogs.vl45 with the input steps and
// the statements (shell words), the environment words given before it: what
// it printed, and "exit N".
std::string runplayer(const fs::path& dir, const std::string& steps, const std::string& statements,
                      const std::string& environment = "") {
    std::ofstream(dir / "steps.txt") << steps;
    return testsupport::runcommand("cd '" + dir.string() + "' && " + environment + "HOME='" + dir.string() +
                                   "' ASAN_OPTIONS=detect_leaks=0 timeout -k 5 40 '" +
                                   testsupport::playerprogram().string() +
                                   "' --headless --quit --messages --script steps.txt Dialogs.vl45 " + statements +
                                   " 2>&1; echo \"exit $?\"");
}

const char* const eraseditem =
    "on t1\r  put dialog(preload, 660) into d\r  setDialogItem 3 erase\r"
    "  put dialog(display, d) into r\r  put \"r=\" & r\rend t1\r";

} // namespace

// An erased user item marks itself for redrawing each time it is drawn; the
// dialog still takes Return.
TEST(DialogsInThePlayer, AnErasedUserItemLeavesTheKeysTheirWay) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", eraseditem);
    EXPECT_EQ(runplayer(dir.path(), "key return\n", "t1"), "r=1\nexit 0\n");
}

// While it is up the dialog takes the steps (the screenshot is written), and
// a terminating signal ends the player cleanly.
TEST(DialogsInThePlayer, AnErasedUserItemLeavesATerminatingSignalItsWay) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", eraseditem);
    std::ofstream(dir / "steps.txt") << "screenshot up.png\nwait 100000000\nkey return\n";
    int out = -1;
    const pid_t pid = testsupport::startplayer(dir.path(),
                                               {"--headless", "--messages", "--script", "steps.txt", "Dialogs.vl45",
                                                "t1"},
                                               &out, {{"HOME", dir.path().string()}});
    ASSERT_GT(pid, 0);
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        up = fs::exists(dir / "up.png");
        if (!up) ::usleep(100000);
    }
    EXPECT_TRUE(up) << "the dialog takes no step";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 20), "exit 0");
    ::close(out);
}

// Choosing the first volume (the system's, at the top of the list) answers
// its path.
TEST(DialogsInThePlayer, AnswerVolumeAnswersTheChosenVolumesPath) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45",
                 "on t1\r  answer volume \"Which volume?\"\r"
                 "  put \"it=\" & it & \" result=\" & the result & \" root=\" & posixToHFS(\"/\")\rend t1\r");
    const std::string out = runplayer(dir.path(), "click 310 237\nkey return\n", "t1");
    EXPECT_EQ(out, "it=Linux: result= root=Linux:\nexit 0\n");
}

// The question for a project that is not there opens in the default folder,
// for a bare name and for a relative path alike: the first item there is the
// project the user points to.
TEST(DialogsInThePlayer, WhereIsOpensInTheDefaultFolder) {
    for (const char* missing : {"Missing.vl45", ":nope:Missing.vl45"}) {
        SCOPED_TRACE(missing);
        testsupport::TempDir dir;
        fs::create_directories(dir / "folder");
        writeproject(dir / "folder" / "Target.vl45", "");
        writeproject(dir / "Dialogs.vl45",
                     "on t1 p\r  set the defaultFolder to posixToHFS(\"" + (dir / "folder").string() +
                         "\") & \":\"\r  go to project p\r"
                         "  put \"result=\" & the result & \" project=\" & the short name of this project\rend t1\r");
        EXPECT_EQ(runplayer(dir.path(), "click 310 237\nkey return\n", std::string("'t1 \"") + missing + "\"'"),
                  "result= project=Target.vl45\nexit 0\n");
    }
}

// The text of a type step is UTF-8, as the steps are written.
TEST(DialogsInThePlayer, ATypedStepTypesTheCharactersItNames) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", "on t1\r  ask \"Name?\"\r  put \"it=\" & it\rend t1\r");
    EXPECT_EQ(runplayer(dir.path(), "type \xC3\xA0" "bc \xC3\x87\nkey return\n", "t1"), "it=\xC3\xA0" "bc \xC3\x87\nexit 0\n");
}

// The password the field's bullets stand for is edited where the bullets
// are: a key goes in at the selection, over the bullets selected, and the
// deleting keys take the characters they take of the bullets. The player
// prints the password's key; the table gives the password typed in one go.
TEST(DialogsInThePlayer, APasswordIsEditedAtTheFieldsSelection) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", "on t1\r  ask password \"Secret?\"\r  put \"it=\" & it\rend t1\r");
    const struct {
        const char* steps;
        const char* password;
    } cases[] = {
        {"type ac\nkey left\ntype b\n", "abc"},
        {"type abcd\nkey left shift\nkey left shift\ntype x\n", "abx"},
        {"type abcd\nkey left\nkey left\nkey left shift\ntype xy\n", "axycd"},
        {"type abcd\nkey left\nkey left\nkey backspace\n", "acd"},
        {"type abcd\nkey left\nkey left\nkey delete\n", "abd"},
        {"type abcd\nkey left\nkey left\nkey backspace option\n", "acd"},
    };
    for (const auto& c : cases) {
        std::uint32_t key = 0;
        getkey(filetest::pstring(c.password), &key);
        EXPECT_EQ(runplayer(dir.path(), std::string(c.steps) + "key return\n", "t1"),
                  "it=" + std::to_string(SInt32(key)) + "\nexit 0\n")
            << c.steps;
    }
}

// The list dialog of rows "row 1" ... "row n", at the place given when one
// is: the player prints what it answered.
const char* const picker =
    "on pick n, place\r  put empty into x\r  repeat with i = 1 to n\r    put \"row\" && i & return after x\r"
    "  end repeat\r  if place is empty then ask list x using selReset hilitedLines 2,4\r"
    "  else ask list x at place\r  put \"it=\" & it\rend pick\r";

// The arrows move the first selected row, with command to the first or last
// row; with none selected they select the last or first.
TEST(DialogsInThePlayer, TheListDialogsArrowsWithAndWithoutCommand) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", picker);
    const struct {
        const char* statement;
        const char* steps;
        const char* it;
    } cases[] = {
        {"'pick 6, \"300,300\"'", "key down\nkey down cmd\nkey return\n", "it=6"},
        {"'pick 6, \"300,300\"'", "key up cmd\nkey return\n", "it=1"},
        {"'pick 6, \"300,300\"'", "key down cmd\nkey up\nkey return\n", "it=5"},
        {"'pick 6, \"300,300\"'", "key up\nkey return\n", "it=6"},
        {"'pick 6, \"300,300\"'", "key down\nkey down\nkey return\n", "it=2"},
        // Of several selected rows only the first moves.
        {"'pick 6'", "key down\nkey return\n", "it=3,4"},
        {"'pick 6'", "key up cmd\nkey return\n", "it=1,4"},
        {"'pick 6'", "key down cmd\nkey return\n", "it=4,6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runplayer(dir.path(), c.steps, c.statement), std::string(c.it) + "\nexit 0\n")
            << c.statement << " / " << c.steps;
}

// A page key scrolls the list by one row less than it shows, so the row at
// the far edge stays in view; a typed prefix that no row begins with leaves
// no row selected. One player asks every list in turn; a click on the top
// row after the keys tells where the list stands.
TEST(DialogsInThePlayer, TheListDialogsPageKeysAndTypeAhead) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", picker);
    const std::string toprow = "click 250 " + std::to_string(20 + 22 + 15 + 8) + "\n";
    const struct {
        const char* statement;
        std::string steps;
        const char* it;
    } cases[] = {
        // A hundred rows show 32 at a time from row 1.
        {"'pick 100, \"300,300\"'", "key pagedown\n" + toprow, "it=32"},
        {"'pick 100, \"300,300\"'", "key pagedown\nkey pagedown\n" + toprow, "it=63"},
        {"'pick 100, \"300,300\"'", "key end\nkey pageup\n" + toprow, "it=38"},
        {"'pick 100, \"300,300\"'", "key pagedown\nkey pageup\n" + toprow, "it=1"},
        {"'pick 6, \"300,300\"'", "key down\nkey down\ntype x\n", "it="},
        {"'pick 6'", "type x\n", "it="},
        {"'pick 6, \"300,300\"'", "key down\ntype row 5\n", "it=5"},
    };
    std::string statements, steps, heard;
    for (const auto& c : cases) {
        statements += std::string(c.statement) + " ";
        steps += c.steps + "key return\n";
        heard += std::string(c.it) + "\n";
    }
    EXPECT_EQ(runplayer(dir.path(), steps, statements), heard + "exit 0\n");
}

// A list dialog asked for near the top of the screen, or too tall to fit
// around its centre, comes down under the menu bar (20 pixels): its title
// bar (22 pixels) can be dragged and its rows (16 pixels, the first 15 below
// the title bar) clicked where they show.
TEST(DialogsInThePlayer, TheListDialogStaysOnTheScreen) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", picker);
    const int firstrow = 20 + 22 + 15;
    const struct {
        const char* statement;
        std::string steps;
        const char* it;
    } cases[] = {
        // Two rows centred on v=50 would lie above the screen.
        {"'pick 2, \"300,50\"'", "click 250 " + std::to_string(firstrow + 16 + 8) + "\nkey return\n", "it=2"},
        // Sixty rows centred on v=300 would put the title bar under the menu bar.
        {"'pick 60, \"300,300\"'",
         "drag 300 30 300 130\nclick 250 " + std::to_string(firstrow + 100 + 8) + "\nkey return\n", "it=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runplayer(dir.path(), c.steps, c.statement), std::string(c.it) + "\nexit 0\n") << c.statement;
}

// A displayed movable-modal dialog is dragged by the band from 23 to 5 pixels
// above its port, 8 pixels wider than the port on each side, and by nothing
// else: each drag goes 100 pixels right, which puts Cancel where OK was, so
// the click on that place answers 2 when the dialog moved and 1 when not.
TEST(DialogsInThePlayer, ADisplayedDialogIsDraggedByTheBandAboveItsPort) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", "on t1 n\r  open resources\r  repeat with i = 1 to n\r"
                                        "    put dialog(preload, 500) into d\r    put dialog(display, d)\r"
                                        "    get dialog(dispose, d)\r  end repeat\rend t1\r");
    // The port from (500, 200) to (800, 350).
    writedialog(dir / "Dialogs.vl45", 500, Rect{200, 500, 350, 800}, false,
                {{kButtonDialogItem, "OK", 110, 200, 130, 280}, {kButtonDialogItem, "Cancel", 110, 100, 130, 180}});
    const struct {
        int h, v;
        const char* answer;
    } cases[] = {
        {650, 199, "1"},  // 1 above: the frame's title bar, below the band
        {650, 195, "1"},  // 5 above: the band's bottom edge
        {650, 194, "2"},  // 6 above
        {650, 177, "2"},  // 23 above: the band's top row
        {650, 176, "1"},  // 24 above
        {492, 185, "2"},  // 8 left of the port, outside the frame
        {491, 185, "1"},
        {807, 185, "2"},  // 7 right of the port
        {808, 185, "1"},  // 8 right: the band's right edge
    };
    std::string steps, expected;
    for (const auto& c : cases) {
        steps += "drag " + std::to_string(c.h) + " " + std::to_string(c.v) + " " + std::to_string(c.h + 100) + " " +
                 std::to_string(c.v) + " steps 5\nclick 740 320\n";
        expected += std::string(c.answer) + "\n";
    }
    EXPECT_EQ(runplayer(dir.path(), steps, "'t1 " + std::to_string(std::size(cases)) + "'"), expected + "exit 0\n");
}

// The 21st dialog loaded at once finds no slot: it stays open after its
// handler, in front, modeless and drawn whole (its text too): the card behind
// it takes clicks (button A, a rectangle button), and its OK closes it,
// uncovering button B.
TEST(DialogsInThePlayer, ADialogLeftOpenLetsTheCardTakeClicksAndClosesByItsButton) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45",
                 "on t1\r  open resources\r  repeat with i = 1 to 21\r    get dialog(preload, 502)\r"
                 "  end repeat\rend t1\r",
                 {{1, 1, "A", "on mouseUp\r  put \"A\"\rend mouseUp\r", "", 200},
                  {1, 2, "B", "on mouseUp\r  put \"B\"\rend mouseUp\r", "", 200}});
    // The card's window shows its content from the screen's left edge, below
    // the menu bar and its title bar: A is near its top left, and the
    // dialog's OK, from (255, 225) to (325, 245), lies over button B; its text
    // runs from (240, 195) to (380, 215).
    writedialog(dir / "Dialogs.vl45", 502, Rect{190, 230, 280, 400}, true,
                {{kButtonDialogItem, "OK", 35, 25, 55, 95},
                 {kStaticTextDialogItem | kItemDisableBit, "Left open", 5, 10, 25, 150}});
    const std::string statements = "'set the rect of card button 1 to 10,10,60,40'"
                                   " 'set the rect of card button 2 to 240,170,340,220' t1";
    EXPECT_EQ(runplayer(dir.path(), "click 35 65\nscreenshot open.png\nclick 290 235\nclick 290 235\n", statements),
              "A\nB\nexit 0\n");
    images::PixelBuffer shot;
    ASSERT_EQ(images::readpng(testsupport::readfile(dir / "open.png"), shot), noErr);
    int text = 0;
    for (SInt32 y = 195; y < 215; ++y)
        for (SInt32 x = 240; x < 380; ++x) text += dialogtest::dark(shot.at(x, y));
    EXPECT_GT(text, 20) << "the dialog's text is not drawn";
}

// The program chooser's list takes the arrows with command as the list
// dialog does: to its first or last row, which enables OK. With no session
// bus the list holds the player alone ("Velmora Player").
TEST(DialogsInThePlayer, TheProgramChoosersArrowsWithCommand) {
    testsupport::TempDir dir;
    writeproject(dir / "Dialogs.vl45", "on choose\r  answer program \"Which?\"\r  put the result into r\r"
                                       "  set the itemDelimiter to \"/\"\r"
                                       "  put \"it=\" & last item of it & \" result=\" & r\rend choose\r");
    const struct {
        const char* steps;
        const char* heard;
    } cases[] = {
        {"key down cmd\nkey return\n", "it=Velmora Player result="},
        {"key up cmd\nkey return\n", "it=Velmora Player result="},
        {"key down\nkey return\n", "it=Velmora Player result="},
        // Nothing chosen: OK stays disabled, and the run ends with Cancel.
        {"key return\n", "it= result=Cancel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runplayer(dir.path(), c.steps, "choose", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "),
                  std::string(c.heard) + "\nexit 0\n")
            << c.steps;
}
