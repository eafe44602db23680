// The alert command headless: the three buttons, Escape, "without cancel",
// the time-out clause forms against the manual clock and the user's moves, a
// sheet with no window to hang from, the grammar's errors; and in the player,
// sheets with their keys and time-outs.
#include "tests/files/dialogtest.h"

#include "appshell/startup.h"
#include "platform/clock.h"
#include "platform/images.h"
#include "platform/screen.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tools/makedemo/demobuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

using dialogtest::ScriptDialogs;
using Script = std::function<void(velhost::HeadlessHost&)>;

class Alert : public ScriptDialogs {};

TEST_F(Alert, ButtonsKeysAndTitles) {
    struct Case {
        const char* statement;
        Script script;
        const char* it;
    };
    const Case cases[] = {
        {"alert \"Sure?\"", [](auto& h) { h.key("return"); }, "OK"},
        {"alert caution \"Sure?\" explain \"Really.\" with \"A\" or \"B\" or \"C\"", [](auto& h) { h.key("return"); },
         "C"},
        {"alert stop \"Sure?\" with \"A\", \"B\", \"C\"", [](auto& h) { h.key("escape"); }, "B"},
        {"alert plain \"Sure?\" with \"A\" or \"B\" or \"C\" without cancel",
         [](auto& h) { h.key("escape"), h.key(".", cmdKey), h.key("return"); }, "C"},
        {"alert sheet note \"No window to hang from\" with \"X\" or \"Y\"", [](auto& h) { h.key("escape"); }, "X"},
    };
    for (const Case& c : cases) {
        c.script(*host);
        ASSERT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(it(), c.it) << c.statement;
        EXPECT_FALSE(front()) << c.statement;
    }
    clickitem(3);
    ASSERT_EQ(run("alert \"Sure?\" with \"A\" or \"B\" or \"C\""), 0);
    EXPECT_EQ(it(), "A") << "the other button";
    EXPECT_EQ(run("alert \"x\" with \"A\" time 3 junk"), 19);
    EXPECT_EQ(run("alert \"x\" time 3 with \"A\""), 19) << "clauses in their order only";
}

// The icon of each kind stands beside the message and its explanation, never
// over them; the error alert is one of these (a caution alert).
TEST_F(Alert, TheIconStandsBesideTheText) {
    for (const char* statement : {"alert caution \"Velscript Error Number 2:\" explain \"Can't understand this.\" with "
                                  "\"Quit\" or \"Cancel\"",
                                  "alert stop \"Stop\"", "alert note \"Note\" explain \"More\"",
                                  "alert plain \"Plain\""}) {
        std::vector<Rect> icons, texts;
        look([&](DialogRef d) {
            ASSERT_TRUE(d);
            for (DialogItemIndex i = 1, n = CountDITL(d); i <= n; ++i) {
                DialogItemType type = 0;
                ControlRef control{};
                Rect box;
                GetDialogItem(d, i, &type, &control, &box);
                if (box.left > 8192) continue;  // an item kept off the window
                if ((type & ~kItemDisableBit) == kIconDialogItem) icons.push_back(box);
                if ((type & ~kItemDisableBit) == kStaticTextDialogItem && box.bottom > box.top) texts.push_back(box);
            }
        });
        host->key("return");
        ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_FALSE(texts.empty()) << statement;
        for (const Rect& icon : icons)
            for (const Rect& text : texts) {
                Rect both;
                EXPECT_FALSE(SectRect(&icon, &text, &both)) << statement;
            }
    }
}

