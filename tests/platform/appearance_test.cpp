// The appearance layer: brush and background colours, metrics, frames and
// focus rings by pixel, theme text and the drawing state.
#include "platform/appearance.h"
#include "platform/fonts.h"
#include "tests/platform/quickdraw/qdtest.h"

#include <gtest/gtest.h>

namespace {

UInt32 hex(const RGBColor& c) { return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8); }

} // namespace

TEST(Appearance, EveryBrushOfAWindowsThemeWordHasAColour) {
    // The brushes a window's theme word gives (background values 1-8 and styles), and high bytes of any value.
    struct Case { ThemeBrush brush; UInt32 rgb; };
    const Case cases[] = {
        {kThemeBrushDocumentWindowBackground, 0xFFFFFF}, {kThemeBrushDialogBackgroundActive, 0xEEEEEE},
        {kThemeBrushAlertBackgroundActive, 0xEEEEEE},    {kThemeBrushUtilityWindowBackgroundActive, 0xDDDDDD},
        {kThemeBrushFinderWindowBackground, 0xFFFFFF},   {kThemeBrushListViewBackground, 0xFFFFFF},
        {kThemeBrushListViewSortColumnBackground, 0xEDF3FE}, {kThemeBrushModelessDialogBackgroundActive, 0xDDDDDD},
        {kThemeBrushButtonFaceActive, 0xF8F8F8},         {kThemeBrushPrimaryHighlightColor, 0x3366CC},
        {kThemeBrushBlack, 0x000000},                    {200, 0xFFFFFF},  // a brush of no colour of its own
    };
    for (const Case& c : cases) {
        RGBColor got;
        ASSERT_EQ(GetThemeBrushAsColor(c.brush, 32, true, &got), noErr);
        EXPECT_EQ(hex(got), c.rgb) << c.brush;
    }
    // Every number a theme word's high byte may hold answers a colour.
    for (int brush = 1; brush < 256; ++brush) {
        RGBColor got;
        EXPECT_EQ(GetThemeBrushAsColor(ThemeBrush(brush), 32, true, &got), noErr);
    }
    // The background brush is what erasing paints; the pen brush what painting paints.
    qdtest::World world(4, 2);
    SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
    Rect all{0, 0, 2, 4};
    EraseRect(&all);
    EXPECT_EQ(world.pixel(0, 0), 0xEEEEEEu);
    SetThemePen(kThemeBrushPrimaryHighlightColor, 32, true);
    Rect half{0, 0, 2, 2};
    PaintRect(&half);
    EXPECT_EQ(world.pixel(1, 1), 0x3366CCu);
    EXPECT_EQ(world.pixel(3, 1), 0xEEEEEEu);
}

TEST(Appearance, BackgroundsActiveAndInactive) {
    qdtest::World world(2, 1);
    for (ThemeBackgroundKind kind = kThemeBackgroundTabPane; kind <= kThemeBackgroundMetal; ++kind) {
        const UInt32 active = hex(themebackgroundcolor(kind, kThemeStateActive));
        const UInt32 inactive = hex(themebackgroundcolor(kind, kThemeStateInactive));
        EXPECT_NE(active, inactive) << kind;
        Rect r{0, 0, 1, 2};
        DrawThemeBackgroundRect(&r, kind, kThemeStateInactive);
        EXPECT_EQ(world.pixel(1, 0), inactive) << kind;
    }
}

TEST(Appearance, TheMetricsTheCallersRead) {
    struct Case { ThemeMetric metric; SInt32 value; };
    const Case cases[] = {
        {kThemeMetricScrollBarWidth, 15},          {kThemeMetricSmallScrollBarWidth, 11},
        {kThemeMetricCheckBoxHeight, 16},          {kThemeMetricRadioButtonHeight, 16},
        {kThemeMetricDisclosureButtonHeight, 20},  {kThemeMetricDisclosureButtonWidth, 21},
        {kThemeMetricSmallDisclosureButtonHeight, 14}, {kThemeMetricSmallDisclosureButtonWidth, 14},
        {kThemeMetricDisclosureTriangleHeight, 12}, {kThemeMetricDisclosureTriangleWidth, 12},
        {kThemeMetricLittleArrowsHeight, 22},      {kThemeMetricLittleArrowsWidth, 13},
        {kThemeMetricPopupButtonHeight, 20},       {kThemeMetricRelevanceIndicatorHeight, 12},
        {kThemeMetricHSliderHeight, 16},           {kThemeMetricHSliderTickHeight, 6},
        {kThemeMetricNormalProgressBarThickness, 14}, {kThemeMetricSmallProgressBarShadowOutset, 1},
    };
    for (const Case& c : cases) {
        SInt32 got = -1;
        ASSERT_EQ(GetThemeMetric(c.metric, &got), noErr) << c.metric;
        EXPECT_EQ(got, c.value) << c.metric;
    }
    SInt32 got = 0;
    EXPECT_EQ(GetThemeMetric(kThemeMetricCount, &got), paramErr);
    EXPECT_EQ(GetThemeMetric(0, nullptr), paramErr);
}

