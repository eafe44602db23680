#include "appshell/startup.h"
#include "commands/syscom.h"
#include "state/mainglobals.h"

#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/scriptharness.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The simulated click, drag and typing leave their modifiers in the current
// event (where the key and mouse handling read them) and the start of the
// click as the click location; a simulated click is marked only while it runs.
TEST(Simulated, ModifiersAndClickLocationAreWrittenToTheEvent) {
    ScriptHarness h;
    const struct {
        const char* statement;
        UInt16 modifiers;
        SInt16 v, h;
    } cases[] = {
        {"click at 10,20 with shiftKey, optionKey", 0x0A00, 20, 10},
        {"click at 11,21", 0, 21, 11},
        {"drag from 3,4 to 100,100 with cmdKey", 0x0100, 4, 3},
        {"drag from 5,6 to 7,8 with cmdKey shiftKey optionKey", 0x0B00, 6, 5},
        {"type \"ab\" with shiftKey", 0x0200, 6, 5},
        {"type \"ab\"", 0, 6, 5},
        {"type \"q\" with cmdKey", 0x0100, 6, 5},
    };
    for (const auto& c : cases) {
        mainglobals.event.modifiers = 0xFFFF;
        EXPECT_EQ(h.run(c.statement), 0) << c.statement;
        EXPECT_EQ(mainglobals.event.modifiers, c.modifiers) << c.statement;
        EXPECT_EQ(mainglobals.clickloc.v, c.v) << c.statement;
        EXPECT_EQ(mainglobals.clickloc.h, c.h) << c.statement;
        EXPECT_EQ(mainglobals.fakeclick, 0) << c.statement;
    }
}

// Errors of the forms leave the event's modifiers as they were.
TEST(Simulated, FormErrorsChangeNothing) {
    ScriptHarness h;
    const struct {
        const char* statement;
        SInt32 status;
    } cases[] = {
        {"click 10,10", 76},
        {"click at 10,10 with shiftKey or optionKey", 2},
        {"click at 10,10 shiftKey", 19},
        {"drag to 10,10", 46},
        {"drag from 10,10", 7},
        {"drag from 10,10 to 20,20 with", 0},
        {"type \"a\" \"b\"", 19},
    };
    for (const auto& c : cases) {
        mainglobals.event.modifiers = 0x1234;
        EXPECT_EQ(h.run(c.statement), c.status) << c.statement;
        if (c.status) {
            EXPECT_EQ(mainglobals.event.modifiers, 0x1234) << c.statement;
        }
    }
}

// The messages of clicks on field objects count the clicks the field code
// asked for; a contextual click not taken by a script becomes an ordinary one.
TEST(Simulated, FieldObjectAndContextClickDefaults) {
    ScriptHarness h;
    mainglobals.objclickcount = 5;
    EXPECT_EQ(h.run("clickFieldObject"), 0);
    EXPECT_EQ(mainglobals.objclickcount, 0);
    EXPECT_EQ(h.run("doubleClickFieldObject"), 0);
    EXPECT_EQ(h.run("doubleClickFieldObject"), 0);
    EXPECT_EQ(mainglobals.objclickcount, 2);
    mainglobals.contextclick = 1;
    EXPECT_EQ(h.run("contextClick"), 0);
    EXPECT_EQ(mainglobals.contextclick, 0);
}

// The player run headless: a drag over a field's text selects the text from
// the start point to the end point, whichever way it runs and at any drag
// speed, as a drag of the hand does; a click leaves the insertion point.
TEST(SimulatedInThePlayer, ADragOverFieldTextSelectsIt) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "hello world";
    ASSERT_EQ(projectbuilder::write(dir / "Drag.orig", projectbuilder::onecard({field})), noErr);
    releaseglobals();
    const struct {
        const char* speed;
        const char* mouse;
        const char* selected;
    } cases[] = {
        {"0", "drag from 12,20 to 290,20", "char 1 to 11|hello world"},
        {"0", "drag from 290,20 to 12,20", "char 1 to 11|hello world"},
        {"3", "drag from 12,20 to 290,20", "char 1 to 11|hello world"},
        {"0", "drag from 12,20 to 12,60", "char 1 to 11|hello world"},
        {"0", "click at 290,20", "char 12 to 11|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mouse) + " at drag speed " + c.speed);
        std::filesystem::copy_file(dir / "Drag.orig", dir / "Drag.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(testsupport::runheadless(
                      dir.path(), {"--messages", "Drag.vl45", "set the rect of card field 1 to 10,10,300,40",
                                   "set the dragSpeed to " + std::string(c.speed), "wait 1 second", c.mouse,
                                   "put word 1 to 4 of the selectedChunk & \"|\" & the selectedText"}),
                  std::string(c.selected) + "\nexit 0\n");
    }
}

