/*
 * Checks which global properties get their value at start-up only and which are set again on each
 * pass of the event loop. The tests fill the shared mainglobals with a wrong value, call one of
 * the default setters, and read the fields back through a table of getters. Since mainglobals
 * outlives a test, they finish with the start-up values set again.
 */
#include "shell/defaults.h"

#include "shell/mainglobals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Case {
    const char* property;
    std::function<int()> read;
    int startup;
    // True where setpassdefaults must reset the field too; the other rows have to survive it
    // untouched.
    bool eachpass;
};

// A sample of each kind of row: values as the player has always started with.
const Case cases[] = {
    {"itemDelimiter", [] { return int(mainglobals.itemdel); }, ',', false},
    {"lineDelimiter", [] { return int(mainglobals.linedel); }, '\r', false},
    {"wordDelimiter", [] { return int(mainglobals.worddel); }, ' ', false},
    {"userLevel", [] { return int(mainglobals.userlevel); }, 5, false},
    {"appleEventTimeout", [] { return int(mainglobals.aetimeout); }, -1, false},
    {"cardScrollStep", [] { return int(mainglobals.cardscrollstep); }, 20, false},
    {"lockMenus", [] { return int(mainglobals.lockmenus); }, 1, false},
    {"allowKeyInField", [] { return int(mainglobals.allowkeyinfield); }, 0, false},
    {"lockMessages", [] { return int(mainglobals.lockmessages); }, 0, true},
    {"lockRecent", [] { return int(mainglobals.lockrecent); }, 0, true},
    {"dragSpeed", [] { return int(mainglobals.dragspeed); }, 0, true},
    {"remapColor", [] { return int(mainglobals.remapcolor); }, 1, true},
};

// 77 matches no start-up value in the table, so a field that a setter skips shows up. A new row in
// cases needs its field set here as well, or a leftover value could pass.
void scramble() {
    mainglobalsrec& g = mainglobals;
    g.itemdel = g.linedel = g.worddel = 77;
    g.userlevel = g.cardscrollstep = g.lockmenus = g.allowkeyinfield = 77;
    g.aetimeout = 77;
    g.lockmessages = g.lockrecent = g.dragspeed = g.remapcolor = 77;
}

} // namespace

TEST(PropertyDefaults, StartUpSetsEveryStartAndPassDefault) {
    scramble();
    setstartdefaults();
    for (const Case& c : cases) EXPECT_EQ(c.read(), c.startup) << c.property;
}

TEST(PropertyDefaults, EachPassResetsOnlyThePassDefaults) {
    scramble();
    setpassdefaults();
    // After the pass defaults lockMessages must read 0 again, while userLevel must still hold 77,
    // not 5.
    for (const Case& c : cases) EXPECT_EQ(c.read(), c.eachpass ? c.startup : 77) << c.property;
    setstartdefaults();
}

TEST(PropertyDefaults, PaintDefaultsLeaveTheOthers) {
    scramble();
    mainglobals.penwidth = 9;
    setpaintdefaults();
    EXPECT_EQ(mainglobals.penwidth, 1);
    EXPECT_EQ(mainglobals.userlevel, 77);
    setstartdefaults();
}
