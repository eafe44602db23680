// sort over the five cards of Tour's first window by a card field's text or
// a chunk of it: read from the stored records, or by going to each card (the
// same key joined with empty). A command-period while the keys are read
// stops it with 48 either way, and the cards keep their order.
#include "foundation/eventqueue.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "storage/directory.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Sorting : public cardtest::CardWorld {
protected:
    // Card IDs in card order.
    std::vector<UInt32> order() {
        std::vector<UInt32> ids;
        const windloc& w = mainglobals.curwind;
        UInt32 id = 0;
        for (SInt32 n = 1; getcardwordusernum(w.proj, w.wind, n, &id) == 0; ++n) ids.push_back(id);
        return ids;
    }
};

TEST_F(Sorting, CommandPeriodStopsItEitherWay) {
    const char* texts[] = {"b 3", "a 5", "c 1", "e 2", "d 4"};
    for (std::size_t i = 0; i < 5; ++i) tour.windows[0].cards[i].parts = {{2, 10, "Key", "", texts[i]}};
    ASSERT_EQ(opentour(), 0);
    const std::vector<UInt32> unsorted{101, 102, 103, 104, 105};
    const struct {
        const char *how, *key;
        std::vector<UInt32> sorted;
    } cases[] = {
        {"sort by ", "card field 1", {102, 101, 103, 105, 104}},
        {"sort numeric by ", "word 2 of card field 1", {103, 104, 101, 105, 102}},
        {"sort numeric by ", "the last char of card field 1", {103, 104, 101, 105, 102}},
    };
    UInt32 tick = 0x40000000;
    for (const auto& c : cases) {
        for (const std::string& key : {std::string(c.key), std::string(c.key) + " & empty"}) {
            ASSERT_EQ(run("sort numeric by the short id of this card"), 0);
            ASSERT_EQ(order(), unsorted);
            const std::string how = c.how;
            const SInt16 allowed = mainglobals.allowinterrupts;
            mainglobals.allowinterrupts = 1;
            velclock::setmode(velclock::Mode::manual);
            velclock::set(tick += 0x10000);  // past any earlier check of the cancel
            velevents::setkey(kKeyCommand, true);
            EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
            velevents::setkey(kKeyCommand, false);
            EXPECT_EQ(run(how + key), 48) << key;
            velclock::setmode(velclock::Mode::real);
            mainglobals.allowinterrupts = allowed;
            clearuserabort();
            EXPECT_EQ(order(), unsorted) << key;
            EXPECT_EQ(run(how + key), 0) << key;
            EXPECT_EQ(order(), c.sorted) << key;
        }
    }
}

} // namespace
