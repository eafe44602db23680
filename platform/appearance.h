// The appearance layer of the desktop: theme brushes and text colours as our
// own colours, theme backgrounds, frames of edit text and list boxes, focus
// rings, theme text, the drawing state around theme drawing, and the table
// of theme metrics. Theme cursors are shown by SetThemeCursor
// (platform/screen.h) from the drawings of platform/cursors.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

#include <string_view>

// --- brushes --------------------------------------------------------------------------------
// Every number a window's theme word may hold is a brush (1-255): the
// numbers below have colours of their own; any other gives the document
// background's white.
using ThemeBrush = SInt16;
enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3,
    kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushModelessDialogBackgroundActive = 5,
    kThemeBrushModelessDialogBackgroundInactive = 6,
    kThemeBrushUtilityWindowBackgroundActive = 7,
    kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushListViewSortColumnBackground = 9,
    kThemeBrushListViewBackground = 10,
    kThemeBrushIconLabelBackground = 11,
    kThemeBrushListViewSeparator = 12,
    kThemeBrushChasingArrows = 13,
    kThemeBrushDragHilite = 14,
    kThemeBrushDocumentWindowBackground = 15,
    kThemeBrushFinderWindowBackground = 16,
    kThemeBrushScrollBarDelimiterActive = 17,
    kThemeBrushScrollBarDelimiterInactive = 18,
    kThemeBrushFocusHighlight = 19,
    kThemeBrushPopupArrowActive = 20,
    kThemeBrushPopupArrowPressed = 21,
    kThemeBrushPopupArrowInactive = 22,
    kThemeBrushAppleGuideCoachmark = 23,
    kThemeBrushIconLabelBackgroundSelected = 24,
    kThemeBrushStaticAreaFill = 25,
    kThemeBrushActiveAreaFill = 26,
    kThemeBrushButtonFrameActive = 27,
    kThemeBrushButtonFrameInactive = 28,
    kThemeBrushButtonFaceActive = 29,
    kThemeBrushButtonFaceInactive = 30,
    kThemeBrushButtonFacePressed = 31,
    kThemeBrushButtonActiveDarkShadow = 32,
    kThemeBrushButtonActiveDarkHighlight = 33,
    kThemeBrushButtonActiveLightShadow = 34,
    kThemeBrushButtonActiveLightHighlight = 35,
    kThemeBrushButtonInactiveDarkShadow = 36,
    kThemeBrushButtonInactiveDarkHighlight = 37,
    kThemeBrushButtonInactiveLightShadow = 38,
    kThemeBrushButtonInactiveLightHighlight = 39,
    kThemeBrushButtonPressedDarkShadow = 40,
    kThemeBrushButtonPressedDarkHighlight = 41,
    kThemeBrushButtonPressedLightShadow = 42,
    kThemeBrushButtonPressedLightHighlight = 43,
    kThemeBrushBevelActiveLight = 44,
    kThemeBrushBevelActiveDark = 45,
    kThemeBrushBevelInactiveLight = 46,
    kThemeBrushBevelInactiveDark = 47,
    kThemeBrushNotificationWindowBackground = 48,
    kThemeBrushMovableModalBackground = 49,
    kThemeBrushSheetBackgroundOpaque = 50,
    kThemeBrushDrawerBackground = 51,
    kThemeBrushToolbarBackground = 52,
    kThemeBrushSheetBackgroundTransparent = 53,
    kThemeBrushMenuBackground = 54,
    kThemeBrushMenuBackgroundSelected = 55,
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushAlternatePrimaryHighlightColor = -5,
    kThemeBrushBlack = -1,
    kThemeBrushWhite = -2,
};
// The colour of a brush at a depth (the same at every depth here).
OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16 depth, Boolean isColorDevice, RGBColor* color);
// Makes the brush's colour the pen (solid, copy mode).
OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// Makes the brush's colour the background colour (and the background pattern white).
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// The window's background brush: its content is erased in it from now on.
OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush brush, Boolean update);

