// Global settings that act: menu sets, locked menus, palette and drag
// opacity, the event time-out, the cursor and the busy cursor's turning.
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/images.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "shell/windowmotion.h"
#include "storage/records.h"
#include "tests/objects/world.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs settings as script statements through run, checks the status that comes back, then reads
// the property as text through read, so a refused statement is seen to leave the earlier value
// standing. The fixture tests work on the shared mainglobals, at times setting a field there
// directly to stand for a different system or an earlier paste. Table rows run in order on one
// state, so a row's expected value may come from a row above it. The last test uses no fixture: it
// writes a project, runs the player on it and compares pixels of the screenshot.
class ActingGlobals : public ObjectWorld {
protected:
    // A refused read comes back as text too, such as "error 177", so callers compare one string
    // whether the value or an error came back.
    static std::string read(UInt16 token) {
        fred value{};
        const SInt16 err = lowglobal(SInt16(token), &value);
        return answered(err, &value);
    }
};

// The order of the rows matters. Numbers out of range are pulled in rather than refused: menuSet 0
// reads 1 and 12 reads 10, while the unknown "editor9" gives 13 and leaves the 3 set before it.
// Setting menuSet to 4 while lockMenus is true shows that the lock does not stop a script from
// changing the set.
TEST_F(ActingGlobals, SetAndReadBack) {
    struct row {
        const char* statement;
        SInt16 status;
        UInt16 token;
        const char* expect;
    } rows[] = {
        {"set the menuSet to \"editor2\"", 0, tkmenuset, "x2"},
        {"set the menuSet to editSelection", 0, tkmenuset, "x7"},
        {"set the menuSet to 0", 0, tkmenuset, "1"},
        {"set the menuSet to 12", 0, tkmenuset, "10"},
        {"set the menuSet to 3", 0, tkmenuset, "3"},
        {"set the menuSet to \"editor9\"", 13, tkmenuset, "3"},
        {"set the lockMenus to true", 0, tklockmenus, "true"},
        {"set the menuSet to 4", 0, tkmenuset, "4"},
        {"set the lockMenus to false", 0, tklockmenus, "false"},
        {"set the paletteOpacity to 150", 0, tkpaletteopacity, "100"},
        {"set the paletteOpacity to 30", 0, tkpaletteopacity, "30"},
        {"set the translucentDragOpacity to \"medium\"", 0, tktranslucentdragopacity, "normal"},
        {"set the translucentDragOpacity to minimum", 0, tktranslucentdragopacity, "low"},
        {"set the translucentDragOpacity to \"loud\"", 146, tktranslucentdragopacity, "low"},
        {"set the aeTimeout to forever", 0, tkappleeventtimeout, "forever"},
        {"set the aeTimeout to 60", 0, tkappleeventtimeout, "60"},
        {"set the aeTimeout to \"default\"", 0, tkappleeventtimeout, "default"},
        {"set the allowModal to false", 0, tkallowmodal, "false"},
        {"set the allowModal to maybe", 15, tkallowmodal, "false"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(read(r.token), r.expect) << r.statement;
    }
    // The field holds the complement of what the script sees: opacity 30 is kept as 100 - 30 = 70.
    EXPECT_EQ(mainglobals.paletteopacity, 70);
}

// While plugin is true, both setting and reading lockMenus give 177, so a script there cannot even
// learn the value.
TEST_F(ActingGlobals, LockedMenusAreRefusedInRestrictedWindows) {
    ASSERT_EQ(run("set the plugin to true"), 0);
    EXPECT_EQ(run("set the lockMenus to true"), 177);
    EXPECT_EQ(read(tklockmenus), "error 177");
    ASSERT_EQ(run("set the plugin to false"), 0);
}

// The limit is given as width,height. It acts at once on the window already open, not just on
// later ones.
TEST_F(ActingGlobals, TheWindowLimitCutsOpenWindows) {
    ASSERT_EQ(run("set the windowLimit to 200,150"), 0);
    EXPECT_EQ(read(tkwindowlimit), "200,150");
    // The width is kept as the right edge of growlimit, so 200,150 puts 200 here.
    EXPECT_EQ(mainglobals.growlimit.right, 200);
    Rect r{};
    windtorect(mainglobals.curwind.window, &r);
    EXPECT_LE(r.right - r.left, 200);
    EXPECT_LE(r.bottom - r.top, 150);
    // A lone number lacks the comma and height and gives 39; the next line has a full pair with
    // something left over after it, which gives 19.
    EXPECT_EQ(run("set the windowLimit to 200"), 39);
    EXPECT_EQ(run("set the windowLimit to 300,300 4"), 19);
    ASSERT_EQ(run("set the plugin to true"), 0);
    EXPECT_EQ(run("set the windowLimit to 300,300"), 177);
    EXPECT_EQ(read(tkwindowlimit), "error 177");
    ASSERT_EQ(run("set the plugin to false"), 0);
}

// The refused rows repeat the value of the row before them: "maybe" is no boolean (15) and "plaid"
// no buffer mode (2), and neither disturbs what was set.
TEST_F(ActingGlobals, FlagsThatAct) {
    struct row {
        const char* statement;
        SInt16 status;
        UInt16 token;
        const char* expect;
    } rows[] = {
        {"set the allowToolTips to true", 0, tkallowtooltips, "true"},
        {"set the allowToolTips to maybe", 15, tkallowtooltips, "true"},
        {"set the idleControls to false", 0, tkidlecontrols, "false"},
        {"set the showGroups to true", 0, tkshowgroups, "true"},
        {"set the quartzPicts to true", 0, tkquartzpicts, "true"},
        {"set the allowInterrupts to false", 0, tkallowinterrupts, "false"},
        {"set the quartzText to false", 0, tkquartztext, "false"},
        {"set the quartzText to maybe", 15, tkquartztext, "false"},
        {"set the quartzText to true", 0, tkquartztext, "true"},
        {"set the bufferMode to thousands", 0, tkbuffermode, "thousands"},
        {"set the bufferMode to 256", 0, tkbuffermode, "256"},
        {"set the bufferMode to plaid", 2, tkbuffermode, "256"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(read(r.token), r.expect) << r.statement;
    }
    // A system without the text-flags call: text is not drawn the smoothing
    // way, and cannot be asked to.
    mainglobals.quartztext = 0;
    // The setting was true before the field was cleared, yet it now reads false: the read follows
    // what the system can do, and asking for true is an error rather than silently ignored.
    EXPECT_EQ(run("set the quartzText to true"), 124);
    EXPECT_EQ(read(tkquartztext), "false");
    mainglobals.quartztext = 1;
    // Allowing interrupts again drops the keys typed meanwhile.
    ASSERT_EQ(PostEvent(keyDown, 'a'), noErr);
    // The table above left allowInterrupts false, so this is a real change from false to true,
    // with the posted key still waiting in the queue.
    ASSERT_EQ(run("set the allowInterrupts to true"), 0);
    EventRecord e{};
    // EventAvail looks at the queue without taking anything from it, so false means that no key
    // press is left there.
    EXPECT_FALSE(EventAvail(keyDownMask, &e));
}

// Several spellings share one token: allowDND, allowDragAndDrop and allowDragNDrop are read back
// through the same property. tabSize is held within 0 to 255, so 300 becomes 255 and -4 becomes 0,
// while a word that is no number gives 13 and keeps the 24.
TEST_F(ActingGlobals, SettingsThatActWhenTheyChange) {
    // Must be cleared before the table runs, since the modernLook row expects status 0 with the
    // look still true.
    mainglobals.hasappearance = 0;
    struct row {
        const char* statement;
        SInt16 status;
        UInt16 token;
        const char* expect;
    } rows[] = {
        {"set the allowDND to true", 0, tkallowdraganddrop, "true"},
        {"set the allowDragAndDrop to true", 0, tkallowdraganddrop, "true"},
        {"set the allowDND to maybe", 15, tkallowdraganddrop, "true"},
        {"set the allowDragNDrop to false", 0, tkallowdraganddrop, "false"},
        {"set the allowInline to false", 0, tkallowinlineinput, "false"},
        {"set the allowInlineInput to true", 0, tkallowinlineinput, "true"},
        {"set the allowTSM to true", 0, tkallowtextservices, "true"},
        {"set the allowTextServices to false", 0, tkallowtextservices, "false"},
        // Without the appearance services the look stays.
        {"set the modernLook to false", 0, tkmodernlook, "true"},
        {"set the pastePictureData to true", 0, tkpastepicturedata, "true"},
        {"set the tabSize to 300", 0, tktabsize, "255"},
        {"set the tabSize to -4", 0, tktabsize, "0"},
        {"set the tabSize to 24", 0, tktabsize, "24"},
        {"set the tabSize to wide", 13, tktabsize, "24"},
        {"set the dontLimitWds to true", 0, tkdontlimitwds, "true"},
        {"set the dontLimitWindows to false", 0, tkdontlimitwds, "false"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(read(r.token), r.expect) << r.statement;
    }
    // With the services back, the same statement that had no effect in the table now takes hold.
    mainglobals.hasappearance = 1;
    EXPECT_EQ(run("set the modernLook to false"), 0);
    EXPECT_EQ(read(tkmodernlook), "false");
    EXPECT_EQ(run("set the modernLook to true"), 0);
    EXPECT_EQ(read(tkmodernlook), "true");
}

// Turning the setting on clears scrapseed so that the clipboard is read afresh, but just when the
// value changes and the picture there has not been pasted as a picture already.
TEST_F(ActingGlobals, PastePictureDataForgetsAPictureOnTheClipboard) {
    const UInt8 picture[12] = {};
    // The scrap is cleared first and its reference fetched afterwards, since clearing starts a new
    // scrap and an older reference would no longer serve.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = 0;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, sizeof picture, picture), noErr);
    struct row {
        const char* statement;
        UInt32 pasted;   // pastepictseed before
        bool forgotten;  // the clipboard is read again at the next paste
    } rows[] = {
        {"set the pastePictureData to true", 0, true},
        {"set the pastePictureData to true", 0, false},  // no change
        {"set the pastePictureData to false", scrap.id, false},  // pasted as a picture already
        {"set the pastePictureData to true", scrap.id + 1, true},
    };
    // Starts at false so that the first row is a change and the second, with the same statement,
    // is not.
    mainglobals.pastepicturedata = 0;
    for (const row& r : rows) {
        // 77 is a marker: still 77 after the statement means the clipboard was left alone, 0 means
        // it was forgotten.
        mainglobals.scrapseed = 77;
        // Compared with the clipboard's own id. In the third row they are equal, so nothing is
        // forgotten; in the last they differ by one, so the picture counts as not yet pasted.
        mainglobals.pastepictseed = r.pasted;
        EXPECT_EQ(run(r.statement), 0) << r.statement;
        EXPECT_EQ(mainglobals.scrapseed, r.forgotten ? 0u : 77u) << r.statement;
    }
}

// The standard state is the size a window zooms to. With the limit on it stays within the card
// size plus scroll bars; with it off it may grow past the card but not wider than the screen.
TEST_F(ActingGlobals, ZoomedSizeFollowsTheWindowLimit) {
    const WindowRef window = mainglobals.curwind.window;
    const backrec back = loadrec<backrec>(derefread(mainglobals.curwind.back));
    ASSERT_EQ(run("set the dontLimitWds to false"), 0);
    Rect limited{};
    ASSERT_EQ(GetWindowStandardState(window, &limited), noErr);
    // The window may exceed the card by one scroll bar's width in each direction, so the bound
    // adds it to both width and height.
    const SInt32 bar = mainglobals.sbarwidth;
    EXPECT_LE(limited.right - limited.left, back.width + bar);
    EXPECT_LE(limited.bottom - limited.top, back.height + bar);
    ASSERT_EQ(run("set the dontLimitWds to true"), 0);
    Rect free{};
    ASSERT_EQ(GetWindowStandardState(window, &free), noErr);
    const Rect screen = velscreen::bounds();
    EXPECT_GT(free.right - free.left, back.width + bar);
    EXPECT_LE(free.right - free.left, screen.right);
    ASSERT_EQ(run("set the plugin to true"), 0);
    EXPECT_EQ(run("set the dontLimitWds to false"), 177);
    // Unlike windowLimit and lockMenus, this property can still be read while plugin is true; just
    // the setting is refused, and the value stays true.
    EXPECT_EQ(read(tkdontlimitwds), "true");
    ASSERT_EQ(run("set the plugin to false"), 0);
}

// Refusals alone: an unknown word gives 2, a range without its comma 39, and text where a number
// belongs 13.
TEST_F(ActingGlobals, PrintSettings) {
    struct row {
        const char* statement;
        SInt16 status;
    } rows[] = {
        {"set the printOrientation to sideways", 2},
        {"set the printRange to 3", 39},  // no comma
        {"set the printRange to \"1,x\"", 13},
        {"set the printCopies to many", 13},
    };
    for (const row& r : rows) EXPECT_EQ(run(r.statement), r.status) << r.statement;
}

TEST_F(ActingGlobals, TheCursor) {
    const auto result = [] { return textof(mainglobals.result); };
    ASSERT_EQ(run("set the cursor to 0"), 0);
    EXPECT_FALSE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to \"Open Hand\""), 0);
    EXPECT_TRUE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to busy"), 0);
    EXPECT_EQ(run("set the cursor to arrow"), 0);
    // Choosing another cursor ends the busy one and sets its counter back to 0.
    EXPECT_EQ(mainglobals.busycursor, 0);
    // An unknown name is no script error: the status is 0, the reason goes into the result, and
    // the cursor stays visible.
    EXPECT_EQ(run("set the cursor to \"nowhere\""), 0);
    EXPECT_EQ(result(), "No such resource.");
    EXPECT_TRUE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to none"), 0);
    EXPECT_FALSE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to watch"), 0);
    EXPECT_TRUE(velscreen::cursorshown());
}

// The player run headless: a handler that sets the cursor to busy on each
// pass of a loop and then quits shows, in the screenshot taken as it quits,
// the busy cursor turned one step per pass.
TEST(TheBusyCursorInThePlayer, TurnsOneStepPerSetting) {
    testsupport::TempDir dir;
    std::ofstream(dir / "steps.txt") << "wait 60\nmove 300 250\nclick 300 250\n";
    // A Point lists v before h, so {250, 300} is the same spot as "move 300 250" in the steps.
    const Point at{250, 300};
    for (UInt32 passes = 1; passes <= 5; ++passes) {
        SCOPED_TRACE(passes);
        std::filesystem::remove(dir / "Busy.vl45");
        // The globals are set up just for writing the project and released before the player runs.
        prepareglobals(0, nullptr);
        const std::string script = "on mouseUp\r  repeat " + std::to_string(passes) +
                                   " times\r    set the cursor to busy\r  end repeat\r  quit\rend mouseUp\r";
        ASSERT_EQ(projectbuilder::write(dir / "Busy.vl45", projectbuilder::onecard({}, script)), noErr);
        releaseglobals();
        // A screenshot left from the pass before could otherwise be read as this one's.
        std::filesystem::remove(dir / "shot.png");
        // The rectangle puts the window's middle at (100 + 500) / 2 = 300 across and (100 + 400) /
        // 2 = 250 down, where the scripted click lands.
        ASSERT_EQ(testsupport::runheadless(dir.path(), {"--script", "steps.txt", "--screenshot", "shot.png", "Busy.vl45",
                                                        "set the rect of window 1 to 100,100,500,400"}),
                  "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        // The frame of the step reached is drawn at the pointer, and not the next one.
        int differing = 0, beside = 0;
        // Compares the shot with two frames: the one for this many passes, which must match, and
        // the one after it, which must not. Without the second check, frames that all looked alike
        // would pass.
        for (UInt32 step = passes; step <= passes + 1; ++step) {
            const Cursor& frame = cursors::theme(kThemeCountingUpAndDownHandCursor, step);
            int& count = step == passes ? differing : beside;
            for (int v = 0; v < 16; ++v)
                for (int h = 0; h < 16; ++h) {
                    const cursors::Ink ink = cursors::pixel(frame, h, v);
                    // Pixels without ink show whatever lies beneath the cursor, so they say
                    // nothing about which frame was drawn.
                    if (ink == cursors::Ink::none) continue;
                    const UInt32 want = ink == cursors::Ink::black ? 0x000000u : 0xFFFFFFu;
                    // The hot spot sits on the pointer: with hotSpot.h at 8, the frame's column 0
                    // would fall at 300 - 8 = 292. The mask drops the alpha byte before comparing.
                    count += (shot.at(at.h - frame.hotSpot.h + h, at.v - frame.hotSpot.v + v) & 0xFFFFFF) != want;
                }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(beside, 0);  // the next step's frame is not the one shown
    }
}

} // namespace
