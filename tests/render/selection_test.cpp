// Selection handles in exclusive-or mode and the highlight of plain buttons.
#include "render/compose.h"
#include "render/selection.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

namespace {

using namespace rendertest;

// Copies the captured screen into a vector of 32-bit values, so that two moments of drawing can be
// compared whole with ==. The handle test takes such copies before, during and after drawing,
// while the other tests probe or count single pixels and read each part's select field back
// through getspot.
std::vector<std::uint32_t> pixels(const CardWindow& window) {
    images::PixelBuffer buffer = testsupport::capture(window.world());
    return std::vector<std::uint32_t>(buffer.pixels.begin(), buffer.pixels.end());
}

TEST(Selection, HandlesDrawnTwiceLeaveTheScreenUnchanged) {
    CardWindow window(200, 150);
    window.settool(601);
    Handle card = window.card();
    spot poly = part(104, rect(100, 20, 160, 80));
    poly.contents = polygon({pt(100, 80), pt(130, 20), pt(160, 80)});
    spot l = part(103, rect(20, 100, 90, 130));
    setspotline(l, pt(20, 100), pt(90, 130));
    spot arc = part(107, rect(110, 90, 160, 140));
    setspotoval(arc, rect(60, 90, 160, 190));
    // The oval's frame is 100 by 100 around (110, 140), and the part's own rectangle, 110,90 to
    // 160,140, is exactly its upper right quarter.
    setspotarea(arc, 2, SInt16(90));
    spot locked = part(102, rect(20, 20, 80, 80));
    locked.flags |= spotlocked;
    for (spot s : {locked, poly, l, arc}) window.add(card, s);
    backspot(0);
    std::vector<std::uint32_t> before = pixels(window);

    selone(card, 0);
    selone(card, 2);
    // getspot hands out a copy, so the new select value counts only once putspot stores it.
    spot p = getspot(card, 1);
    p.select = selvertices;
    putspot(card, 1, p);
    spot a = getspot(card, 3);
    a.select = selarcends;
    putspot(card, 3, a);
    EXPECT_EQ(getspot(card, 2).select, selline);  // lines get end handles
    drawact(card);
    std::vector<std::uint32_t> shown = pixels(window);
    EXPECT_NE(shown, before);
    // The locked oval's corner handles are grey (half their pixels), the
    // polygon's vertex handles black.
    EXPECT_EQ(window.pixel(17, 17) != window.pixel(18, 17), true);
    // The polygon's top vertex is (130, 20); its handle also covers pixels above and to the left
    // of that point.
    EXPECT_EQ(window.pixel(129, 19), 0x000000u);
    EXPECT_EQ(window.pixel(130, 19), 0x000000u);
    // The select fields must be the same as in the first call, or the second pass would invert
    // other pixels and leave marks.
    drawact(card);
    EXPECT_EQ(pixels(window), before);
}

TEST(Selection, SelectingAndDeselectingThroughTheWindow) {
    CardWindow window;
    Handle card = window.card(), back = window.back();
    spot hidden = part(100, rect(10, 10, 40, 40));
    hidden.flags &= ~spotvisible;
    window.add(card, hidden);
    window.add(back, part(100, rect(50, 50, 80, 80)));
    window.settool(601);
    hilitespot(card, hiliteselect, 0);
    EXPECT_EQ(getspot(card, 0).select, notselected);  // invisible, not shown
    window.showinvisibles(true);
    hilitespot(card, hiliteselect, 0);
    EXPECT_EQ(getspot(card, 0).select, selcorners);
    hilitespot(back, hiliteselect, 0);

    mainglobals.curwind.editback = 1;
    unhiliteall();
    EXPECT_EQ(getspot(card, 0).select, selcorners);  // the card's parts stay while the background is edited
    EXPECT_EQ(getspot(back, 0).select, notselected);
    mainglobals.curwind.editback = 0;

    // Browse mode draws no handles.
    window.settool(100);
    // The card's part is still selected, so after this erase a black pixel could come only from
    // drawact.
    window.erase();
    drawact(card);
    EXPECT_EQ(window.pixelcount(0x000000), 0u);

    // A polygon marked for vertex handles without a polygon falls back to corners.
    window.settool(601);
    spot nopoly = part(104, rect(100, 100, 150, 140));
    nopoly.select = selvertices;
    SInt16 n = window.add(card, nopoly);
    // The fallback is also written into the stored part, as the next check reads it back.
    drawhand(card, n);
    EXPECT_EQ(getspot(card, n).select, selcorners);
    EXPECT_EQ(window.pixel(98, 98), 0x000000u);
}

TEST(Selection, ButtonHighlightInverts) {
    CardWindow window(60, 40);
    spot button = part(200, rect(10, 10, 50, 30));
    // The button is never added to the card: the highlight needs only the part passed in.
    hilitespotcolor(&button);
    EXPECT_EQ(window.pixel(11, 11), 0x000000u);
    EXPECT_EQ(window.pixel(10, 10), 0xFFFFFFu);  // inset by one
    hilitespotcolor(&button);
    // Counting the whole window also catches a stray pixel outside the button.
    EXPECT_EQ(window.pixelcount(0x000000), 0u);
}

} // namespace