// --- text colours ----------------------------------------------------------------------------
using ThemeTextColor = SInt16;
enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1, kThemeTextColorDialogInactive = 2, kThemeTextColorAlertActive = 3,
    kThemeTextColorAlertInactive = 4, kThemeTextColorModelessDialogActive = 5,
    kThemeTextColorModelessDialogInactive = 6, kThemeTextColorWindowHeaderActive = 7,
    kThemeTextColorWindowHeaderInactive = 8, kThemeTextColorPlacardActive = 9,
    kThemeTextColorPlacardInactive = 10, kThemeTextColorPlacardPressed = 11,
    kThemeTextColorPushButtonActive = 12, kThemeTextColorPushButtonInactive = 13,
    kThemeTextColorPushButtonPressed = 14, kThemeTextColorBevelButtonActive = 15,
    kThemeTextColorBevelButtonInactive = 16, kThemeTextColorBevelButtonPressed = 17,
    kThemeTextColorPopupButtonActive = 18, kThemeTextColorPopupButtonInactive = 19,
    kThemeTextColorPopupButtonPressed = 20, kThemeTextColorIconLabel = 21, kThemeTextColorListView = 22,
    kThemeTextColorDocumentWindowTitleActive = 23, kThemeTextColorDocumentWindowTitleInactive = 24,
    kThemeTextColorMovableModalWindowTitleActive = 25, kThemeTextColorMovableModalWindowTitleInactive = 26,
    kThemeTextColorUtilityWindowTitleActive = 27, kThemeTextColorUtilityWindowTitleInactive = 28,
    kThemeTextColorPopupWindowTitleActive = 29, kThemeTextColorPopupWindowTitleInactive = 30,
    kThemeTextColorRootMenuActive = 31, kThemeTextColorRootMenuSelected = 32,
    kThemeTextColorRootMenuDisabled = 33, kThemeTextColorMenuItemActive = 34,
    kThemeTextColorMenuItemSelected = 35, kThemeTextColorMenuItemDisabled = 36,
    kThemeTextColorPopupLabelActive = 37, kThemeTextColorPopupLabelInactive = 38,
    kThemeTextColorTabFrontActive = 39, kThemeTextColorTabNonFrontActive = 40,
    kThemeTextColorTabNonFrontPressed = 41, kThemeTextColorTabFrontInactive = 42,
    kThemeTextColorTabNonFrontInactive = 43, kThemeTextColorIconLabelSelected = 44,
    kThemeTextColorBevelButtonStickyActive = 45, kThemeTextColorBevelButtonStickyInactive = 46,
    kThemeTextColorNotification = 47, kThemeTextColorSystemDetail = 48,
    kThemeTextColorBlack = -1, kThemeTextColorWhite = -2,
};
OSStatus GetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice, RGBColor* out);
// Makes the text colour the fore colour.
OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice);

// --- backgrounds -----------------------------------------------------------------------------
// Theme background kinds (1-5 and the metal one) and states.
using ThemeBackgroundKind = UInt32;
enum : ThemeBackgroundKind {
    kThemeBackgroundTabPane = 1,
    kThemeBackgroundPlacard = 2,
    kThemeBackgroundWindowHeader = 3,
    kThemeBackgroundListViewWindowHeader = 4,
    kThemeBackgroundSecondaryGroupBox = 5,
    kThemeBackgroundMetal = 6,
};
using ThemeDrawState = UInt32;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
// The colour a background of a kind shows in a state.
RGBColor themebackgroundcolor(ThemeBackgroundKind kind, ThemeDrawState state);
// Draws the theme background of the kind in the state over the rectangle of
// the current port (clipped to its clip region).
OSStatus DrawThemeBackgroundRect(const Rect* bounds, ThemeBackgroundKind kind, ThemeDrawState state);
// Makes the background of the kind the port's background colour (ApplyThemeBackground).
OSStatus ApplyThemeBackground(ThemeBackgroundKind kind, const Rect* bounds, ThemeDrawState state, SInt16 depth,
                              Boolean isColorDevice);

// --- frames and focus ------------------------------------------------------------------------
// A focus ring just outside the rectangle: two pixels, blue when it has the focus, nothing when not
// (the area is left alone).
OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus);
// The same around a region: two pixels outside its outline.
OSStatus DrawThemeFocusRegion(RgnHandle region, Boolean hasFocus);
// The frame of an edit-text box just outside the rectangle (one pixel, darker on top).
OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state);
// The frame of a list box just outside the rectangle.
OSStatus DrawThemeListBoxFrame(const Rect* bounds, ThemeDrawState state);
// Plain separators and group-box frames.
OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state);
OSStatus DrawThemePrimaryGroup(const Rect* bounds, ThemeDrawState state);
OSStatus DrawThemeSecondaryGroup(const Rect* bounds, ThemeDrawState state);

// --- text ------------------------------------------------------------------------------------
using ThemeFontID = UInt16;
enum : ThemeFontID {
    kThemeSystemFont = 0, kThemeSmallSystemFont = 1, kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3, kThemeEmphasizedSystemFont = 4, kThemeApplicationFont = 5, kThemeLabelFont = 6,
    kThemeMiniSystemFont = 109, kThemeCurrentPortFont = 200,
};
// The font number, size and face of a theme font.
OSStatus GetThemeFont(ThemeFontID font, SInt16 scriptCode, SInt16* fontNumber, SInt16* size, Style* face);
// Text of the theme font (Mac Roman) in a box: wrapped at word breaks when wrap is set (one line
// otherwise, cut at the box), aligned by just (teFlushDefault 0, teCenter 1, teFlushRight -1, teFlushLeft -2),
// in the state's text colour (dimmed when inactive). The port's font and colours are put back after.
OSStatus DrawThemeTextBox(std::string_view text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* bounds, SInt16 just);
// The width and height of the text in the theme font, on one line (width 0) or wrapped to a width.
OSStatus GetThemeTextDimensions(std::string_view text, ThemeFontID font, ThemeDrawState state,
                                Boolean wrapToWidth, Point* ioBounds, SInt16* outBaseline);

