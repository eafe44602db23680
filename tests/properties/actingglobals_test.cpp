// Global settings that act: menu sets, locked menus, palette and drag
// opacity, the event time-out.
#include "foundation/convert.h"
#include "properties/globals.h"
#include "platform/events.h"
#include "platform/screen.h"
#include "shell/windowmotion.h"
#include "script/tokens.h"
#include "tests/objects/world.h"

namespace {

class ActingGlobals : public ObjectWorld {
protected:
    static std::string read(UInt16 token) {
        fred value{};
        const SInt16 err = lowglobal(SInt16(token), &value);
        if (err) return "error " + std::to_string(err);
        Handle h{};
        EXPECT_EQ(fredtonewh(&value, &h), 0);
        disposfred(&value);
        std::string s = textof(h);
        DisposeHandle(h);
        return s;
    }
};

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
    EXPECT_EQ(mainglobals.paletteopacity, 70);
}

TEST_F(ActingGlobals, LockedMenusAreRefusedInRestrictedWindows) {
    ASSERT_EQ(run("set the plugin to true"), 0);
    EXPECT_EQ(run("set the lockMenus to true"), 177);
    EXPECT_EQ(read(tklockmenus), "error 177");
    ASSERT_EQ(run("set the plugin to false"), 0);
}

TEST_F(ActingGlobals, TheWindowLimitCutsOpenWindows) {
    ASSERT_EQ(run("set the windowLimit to 200,150"), 0);
    EXPECT_EQ(read(tkwindowlimit), "200,150");
    EXPECT_EQ(mainglobals.growlimit.right, 200);
    Rect r{};
    windtorect(mainglobals.curwind.window, &r);
    EXPECT_LE(r.right - r.left, 200);
    EXPECT_LE(r.bottom - r.top, 150);
    EXPECT_EQ(run("set the windowLimit to 200"), 39);
    EXPECT_EQ(run("set the windowLimit to 300,300 4"), 19);
    ASSERT_EQ(run("set the plugin to true"), 0);
    EXPECT_EQ(run("set the windowLimit to 300,300"), 177);
    EXPECT_EQ(read(tkwindowlimit), "error 177");
    ASSERT_EQ(run("set the plugin to false"), 0);
}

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
        {"set the quartzText to true", 124, tkquartztext, "false"},
        {"set the bufferMode to thousands", 0, tkbuffermode, "thousands"},
        {"set the bufferMode to 256", 0, tkbuffermode, "256"},
        {"set the bufferMode to plaid", 2, tkbuffermode, "256"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(read(r.token), r.expect) << r.statement;
    }
    // Allowing interrupts again drops the keys typed meanwhile.
    ASSERT_EQ(PostEvent(keyDown, 'a'), noErr);
    ASSERT_EQ(run("set the allowInterrupts to true"), 0);
    EventRecord e{};
    EXPECT_FALSE(EventAvail(keyDownMask, &e));
}

TEST_F(ActingGlobals, TheCursor) {
    const auto result = [] { return textof(mainglobals.result); };
    ASSERT_EQ(run("set the cursor to 0"), 0);
    EXPECT_FALSE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to \"Open Hand\""), 0);
    EXPECT_TRUE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to busy"), 0);
    EXPECT_EQ(run("set the cursor to arrow"), 0);
    EXPECT_EQ(mainglobals.busycursor, 0);
    EXPECT_EQ(run("set the cursor to \"nowhere\""), 0);
    EXPECT_EQ(result(), "No such cursor.");
    EXPECT_TRUE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to none"), 0);
    EXPECT_FALSE(velscreen::cursorshown());
    ASSERT_EQ(run("set the cursor to watch"), 0);
    EXPECT_TRUE(velscreen::cursorshown());
}

} // namespace