// Every line of the message and of the explanation shows: the lines their
// returns begin and those the wrapping of a long text makes. The text lines
// are counted as bands of dark rows in the text's column above the buttons;
// a message far taller than the screen is cut so that the buttons stay on it.
TEST_F(Alert, EveryLineOfTheTextShows) {
    std::string words;  // 255 characters of words without ascenders or descenders
    while (words.size() < 255) words += words.size() % 3 ? "xxxx " : "ooo ";
    words.resize(255);
    std::string tall;
    for (int i = 0; i < 127; ++i) tall += "x\r";
    harness->set("words", words);
    harness->set("tall", tall);
    const std::pair<const char*, int> cases[] = {
        {"alert \"First line\" & return & \"Second line\" & return & \"Third line\" "
         "explain \"E1\" & return & \"E2\" & return & \"E3\"",
         6},
        {"alert caution \"One\" explain words", 1 + 6},
        {"alert plain words with \"A\" or \"B\"", 6},
        {"alert stop \"Only\" & return & return & \"after an empty line\"", 2},
    };
    for (const auto& [statement, lines] : cases) {
        int bands = -1;
        look([&](DialogRef d) {
            ASSERT_TRUE(d);
            const images::PixelBuffer image = dialogtest::pixelsof(d);
            DialogItemType type = 0;
            ControlRef control{};
            Rect button;
            GetDialogItem(d, 1, &type, &control, &button);
            bands = 0;
            bool inband = false;
            // Above the default button's ring, a few pixels outside it.
            for (SInt32 y = 0; y < std::min<SInt32>(button.top - 5, image.height); ++y) {
                bool ink = false;
                for (SInt32 x = 68; x < image.width - 10 && !ink; ++x) ink = dialogtest::dark(image.at(x, y));
                bands += ink && !inband;
                inband = ink;
            }
        });
        host->key("return");
        ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_EQ(bands, lines) << statement;
    }
    Rect screen{}, window{};
    look([&](DialogRef d) { window = dialogtest::windowbounds(d); });
    host->key("return");
    ASSERT_EQ(run("alert tall explain words"), 0);
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    EXPECT_GT(window.bottom, window.top);
    EXPECT_GE(window.top, screen.top);
    EXPECT_LE(window.bottom, screen.bottom) << "the buttons are off the screen";
}

TEST_F(Alert, TimeOutsPressTheDefaultButton) {
    const std::tuple<const char*, int, UInt32> cases[] = {
        {"alert \"Wait\" with \"No\" or \"Yes\" time out after 5 seconds", 0, 300},
        {"alert \"Wait\" with \"No\" or \"Yes\" time out after 3 seconds", 0, 180},
        {"alert \"Wait\" with \"No\" or \"Yes\" time 3", 0, 180},
        {"alert \"Wait\" with \"No\" or \"Yes\" time out 3 secs", 0, 180},
        // The user moving the mouse is not idle: the wait starts at the last move.
        {"alert \"Wait\" with \"No\" or \"Yes\" time 3", 4, 3 * 31 + 180},
    };
    for (const auto& [statement, moves, ticks] : cases) {
        for (int i = 0; i < moves; ++i) host->move(Point{SInt16(300), SInt16(300 + 10 * i)}), host->wait(30);
        // Idle far longer than the time-out; the key after it is never needed.
        host->wait(1000);
        host->key("escape");
        const UInt32 before = TickCount();
        ASSERT_EQ(run(statement), 0) << statement;
        const UInt32 took = TickCount() - before;
        EXPECT_EQ(it(), "Yes") << statement;
        EXPECT_GE(took, ticks) << statement;
        EXPECT_LE(took, ticks + 10) << statement;
        testsupport::closedesktop(host);
        host = testsupport::opendesktop();
    }
}

