// Window transitions: the frames they show on the screen, one tick apart.
#include "tests/desktop/desktoptest.h"
#include "tests/support/golden.h"

#include "platform/clock.h"
#include "platform/menus.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::rect;

// A headless host that keeps a copy of the screen at every presentation.
class FrameHost : public velhost::HeadlessHost {
public:
    // Copies the whole screen, whatever rects were presented, because later drawing goes into the
    // same pixels. One call adds one frame, so the length of frames is the number of
    // presentations.
    void present(std::span<const Rect> rects) override {
        HeadlessHost::present(rects);
        images::PixelBuffer b;
        b.width = velscreen::width();
        b.height = velscreen::height();
        b.pixels.assign(velscreen::pixels(), velscreen::pixels() + std::size_t(b.width) * std::size_t(b.height));
        frames.push_back(std::move(b));
    }
    std::vector<images::PixelBuffer> frames;
};

class Transitions : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        // Replaces the host that Desktop::SetUp made, so this has to come after it. TearDown puts
        // that host back before the base class takes the desktop down.
        velhost::install(&frames);
    }
    void TearDown() override {
        velhost::install(host.get());
        Desktop::TearDown();
    }
    // Runs an action and answers the frames it showed, the screen as it was
    // composed before it first.
    std::vector<images::PixelBuffer> record(const std::function<void()>& action) {
        // Shows what was still pending and then drops those frames, so that they aren't taken for
        // the action's first.
        velscreen::update();
        frames.frames.clear();
        action();
        return std::move(frames.frames);
    }
    FrameHost frames;
};

// Where a frame differs from the desktop below the menu bar: the bounding
// box of the window's pixels.
Rect drawn(const images::PixelBuffer& b) {
    // The box starts inside out, and the first differing pixel pulls all four sides to itself.
    // Bottom and right are one past the last pixel, so a bottom still at 0 means nothing differed.
    // Alpha is forced to opaque before comparing, so that it can't make a difference by itself.
    int top = b.height, left = b.width, bottom = 0, right = 0;
    for (int v = GetMBarHeight(); v < b.height; ++v)
        for (int h = 0; h < b.width; ++h)
            if ((b.pixels[std::size_t(v) * std::size_t(b.width) + std::size_t(h)] | 0xFF000000u) !=
                velscreen::desktopcolor) {
                top = std::min(top, v);
                left = std::min(left, h);
                bottom = std::max(bottom, v + 1);
                right = std::max(right, h + 1);
            }
    if (bottom == 0) return Rect{0, 0, 0, 0};
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Writes left, top, right, bottom, the order rect takes and not that of Rect's fields. As strings,
// two lists of frames can be compared and read when they differ.
std::string text(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::vector<std::string> texts(const std::vector<Rect>& rects) {
    std::vector<std::string> out;
    for (const Rect& r : rects) out.push_back(text(r));
    return out;
}

std::vector<std::string> boxes(const std::vector<images::PixelBuffer>& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames) out.push_back(text(drawn(f)));
    return out;
}

// The rectangles a frame sequence goes through: from a to b in eight steps.
std::vector<Rect> steps(const Rect& a, const Rect& b) {
    std::vector<Rect> out;
    for (int f = 1; f <= 8; ++f) {
        // Multiplies before dividing, so rounding doesn't add up over the steps. The division
        // drops the fraction: from 20 to 99, step 1 is 20 + 79 / 8 = 29 and step 4 is 20 + 316 / 8
        // = 59. Step 8 is exactly y, and the start itself is not in the list.
        auto at = [&](int x, int y) { return SInt16(x + (y - x) * f / 8); };
        Rect r{at(a.top, b.top), at(a.left, b.left), at(a.bottom, b.bottom), at(a.right, b.right)};
        if (r.bottom <= r.top || r.right <= r.left) r = Rect{0, 0, 0, 0};
        out.push_back(r);
    }
    return out;
}

TEST_F(Transitions, EffectsGoThroughTheirFrames) {
    const Rect content = rect(100, 100, 300, 200);
    const Rect place = rect(99, 78, 301, 201);  // the structure of a document window
    const Rect from = rect(20, 30, 24, 34);
    struct Case {
        const char* name;
        UInt32 effect;
        const Rect* bounds;
        std::vector<Rect> shows;
    };
    // The zoom without bounds starts from an empty rectangle at the middle of place, (200, 139).
    // The sheet starts with no height at its top edge. The slide keeps the window's size, 202 by
    // 123, and takes just the corner of from: 20 + 202 = 222 and 30 + 123 = 153.
    const Case cases[] = {
        {"zoom from a rectangle", kWindowZoomTransitionEffect, &from, steps(from, place)},
        {"zoom from the centre", kWindowZoomTransitionEffect, nullptr, steps(rect(200, 139, 200, 139), place)},
        {"sheet", kWindowSheetTransitionEffect, nullptr, steps(rect(99, 78, 301, 78), place)},
        {"slide", kWindowSlideTransitionEffect, &from, steps(rect(20, 30, 222, 153), place)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRef w = 0;
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &w), noErr);
        UInt32 start = TickCount();
        auto shown = record([&] { ASSERT_EQ(TransitionWindow(w, c.effect, kWindowShowTransitionAction, c.bounds), noErr); });
        EXPECT_EQ(boxes(shown), texts(c.shows));
        EXPECT_EQ(TickCount() - start, 8u);
        EXPECT_TRUE(IsWindowVisible(w));
        // Hiding goes back the same way, to nothing.
        auto hidden = record([&] { ASSERT_EQ(TransitionWindow(w, c.effect, kWindowHideTransitionAction, c.bounds), noErr); });
        // Hiding starts with the window already at its full place, so the reversed list skips that
        // step and has seven frames. The eighth is added below: nothing for the sheet and the
        // centre zoom, from for the other zoom, and for the slide a rectangle of the window's size
        // at from's corner.
        std::vector<Rect> back(c.shows.rbegin() + 1, c.shows.rend());
        if (c.effect == kWindowSheetTransitionEffect || c.bounds == nullptr) back.push_back(Rect{0, 0, 0, 0});
        else back.push_back(from);
        if (c.effect == kWindowSlideTransitionEffect) back.back() = rect(20, 30, 222, 153);
        EXPECT_EQ(boxes(hidden), texts(back));
        EXPECT_FALSE(IsWindowVisible(w));
        DisposeWindow(w);
    }
}

