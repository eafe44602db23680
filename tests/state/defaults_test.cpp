/*
 * Checks which properties each default setter resets and which it leaves alone. Every property is
 * first set to 77, then one setter runs, and the table of cases tells whether a property should
 * now hold its default or still 77.
 */
#include "state/defaults.h"

#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The order matters: the test compares these with >=, so a setter for one kind also covers the
// kinds after it.
enum class resets { initial, startup, pass };

struct Case {
    const char* property;
    // A function and not a value, since the field has to be read anew after each setter has run.
    std::function<int()> read;
    int value;
    resets when;
};

// A sample of each kind of row: values as the player has always started with.
const Case cases[] = {
    {"tabSize", [] { return int(mainglobals.tabsize); }, 36, resets::initial},
    {"streamBuffer", [] { return int(mainglobals.streambuffer); }, 8192, resets::initial},
    {"itemDelimiter", [] { return int(mainglobals.itemdel); }, ',', resets::startup},
    {"lineDelimiter", [] { return int(mainglobals.linedel); }, '\r', resets::startup},
    {"wordDelimiter", [] { return int(mainglobals.worddel); }, ' ', resets::startup},
    {"userLevel", [] { return int(mainglobals.userlevel); }, 5, resets::startup},
    {"appleEventTimeout", [] { return int(mainglobals.aetimeout); }, -1, resets::startup},
    {"allowKeyInField", [] { return int(mainglobals.allowkeyinfield); }, 0, resets::startup},
    {"lockMessages", [] { return int(mainglobals.lockmessages); }, 0, resets::pass},
    {"dragSpeed", [] { return int(mainglobals.dragspeed); }, 0, resets::pass},
    {"remapColor", [] { return int(mainglobals.remapcolor); }, 1, resets::pass},
};

class PropertyDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before scrambling, so that TearDown puts back the real values.
        saved = mainglobals;
        scramble();
    }
    void TearDown() override { mainglobals = saved; }
    // 77 is none of the defaults in the table, so an untouched field cannot pass for a reset one.
    // A property added to the table has to be added here too.
    static void scramble() {
        mainglobalsrec& g = mainglobals;
        g.tabsize = g.streambuffer = 77;
        g.itemdel = g.linedel = g.worddel = 77;
        g.userlevel = g.allowkeyinfield = g.aetimeout = 77;
        g.lockmessages = g.dragspeed = g.remapcolor = 77;
    }
    mainglobalsrec saved{};
};

} // namespace

TEST_F(PropertyDefaults, EachSetterTakesItsRows) {
    const struct {
        void (*set)();
        resets from;  // the rows from this kind on are set
        const char* name;
    } setters[] = {
        {setinitialdefaults, resets::initial, "initial"},
        {setstartdefaults, resets::startup, "startup"},
        {setpassdefaults, resets::pass, "pass"},
    };
    for (const auto& s : setters) {
        scramble();
        s.set();
        // After setstartdefaults, for example, tabSize must still be 77, while itemDelimiter is a
        // comma and dragSpeed is 0.
        for (const Case& c : cases) EXPECT_EQ(c.read(), c.when >= s.from ? c.value : 77) << s.name << ": " << c.property;
    }
}

TEST_F(PropertyDefaults, PaintDefaultsLeaveTheOthers) {
    mainglobals.penwidth = 9;
    setpaintdefaults();
    EXPECT_EQ(mainglobals.penwidth, 1);
    EXPECT_EQ(mainglobals.userlevel, 77);
}
