// Capture compositing: a card drawn while a picture of it is recorded for a
// capture (printing, picture export) lands in the picture as it shows in
// its window, native controls, field scroll bars and frames included.
#include "platform/controls.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

namespace {

using namespace rendertest;

spot native(UInt16 style, Rect r, const char* name) {
    spot s = filled(part(style, r), false, false);
    make4spot(&s);
    s.name = textfrom(name);
    s.flags |= spotshowname;
    return s;
}

// The card: a native push button, a scrolling field with more text than it
// shows, and a filled rectangle graphic.
void buildcard(CardWindow& window) {
    spot rectangle = filled(part(100, rect(10, 10, 60, 40)), true, true);
    rectangle.draw[spotfield::fillback] = 200;
    window.add(window.card(), rectangle);
    window.add(window.card(), native(201, rect(70, 12, 150, 32), "Push"));
    spot field = part(301, rect(10, 50, 150, 110));
    field.contents = packedtext("A scrolling field with more text than it can show at once, so its bar is live");
    window.add(window.card(), field);
}

// Records the card into a picture with the capture flag set, and plays the
// picture into a white world of the same size.
images::PixelBuffer captured(CardWindow& window, int width, int height) {
    const Rect frame = rect(0, 0, width, height);
    mainglobals.capturing = 1;
    mainglobals.capturerect = frame;
    PicHandle picture = OpenPicture(&frame);
    backspot(0);
    ClosePicture();
    mainglobals.capturing = 0;
    GWorldPtr target = nullptr;
    EXPECT_EQ(NewGWorld(&target, 32, &frame, CTabHandle{}, GDHandle{}, 0), noErr);
    images::PixelBuffer out;
    {
        PortGuard guard(target);
        EraseRect(&frame);
        DrawPicture(picture, &frame);
        out = testsupport::capture(target);
    }
    DisposeGWorld(target);
    KillPicture(picture);
    (void)window;
    return out;
}

TEST(Capture, ACardWithANativeButtonAndAScrollingField) {
    CardWindow window(160, 120);
    ASSERT_EQ(window.error(), noErr);
    buildcard(window);
    window.settool(100);
    window.erase();
    backspot(0);
    const images::PixelBuffer shown = testsupport::capture(window.world());
    const images::PixelBuffer picture = captured(window, 160, 120);
    EXPECT_TRUE(testsupport::matchesgolden("render/capture-window", shown, {.channel = 8, .differingfraction = 0.002}));
    EXPECT_TRUE(testsupport::matchesgolden("render/capture", picture, {.channel = 8, .differingfraction = 0.002}));
    putdowncontrols(window.card());
}

} // namespace