TEST(Appearance, FramesAndFocusRingsLieOutsideTheirRectangle) {
    qdtest::World world(20, 20);
    Rect all{0, 0, 20, 20};
    EraseRect(&all);
    Rect r{6, 6, 14, 14};
    DrawThemeFocusRect(&r, true);
    EXPECT_EQ(world.pixel(4, 10), 0x5588DDu);  // two pixels out
    EXPECT_EQ(world.pixel(5, 10), 0x5588DDu);
    EXPECT_EQ(world.pixel(3, 10), 0xFFFFFFu);
    EXPECT_EQ(world.pixel(6, 10), 0xFFFFFFu);  // inside untouched
    EraseRect(&all);
    DrawThemeEditTextFrame(&r, kThemeStateActive);
    EXPECT_EQ(world.pixel(5, 10), 0x777777u);
    EXPECT_EQ(world.pixel(4, 10), 0xFFFFFFu);
    EraseRect(&all);
    DrawThemeListBoxFrame(&r, kThemeStateInactive);
    EXPECT_EQ(world.pixel(10, 14), 0xAAAAAAu);
    // Around a region: its outline grown by two.
    EraseRect(&all);
    ScopedRgn region;
    RectRgn(region, &r);
    DrawThemeFocusRegion(region, false);
    EXPECT_EQ(world.pixel(10, 4), 0xAAAAAAu);
    EXPECT_EQ(world.pixel(10, 5), 0xAAAAAAu);
    EXPECT_EQ(world.pixel(10, 6), 0xFFFFFFu);
    EXPECT_EQ(world.pixel(10, 3), 0xFFFFFFu);
}

TEST(Appearance, ThemeTextWrapsWithinItsBox) {
    qdtest::World world(120, 60);
    Rect all{0, 0, 60, 120};
    EraseRect(&all);
    Point one{0, 0};
    GetThemeTextDimensions("alpha beta gamma", kThemeSystemFont, kThemeStateActive, false, &one, nullptr);
    Point wrapped{0, 60};
    GetThemeTextDimensions("alpha beta gamma", kThemeSystemFont, kThemeStateActive, true, &wrapped, nullptr);
    EXPECT_GT(one.h, 60);
    EXPECT_LE(wrapped.h, 60);
    EXPECT_GE(wrapped.v, 2 * one.v);
    // Drawn into a box, nothing lands outside it, and the port's font is as before.
    TextFont(applFont);
    TextSize(9);
    Rect box{10, 10, 50, 70};
    DrawThemeTextBox("alpha beta gamma delta epsilon", kThemeSystemFont, kThemeStateActive, true, &box, 0);
    int inside = 0;
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 120; ++h) {
            const bool in = h >= box.left && h < box.right && v >= box.top && v < box.bottom;
            if (world.pixel(h, v) != 0xFFFFFFu) {
                EXPECT_TRUE(in) << h << "," << v;
                ++inside;
            }
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(GetPortTextFont(world.get()), applFont);
    EXPECT_EQ(GetPortTextSize(world.get()), 9);
}

TEST(Appearance, DrawingStateSavedNormalisedAndRestored) {
    qdtest::World world(4, 4);
    PenSize(3, 2);
    PenMode(patXor);
    ForeColor(redColor);
    RGBColor blue{0, 0, 0xFFFF};
    RGBBackColor(&blue);
    TextFont(applFont);
    TextSize(18);
    TextFace(bold);
    ThemeDrawingState state = 0;
    ASSERT_EQ(GetThemeDrawingState(&state), noErr);
    NormalizeThemeDrawingState();
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    RGBColor c;
    GetForeColor(&c);
    EXPECT_EQ(hex(c), 0u);
    GetBackColor(&c);
    EXPECT_EQ(hex(c), 0xFFFFFFu);
    EXPECT_EQ(GetPortTextSize(world.get()), 12);
    ASSERT_EQ(SetThemeDrawingState(state, true), noErr);
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnMode, patXor);
    GetBackColor(&c);
    EXPECT_EQ(hex(c), 0x0000FFu);
    EXPECT_EQ(GetPortTextFont(world.get()), applFont);
    EXPECT_EQ(GetPortTextSize(world.get()), 18);
    EXPECT_EQ(GetPortTextFace(world.get()), bold);
    // Disposed with the restore: a second use is refused.
    EXPECT_EQ(SetThemeDrawingState(state, true), paramErr);
    {
        ThemeDrawingStateGuard guard;
        PenSize(5, 5);
    }
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
}