TEST_F(Alert, TheEntryPointForExternalCode) {
    host->key("return");
    const unsigned char message[] = "\005Hello";
    EXPECT_EQ(xalert(message, nullptr, kAlertNoteAlert, 0, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(alertlog::count(), 1);
}

// The player headless: a sheet takes the keys of its window also while the
// message box, shown by a "put", floats in front of it: Return presses the
// sheet's default button, and the card behind it hears nothing of the key.
TEST(AlertSheets, ReturnPressesTheSheetsDefaultBehindTheMessageBox) {
    testsupport::TempDir dir;
    const char* script =
        "on sheetButton t\r  put \"sheetButton \" & t\rend sheetButton\r"
        "on returnKey\r  put \"card returnKey\"\rend returnKey\r";
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Sheet.vl45", projectbuilder::onecard({}, script)), noErr);
    releaseglobals();
    std::ofstream(dir / "steps.txt") << "wait 10\nkey return\nwait 10\n";
    int out = -1;
    const pid_t pid = testsupport::startplayer(dir.path(),
                                               {"--headless", "--quit", "--messages", "--script", "steps.txt",
                                                "Sheet.vl45", "put \"shown\"", "alert sheet \"Go on?\" with \"P\" or \"Q\""},
                                               &out);
    ASSERT_GT(pid, 0);
    std::string lines;
    for (std::string line = testsupport::waitforline(out, ""); !line.empty(); line = testsupport::waitforline(out, ""))
        lines += line + "|";
    close(out);
    EXPECT_EQ(testsupport::ending(pid, 60), "exit 0");
    EXPECT_EQ(lines, "shown|sheetButton Q|");
}

// The player headless: a sheet's time-out waits until the user has been idle
// for it; a move of the mouse, the wheel or a key starts the wait again.
TEST(AlertSheets, TheTimeOutWaitsUntilTheUserIsIdle) {
    testsupport::TempDir dir;
    const char* script =
        "on sheetUp\r  global t0\r  put the ticks into t0\r"
        "  alert sheet \"Go on?\" with \"P\" or \"Q\" time out after 2 seconds\rend sheetUp\r"
        "on sheetButton t\r  global t0\r  put \"sheetButton \" & t & \" after \" & (the ticks - t0)\rend sheetButton\r";
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Sheet.vl45", projectbuilder::onecard({}, script)), noErr);
    releaseglobals();
    // Ten inputs 31 ticks apart (a step and a wait of 30), then the time-out.
    auto every30 = [](const std::string& verb, const std::string& after) {
        std::string steps;
        for (int i = 0; i < 10; ++i) steps += verb + " " + std::to_string(300 + i * 10) + " 400" + after + "\nwait 30\n";
        return steps + "wait 200\n";
    };
    const struct {
        const char* name;
        std::string steps;
        int lastinput;  // ticks after the sheet came up
    } cases[] = {
        {"idle", "wait 300\n", 0},
        {"moves", every30("move", ""), 9 * 31},
        {"wheel", every30("wheel", " -1"), 9 * 31},
        {"a key", "wait 60\ntype x\nwait 300\n", 60},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "steps.txt") << c.steps;
        const std::string out =
            testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Sheet.vl45", "sheetUp"});
        int after = -1;
        ASSERT_EQ(std::sscanf(out.c_str(), "sheetButton Q after %d", &after), 1) << c.name << ": " << out;
        EXPECT_GE(after, c.lastinput + 120) << c.name;
        EXPECT_LE(after, c.lastinput + 120 + 10) << c.name;
    }
}

// The player headless: closing the window that shows a sheet takes the sheet
// down with it, unanswered. What lay under the sheet takes the click and the
// key that come next, and no "sheetButton" comes, neither of the click, nor
// of the key, nor of the sheet's time-out.
TEST(AlertSheets, ClosingTheWindowTakesItsSheetDown) {
    testsupport::TempDir dir;
    // Two projects whose windows lie over each other, content at 100,100.
    const std::string card =
        "on mouseUp\n  put the short name of this window && \"mouseUp\"\nend mouseUp\n"
        "on returnKey\n  put the short name of this window && \"returnKey\"\nend returnKey\n"
        "on sheetButton t\n  put the short name of this window && \"sheetButton\" && t\nend sheetButton\n";
    for (const char* name : {"Under", "Over"}) {
        const std::string text = std::string("project\nwindow \"") + name +
                                 "\" rect 100 100 300 400\nbackground \"B\"\ncard \"C\" background \"B\"\nscript\n" +
                                 card + "end script\n";
        demo::source source;
        std::string error;
        ASSERT_TRUE(demo::parse(text, &source, &error)) << error;
        prepareglobals(0, nullptr);
        const bool built = demo::build(source, dir / (std::string(name) + ".vl45"), &error);
        releaseglobals();
        ASSERT_TRUE(built) << error;
    }
    for (const char* timeout : {"", " time out 1"}) {
        SCOPED_TRACE(timeout);
        // The sheet hung at the top of the content, across its middle and
        // wider than the window: at 60,150 the desktop shows again.
        std::filesystem::remove(dir / "shot.png");
        std::ofstream(dir / "steps.txt") << "wait 10\nscreenshot shot.png\nclick 250 110\nwait 10\nkey return\nwait 120\n";
        const std::string out = testsupport::runheadless(
            dir.path(), {"--messages", "--script", "steps.txt", "Under.vl45", "Over.vl45",
                         std::string("alert sheet \"Go on?\" with \"P\" or \"Q\"") + timeout, "close window \"Over\""});
        EXPECT_EQ(out, "Under mouseUp\nUnder returnKey\nexit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        EXPECT_EQ(images::PixelView(shot).row(150)[60] & 0xFFFFFF, velscreen::desktopcolor & 0xFFFFFF);
    }
}

} // namespace
