// Golden screenshots of the card of the object world after style and flag
// changes of its button "OK", field "Log" and graphic "Line": each change
// redraws the part as its new look.
#include "platform/windows.h"
#include "tests/objects/world.h"
#include "tests/support/golden.h"

#include <string>
#include <vector>

namespace {

class Screens : public ObjectWorld {
protected:
    ::testing::AssertionResult looks(const std::string& name) {
        return testsupport::matchesgolden("properties/" + name,
                                          testsupport::capture(GetWindowPort(mainglobals.curwind.window)),
                                          {.channel = 8, .differingfraction = 0.002});
    }
};

TEST_F(Screens, StyleAndFlagChanges) {
    // The parts placed apart, so that each change shows on its own.
    for (const char* placing : {"set the rect of card btn \"OK\" to 20,20,120,44",
                                "set the rect of card fld \"Log\" to 20,60,200,140",
                                "set the rect of card grc \"Line\" to 220,20,300,100",
                                "put \"one\" & return & \"two\" & return & \"three\" into card fld \"Log\""})
        ASSERT_EQ(run(placing), 0) << placing;
    const struct {
        const char* name;
        std::vector<const char*> statements;
    } cases[] = {
        {"checkbox-hilited", {"set the style of card btn \"OK\" to checkBox", "set the hilite of card btn \"OK\" to true"}},
        {"radio-unhilited", {"set the style of card btn \"OK\" to radioButton", "set the hilite of card btn \"OK\" to false"}},
        {"roundrect-button", {"set the style of card btn \"OK\" to roundRect"}},
        {"scrolling-field", {"set the style of card fld \"Log\" to scrolling"}},
        {"list-field", {"set the style of card fld \"Log\" to list", "set the hilitedLines of card fld \"Log\" to 2"}},
        {"shown-lines", {"set the style of card fld \"Log\" to rectangle", "set the showLines of card fld \"Log\" to true"}},
        {"oval-graphic", {"set the style of card grc \"Line\" to oval", "set the filled of card grc \"Line\" to true"}},
        {"hidden-button", {"set the visible of card btn \"OK\" to false"}},
    };
    for (const auto& c : cases) {
        for (const char* statement : c.statements) ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_TRUE(looks(c.name)) << c.name;
    }
}

} // namespace
