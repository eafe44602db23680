// Controls that animate by themselves and the draw handlers of controls.
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controlanimation.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/render/renderfixture.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace rendertest;

// Builds a part record for a native control. The caller's flags and visibility are added after
// make4spot, so they hold whatever that call leaves in the flags.
spot native(UInt16 style, Rect r, UInt32 flags = 0) {
    spot s = filled(part(style, r), false, false);
    make4spot(&s);
    s.flags |= flags | spotvisible;
    return s;
}

// Reads the control from the record stored in the list, so a part must have been written back with
// putspot after docontrolup for its control to be found here.
ControlRef controlof(Handle list, Size i) { return ControlRef(spotcontrol(getspot(list, i))); }

// The result of GetControlData is ignored: where the call fails and writes nothing, the answer
// stays false, so a control without the tag counts as not animating.
Boolean animating(ControlRef c) {
    Boolean on = false;
    Size got = 0;
    GetControlData(c, 0, kControlAnimatingTag, sizeof on, &on, &got);
    return on;
}

// Style 205 stands in the table twice because the default flag decides for it: wanted with
// spotdefault, not wanted without. Styles 214, 215 and 218 want idle time with no flag at all. The
// parts are local records that never join the card's list.
TEST(ControlAnimation, WhoWantsIdleTime) {
    CardWindow window(300, 200);
    const struct {
        UInt16 style;
        UInt32 flags;
        bool wants;
    } cases[] = {
        {201, spotdefault, true}, {205, spotdefault, true}, {218, 0, true}, {214, 0, true},
        {215, 0, true},           {205, 0, false},          {209, 0, false},
    };
    for (const auto& c : cases) {
        spot s = native(c.style, rect(10, 10, 90, 30), c.flags);
        EXPECT_FALSE(controlWantsIdle(&s)) << c.style << ": no control yet";
        ASSERT_TRUE(docontrolup(&s, 0)) << c.style;
        EXPECT_EQ(controlWantsIdle(&s), c.wants ? 1 : 0) << c.style;
        // The control still exists here, so the change of answer comes from the part's flag alone.
        s.flags &= ~spotvisible;
        EXPECT_FALSE(controlWantsIdle(&s)) << c.style << ": hidden";
        window.showinvisibles(true);
        EXPECT_EQ(controlWantsIdle(&s), c.wants ? 1 : 0) << c.style << ": invisibles shown";
        // Set back so that the next case's hidden check starts with invisible parts not shown.
        window.showinvisibles(false);
        dumpspotcontrol(&s);
    }
}

TEST(ControlAnimation, SetcontrolidleLeavesPushButtonsToTheirDefaultTag) {
    CardWindow window(300, 200);
    window.add(window.card(), native(201, rect(10, 10, 90, 30), spotdefault));
    window.add(window.card(), native(205, rect(10, 40, 90, 60), spotdefault));
    window.add(window.card(), native(218, rect(10, 70, 26, 86)));
    window.add(window.card(), native(209, rect(10, 90, 190, 110)));
    for (Size i = 0; i < 4; ++i) {
        // getspot hands out a copy, so the control that docontrolup puts in it has to be stored
        // back for setcontrolidle and controlof to find it through the list.
        spot s = getspot(window.card(), i);
        docontrolup(&s, 0);
        putspot(window.card(), i, s);
    }
    setcontrolidle(window.card(), 1);
    // The default push button pulses by its default tag, not by this one
    // (bevel buttons take the tag too, but do not animate here).
    EXPECT_FALSE(animating(controlof(window.card(), 0)));
    EXPECT_TRUE(animating(controlof(window.card(), 2)));
    EXPECT_FALSE(animating(controlof(window.card(), 3)));
    setcontrolidle(window.card(), 0);
    EXPECT_FALSE(animating(controlof(window.card(), 2)));
    // Not while parts are drawn for the clipboard.
    mainglobals.scrapdrawing = 1;
    // The tag was cleared just before, so a false reading now shows that this call did not set it.
    setcontrolidle(window.card(), 1);
    EXPECT_FALSE(animating(controlof(window.card(), 2)));
    // These globals outlive the test, so the mark is taken back for the tests that follow.
    mainglobals.scrapdrawing = 0;
    putdowncontrols(window.card());
}