// The player run headless: its clock starts at 0, and the first click of the
// run, on the start of a field's text or at a part's corner, is a single
// click, not the second of a double click with a click that never was.
TEST(SimulatedInThePlayer, TheFirstClickIsASingleClick) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field, button;
    field.cls = 2;
    field.id = 1;
    field.text = "hello world";
    button.id = 2;
    button.script = "on mouseDoubleClick\r  put \"double\"\rend mouseDoubleClick\r"
                    "on mouseUp\r  put \"single\"\rend mouseUp\r";
    ASSERT_EQ(projectbuilder::write(dir / "First.orig", projectbuilder::onecard({field, button})), noErr);
    releaseglobals();
    const struct {
        const char* click;
        const char* after;
        const char* output;
    } cases[] = {
        {"click at 6,10", "put word 1 to 4 of the selectedChunk & \"|\" & the selectedText", "char 1 to 0|"},
        {"click at 1,1", "put \"\" into x", "single"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        std::filesystem::copy_file(dir / "First.orig", dir / "First.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        // The field is left as it was made (80 by 20 at 0,0): a field whose
        // rectangle a script set has its text laid out before the click.
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "First.vl45",
                                                        "set the rect of card button 1 to 0,0,8,8",
                                                        "set the allowDoubleClick to true", c.click, c.after}),
                  std::string(c.output) + "\nexit 0\n");
    }
}

// The player run headless: a drag on the card sends "mouseStillDown" at its
// start point, then at each step of the drag speed (at once at the end point
// with speed 0), and a handler that looks at the mouse meanwhile (where it
// is, what lies under it) finds it there without moving it on.
TEST(SimulatedInThePlayer, ADragOnTheCardStillsDownAtEachStep) {
    testsupport::TempDir dir;
    const struct {
        const char* look;
        const char* speed;
        const char* printed;
    } cases[] = {
        {"the mouseH", "0", "10,10;110,10;"},
        {"the mouseH", "50", "10,10;60,10;110,10;"},
        {"the mouseH", "25", "10,10;35,10;60,10;85,10;110,10;"},
        {"the mouseChar", "25", "10,10;35,10;60,10;85,10;110,10;"},
        {"the mouseChunk", "25", "10,10;35,10;60,10;85,10;110,10;"},
        {"the mouseText", "25", "10,10;35,10;60,10;85,10;110,10;"},
        {"the mouseObject", "25", "10,10;35,10;60,10;85,10;110,10;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.look) + " " + c.speed);
        // The look twice, then where the mouse is.
        const std::string look = c.look;
        std::filesystem::remove(dir / "Drag.vl45");
        prepareglobals(0, nullptr);
        ASSERT_EQ(projectbuilder::write(dir / "Drag.vl45",
                                        projectbuilder::onecard({}, "on mouseDown\r  global trail\r"
                                                                    "  put empty into trail\rend mouseDown\r"
                                                                    "on mouseStillDown\r  global trail\r  get " +
                                                                        look + "\r  get " + look +
                                                                        "\r  put the mouseLoc & \";\" after trail\r"
                                                                        "end mouseStillDown\r"
                                                                        "on mouseUp\r  global trail\r  put trail\r"
                                                                        "end mouseUp\r")),
                  noErr);
        releaseglobals();
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "Drag.vl45",
                                                        std::string("set the dragSpeed to ") + c.speed,
                                                        "drag from 10,10 to 110,10"}),
                  std::string(c.printed) + "\nexit 0\n");
    }
}

// The player run headless: "grab within" a rectangle keeps the card view's
// scroll inside it as the point-pinning function does (the right and bottom
// edges outside), and an empty rectangle holds the view still.
TEST(SimulatedInThePlayer, GrabKeepsTheScrollWithinItsRectangle) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Grab.orig",
                                    projectbuilder::onecard({}, "on mouseDown\r  global bounds\r"
                                                                "  do \"grab within\" && bounds\rend mouseDown\r"
                                                                "on setbounds b\r  global bounds\r"
                                                                "  put b into bounds\rend setbounds\r")),
              noErr);
    releaseglobals();
    const struct {
        const char* bounds;
        const char* printed;
    } cases[] = {
        {"10,10,40,30", "39,29\nexit 0\n"},
        {"0,0,0,0", "5,5\nexit 0\n"},
        {"0,0,200,200", "145,95\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounds);
        std::filesystem::copy_file(dir / "Grab.orig", dir / "Grab.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(testsupport::runheadless(
                      dir.path(), {"--messages", "Grab.vl45", "set the rect of window 1 to 100,100,300,250",
                                   "set the scroll of window 1 to 5,5", std::string("setbounds \"") + c.bounds + "\"",
                                   "drag from 150,100 to 10,10", "put the scroll of window 1"}),
                  c.printed);
    }
}

} // namespace
