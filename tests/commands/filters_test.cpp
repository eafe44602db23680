// The filter forms of enable, disable and remove, and remove movies: which
// objects they take and the errors of their forms.
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

namespace {

class Filters : public cardtest::CardWorld {
protected:
    // The parts must be in the tour before opentour, which opens the window from it. They give the
    // card two graphics, Picture and Rule, and one button, so each form can meet a fitting and an
    // unfitting object.
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        tour.windows[0].cards[0].parts = {{0, 1, "Picture", "", "", 100}, {0, 2, "Rule", "", "", 103},
                                          {1, 3, "OK", "", "", 200}};
        ASSERT_EQ(opentour(), 0);
    }
};

// All rows run in order on one open card, so later ones see what earlier ones removed. The errors
// are 2 for an object of the wrong kind, 5 for a missing "of" or "in", 11 for an object that does
// not exist and 19 for words left over.
TEST_F(Filters, FormsAndTheirErrors) {
    const struct {
        const char* statement;
        OSErr status;
    } cases[] = {
        {"enable the filters of card graphic 1", 0},
        {"disable filters of card graphic Picture", 0},
        {"enable filter 2 of card graphic 1", 0},
        {"disable filter \"Blur\" in card graphic 1", 0},
        {"disable filter 9 of card graphic 1", 0},  // no such filter: nothing changes
        {"disable filter 0 of card graphic 1", 0},
        {"remove filter 1 of card graphic 1", 0},
        {"remove the filters of card graphic 1", 0},
        {"enable filters of card button 1", 2},
        {"disable filter 1 of card graphic Rule", 2},  // lines have no picture
        {"remove filter 1 of this card", 2},
        {"enable filter 1 card graphic 1", 5},
        {"disable the filters card graphic 1", 5},
        {"remove filters of card graphic 9", 11},
        {"remove movies", 0},
        {"remove movies from this window", 0},
        {"remove movies from card button 1", 2},
        {"remove movies now", 19},
        {"remove movies from this window now", 19},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.statement), c.status) << c.statement;
}

} // namespace