// --- drawing state ---------------------------------------------------------------------------
// The port state theme drawing changes: pen, colours, patterns, text mode and font.
using ThemeDrawingState = UInt32;
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// Puts the state back into the current port and, when disposing, forgets it.
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState state);
// Pen normal, black on white, patterns solid, srcOr text, the system font.
OSStatus NormalizeThemeDrawingState();
// Saves the state of the current port and puts it back at the end of a scope.
class ThemeDrawingStateGuard {
public:
    ThemeDrawingStateGuard() { (void)GetThemeDrawingState(&state_); }  // a port without a state saves the default one
    ~ThemeDrawingStateGuard() { SetThemeDrawingState(state_, true); }
    ThemeDrawingStateGuard(const ThemeDrawingStateGuard&) = delete;
    ThemeDrawingStateGuard& operator=(const ThemeDrawingStateGuard&) = delete;
private:
    ThemeDrawingState state_ = 0;
};

// --- metrics ---------------------------------------------------------------------------------
using ThemeMetric = UInt32;
enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricSmallScrollBarWidth = 1,
    kThemeMetricCheckBoxHeight = 2,
    kThemeMetricRadioButtonHeight = 3,
    kThemeMetricEditTextWhitespace = 4,
    kThemeMetricEditTextFrameOutset = 5,
    kThemeMetricListBoxFrameOutset = 6,
    kThemeMetricFocusRectOutset = 7,
    kThemeMetricImageWellThickness = 8,
    kThemeMetricScrollBarOverlap = 9,
    kThemeMetricLargeTabHeight = 10,
    kThemeMetricLargeTabCapsWidth = 11,
    kThemeMetricTabFrameOverlap = 12,
    kThemeMetricTabIndentOrStyle = 13,
    kThemeMetricTabOverlap = 14,
    kThemeMetricSmallTabHeight = 15,
    kThemeMetricSmallTabCapsWidth = 16,
    kThemeMetricDisclosureButtonHeight = 17,
    kThemeMetricRoundButtonSize = 18,
    kThemeMetricPushButtonHeight = 19,
    kThemeMetricListHeaderHeight = 20,
    kThemeMetricSmallCheckBoxHeight = 21,
    kThemeMetricDisclosureButtonWidth = 22,
    kThemeMetricSmallDisclosureButtonHeight = 23,
    kThemeMetricSmallDisclosureButtonWidth = 24,
    kThemeMetricDisclosureTriangleHeight = 25,
    kThemeMetricDisclosureTriangleWidth = 26,
    kThemeMetricLittleArrowsHeight = 27,
    kThemeMetricLittleArrowsWidth = 28,
    kThemeMetricPaneSplitterHeight = 29,
    kThemeMetricPopupButtonHeight = 30,
    kThemeMetricSmallPopupButtonHeight = 31,
    kThemeMetricLargeProgressBarThickness = 32,
    kThemeMetricPullDownHeight = 33,
    kThemeMetricSmallPullDownHeight = 34,
    kThemeMetricSmallPushButtonHeight = 35,
    kThemeMetricSmallRadioButtonHeight = 36,
    kThemeMetricRelevanceIndicatorHeight = 37,
    kThemeMetricResizeControlHeight = 38,
    kThemeMetricSmallResizeControlHeight = 39,
    kThemeMetricLargeRoundButtonSize = 40,
    kThemeMetricHSliderHeight = 41,
    kThemeMetricHSliderTickHeight = 42,
    kThemeMetricSmallHSliderHeight = 43,
    kThemeMetricSmallHSliderTickHeight = 44,
    kThemeMetricVSliderWidth = 45,
    kThemeMetricVSliderTickWidth = 46,
    kThemeMetricSmallVSliderWidth = 47,
    kThemeMetricSmallVSliderTickWidth = 48,
    kThemeMetricTitleBarControlsHeight = 49,
    kThemeMetricCheckBoxWidth = 50,
    kThemeMetricSmallCheckBoxWidth = 51,
    kThemeMetricRadioButtonWidth = 52,
    kThemeMetricSmallRadioButtonWidth = 53,
    kThemeMetricSmallHSliderMinThumbWidth = 54,
    kThemeMetricSmallVSliderMinThumbHeight = 55,
    kThemeMetricSmallHSliderTickOffset = 56,
    kThemeMetricSmallVSliderTickOffset = 57,
    kThemeMetricNormalProgressBarThickness = 58,
    kThemeMetricProgressBarShadowOutset = 59,
    kThemeMetricSmallProgressBarShadowOutset = 60,
    kThemeMetricPrimaryGroupBoxContentInset = 61,
    kThemeMetricVSliderTickOffset = 62,
    kThemeMetricHSliderTickOffset = 63,
    kThemeMetricCount = 64,
};
// The metric's value in pixels; paramErr for a number outside the table.
OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outMetric);
