// Revert brings back a part deleted since the last save, and drops the
// cached scripts of the card's parts; a save between keeps the deletion.
#include "tests/card/cardworld.h"

#include "render/spot.h"
#include "storage/vir.h"

namespace {

using namespace cardtest;

class Saving : public CardWorld {
protected:
    // Drops the card's topmost part as a deletion would, its record marked changed.
    void droplast() {
        windloc& w = mainglobals.curwind;
        const Size n = spotcount(w.cardspots);
        ASSERT_GT(n, 0);
        SetHandleSize(w.cardspots, (n - 1) * Size(sizeof(spot)));
        ASSERT_EQ(changevir(w.proj, w.cardrec), noErr);
    }
};

TEST_F(Saving, RevertBringsBackADeletedPart) {
    tour.windows[0].cards[0].parts.push_back(pb::part{1, 7, "Gone", "on mouseUp\r  beep\rend mouseUp\r", "", 0});
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(spotcount(mainglobals.curwind.cardspots), 1);
    droplast();
    EXPECT_EQ(spotcount(mainglobals.curwind.cardspots), 0);
    const UInt16 serial = mainglobals.layerserial;
    EXPECT_EQ(run("revert"), noErr);
    ASSERT_EQ(spotcount(mainglobals.curwind.cardspots), 1);
    EXPECT_EQ(getspot(mainglobals.curwind.cardspots, 0).id, 7u);
    EXPECT_NE(mainglobals.layerserial, serial);
}

TEST_F(Saving, SaveThenRevertKeepsTheDeletion) {
    tour.windows[0].cards[0].parts.push_back(pb::part{1, 7, "Gone", "", "", 0});
    ASSERT_EQ(opentour(), 0);
    droplast();
    EXPECT_EQ(run("save"), noErr);
    EXPECT_EQ(run("revert"), noErr);
    EXPECT_EQ(spotcount(mainglobals.curwind.cardspots), 0);
}

} // namespace