TEST_F(Transitions, FadeMoveAndCollapse) {
    const Rect content = rect(100, 100, 300, 200);
    WindowRef w = 0;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCollapseBoxAttribute, &content, &w), noErr);
    // Fading in: the content's white comes up through the desktop frame by frame.
    auto faded = record([&] { EXPECT_EQ(TransitionWindow(w, kWindowFadeTransitionEffect, kWindowShowTransitionAction, nullptr), noErr); });
    ASSERT_EQ(faded.size(), 8u);
    UInt32 last = 0;
    for (const auto& f : faded) {
        // Reads the red byte at (200, 150), the middle of the content. It has to rise with each
        // frame and end at 0xFF, full white.
        UInt32 red = (f.pixels[std::size_t(150) * std::size_t(f.width) + 200] >> 16) & 0xFF;
        EXPECT_GT(red, last);
        last = red;
    }
    EXPECT_EQ(last, 0xFFu);
    float alpha = 0;
    GetWindowAlpha(w, &alpha);
    EXPECT_EQ(alpha, 1.0f);
    // Moving: the image goes there, then the window.
    const Rect to = rect(299, 277, 501, 401);
    auto moved = record([&] { EXPECT_EQ(TransitionWindow(w, kWindowSlideTransitionEffect, kWindowMoveTransitionAction, &to), noErr); });
    EXPECT_EQ(boxes(moved), texts(steps(rect(99, 78, 301, 201), to)));
    Rect now;
    GetWindowBounds(w, kWindowStructureRgn, &now);
    EXPECT_EQ(now, to);
    // Collapsing rolls the window up to its title bar and back down.
    auto rolled = record([&] { CollapseWindow(w, true); });
    // Rolled up, 22 pixels of height are left, from 277 to 299, with the other three sides where
    // they were.
    EXPECT_EQ(boxes(rolled), texts(steps(to, rect(299, 277, 501, 299))));
    auto unrolled = record([&] { CollapseWindow(w, false); });
    EXPECT_EQ(boxes(unrolled), texts(steps(rect(299, 277, 501, 299), to)));
    // With screen updates on hold nothing is shown meanwhile and no time passes.
    UInt32 start = TickCount();
    DisableScreenUpdates();
    auto held = record([&] { EXPECT_EQ(TransitionWindow(w, kWindowZoomTransitionEffect, kWindowHideTransitionAction, nullptr), noErr); });
    EnableScreenUpdates();
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(TickCount(), start);
    // The hold leaves out the frames and their ticks but not the outcome: the window is hidden all
    // the same.
    EXPECT_FALSE(IsWindowVisible(w));
    // Both calls are refused: the first for an effect number that isn't known, the second because
    // a move needs a rectangle to go to.
    EXPECT_EQ(TransitionWindow(w, 99, kWindowShowTransitionAction, nullptr), paramErr);
    EXPECT_EQ(TransitionWindow(w, kWindowZoomTransitionEffect, kWindowMoveTransitionAction, nullptr), paramErr);
}

TEST_F(Transitions, HalfwayThroughAZoom) {
    const Rect content = rect(200, 150, 440, 330);
    WindowRef w = 0;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    // A Pascal string, with its length in the first byte.
    Str255 title = {4, 'Z', 'o', 'o', 'm'};
    SetWTitle(w, title);
    const Rect from = rect(40, 40, 60, 60);
    auto shown = record([&] { EXPECT_EQ(TransitionWindow(w, kWindowZoomTransitionEffect, kWindowShowTransitionAction, &from), noErr); });
    // Stops the test if frames are missing, since shown[3] is read next. That is the fourth of
    // eight, 4/8 of the way.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_TRUE(testsupport::matchesgolden("desktop/zoom-halfway", shown[3]));
}

} // namespace
