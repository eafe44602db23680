// A card drawn while a picture of it is recorded in its window's port: the
// picture shows the parts but not the selection handles of the tools.
#include "tests/card/cardworld.h"

#include "render/selection.h"
#include "render/spot.h"

namespace {

using namespace cardtest;

class Recorded : public CardWorld {};

UInt32 pixelat(int h, int v) {
    RGBColor c;
    GetCPixel(SInt16(h), SInt16(v), &c);
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
}

// Handles are drawn in exclusive-or over the light card.
bool dark(UInt32 rgb) { return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80; }

TEST_F(Recorded, SelectionHandlesStayOutOfARecordedPicture) {
    tour.windows[0].cards[0].parts = {{0, 50, "Box"}};
    ASSERT_EQ(opentour(), 0);
    windloc& w = mainglobals.curwind;
    spot s = getspot(w.cardspots, 0);
    s.rect = Rect{20, 30, 60, 100};
    s.select = selcorners;
    putspot(w.cardspots, 0, s);
    w.tool = toolpointer;
    putwind(w.window, &w);

    const GrafPtr port = GetWindowPort(w.window);
    PortGuard guard(port);
    drawcase(0);
    // In the window: the handle over the top-left corner, the frame.
    EXPECT_TRUE(dark(pixelat(27, 17)));
    EXPECT_EQ(pixelat(60, 20), 0x000000u);

    Rect frame;
    GetPortBounds(port, &frame);
    PicHandle picture = OpenPicture(&frame);
    drawcase(0);
    ClosePicture();
    GWorldPtr played = nullptr;
    ASSERT_EQ(NewGWorld(&played, 32, &frame, CTabHandle{}, GDHandle{}, 0), noErr);
    {
        PortGuard into(played);
        EraseRect(&frame);
        DrawPicture(picture, &frame);
        EXPECT_EQ(pixelat(60, 20), 0x000000u);  // the part is in the picture
        for (const Point corner : {Point{17, 27}, Point{17, 102}, Point{62, 102}, Point{62, 27}})
            EXPECT_FALSE(dark(pixelat(corner.h, corner.v))) << corner.h << "," << corner.v;
    }
    DisposeGWorld(played);
    KillPicture(picture);
    w.tool = toolbrowse;
    putwind(w.window, &w);
}

} // namespace