// The handlers are called directly, without being installed or dispatched to. -9874 is expected
// for a real control and for a null one.
TEST(ControlAnimation, ChasingArrowsOfAWindowWithoutARecordKeepItsBackground) {
    CardWindow window(300, 200);
    // The test window is no open window of the player: the handler lets the
    // control draw without the window's theme.
    spot s = native(218, rect(10, 10, 26, 26));
    ControlRef c = docontrolup(&s, 0);
    ASSERT_TRUE(c);
    EventRef event{};
    ASSERT_EQ(CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &event), noErr);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof c, &c);
    EXPECT_EQ(PdrawRTsetidlerBGproc(0, event, nullptr), -9874);
    ControlRef none{};
    // Replaces the parameter of the same name and type, so the event still carries a direct
    // object, but a null one.
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof none, &none);
    EXPECT_EQ(PdrawRTsetidlerBGproc(0, event, nullptr), -9874);
    // The metal handler leaves controls of other windows alone.
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof c, &c);
    EXPECT_EQ(PdrawRTDrawMetalWindowControl(0, event, nullptr), -9874);
    ReleaseEvent(event);
    dumpspotcontrol(&s);
}

TEST(ControlAnimation, TheWindowsAnimationMark) {
    Rect bounds{40, 40, 100, 140};
    // A Pascal string: the length byte 1, then its one character.
    Str255 title = {1, 'A'};
    WindowRef w = NewCWindow(nullptr, &bounds, title, false, 0, kFirstWindowOfClass, false, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(getWindowHasIdlersFlag(w), 0);
    setWindowHasIdlersFlag(w, 1);
    EXPECT_EQ(getWindowHasIdlersFlag(w), 1);
    setWindowHasIdlersFlag(w, 0);
    EXPECT_EQ(getWindowHasIdlersFlag(w), 0);
    DisposeWindow(w);
}

// The player program run headless on a card with chasing arrows: they turn
// between two screenshots 7 ticks apart only while the window idles its
// controls. The card's own redraws (the property change, the screenshots)
// keep the setting that stopped them.
TEST(ControlAnimation, ChasingArrowsStopWhereControlsDoNotIdle) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part arrows;
    arrows.id = 1;
    ASSERT_EQ(projectbuilder::write(dir / "Arrows.orig", projectbuilder::onecard({arrows})), noErr);
    releaseglobals();
    // The names are relative because the command changes to the temporary directory before it
    // starts the player.
    std::ofstream(dir / "steps.txt") << "wait 2\nscreenshot a.png\nwait 7\nscreenshot b.png\n";
    // The first case shows that the arrows do turn between the two shots; without it the three
    // still cases would prove nothing.
    const struct {
        const char* statement;
        bool turns;
    } cases[] = {
        {"set the dontIdleControls of window 1 to false", true},
        {"set the dontIdleControls of window 1 to true", false},
        {"set the idleControls to false", false},
        {"choose pointer tool", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // A fresh copy for each case, so nothing an earlier run may have saved in the project
        // carries over.
        std::filesystem::copy_file(dir / "Arrows.orig", dir / "Arrows.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        // Each statement is one single-quoted shell word, so it must not contain a single quote
        // itself.
        const std::string command = "cd '" + dir.path().string() +
                                    "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
                                    testsupport::playerprogram().string() +
                                    "' --headless --quit --script steps.txt Arrows.vl45 "
                                    "'set the style of card button 1 to chasingArrows' "
                                    "'set the rect of card button 1 to 40,40,56,56' '" +
                                    c.statement + "' 2>&1; echo \"exit $?\"";
        // Error output is merged in and the exit status printed last, so any message from the
        // player fails this as surely as a nonzero status or a timeout.
        ASSERT_EQ(testsupport::runcommand(command), "exit 0\n");
        images::PixelBuffer a, b;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "a.png"), a), noErr);
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "b.png"), b), noErr);
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        // The whole images are compared, so anything else that changed on the screen between the
        // shots would count as turning too.
        EXPECT_EQ(a.pixels != b.pixels, c.turns);
    }
}

} // namespace
