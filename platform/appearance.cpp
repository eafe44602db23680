// The appearance layer: our colours for the theme's brushes and text colours,
// its backgrounds, frames, focus rings, text and metrics, in the look of the
// desktop's windows and menus (greys, black text, a blue highlight).
#include "platform/appearance.h"

#include "platform/fonts.h"
#include "platform/quickdraw/regionhandle.h"
#include "platform/windows.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Each 8-bit channel is multiplied by 0x101, which copies the byte into both halves of the 16-bit
// one, so 0 stays 0 and 0xFF reaches the full 0xFFFF. 0x3366CC becomes 0x3333, 0x6666, 0xCCCC.
constexpr RGBColor rgb(UInt32 c) {
    return RGBColor{UInt16(((c >> 16) & 0xFF) * 0x101), UInt16(((c >> 8) & 0xFF) * 0x101), UInt16((c & 0xFF) * 0x101)};
}

// The shades that several tables below share. Changing one moves every brush, text colour or fill
// that names it, while the literal values in the switches stay put.
constexpr UInt32 white = 0xFFFFFF, black = 0x000000, face = 0xDDDDDD, dialog = 0xEEEEEE, highlight = 0x3366CC;

// Brush colours (0xRRGGBB) by number; 0 where a brush has none of its own.
UInt32 brushrgb(ThemeBrush brush) {
    switch (brush) {
        case kThemeBrushBlack: return black;
        case kThemeBrushWhite: return white;
        case kThemeBrushPrimaryHighlightColor: return highlight;
        case kThemeBrushSecondaryHighlightColor: return 0xCCCCCC;
        case kThemeBrushAlternatePrimaryHighlightColor: return 0x3875D7;
        // These eight brushes are picked by bare number: the first four share the lighter dialog
        // grey, the next four the darker face grey.
        case 1: case 2: case 3: case 4: return dialog;
        case 5: case 6: case 7: case 8: return face;
        case kThemeBrushListViewSortColumnBackground: return 0xEDF3FE;
        case kThemeBrushListViewBackground: return white;
        case kThemeBrushIconLabelBackground: return white;
        case kThemeBrushListViewSeparator: return 0xD9D9D9;
        case kThemeBrushChasingArrows: return 0x555555;
        case kThemeBrushDragHilite: return 0x99BBEE;
        case kThemeBrushDocumentWindowBackground: return white;
        case kThemeBrushFinderWindowBackground: return white;
        case kThemeBrushScrollBarDelimiterActive: return 0x6E6E6E;
        case kThemeBrushScrollBarDelimiterInactive: return 0xAAAAAA;
        case kThemeBrushFocusHighlight: return 0x5588DD;
        case kThemeBrushPopupArrowActive: return black;
        case kThemeBrushPopupArrowPressed: return white;
        case kThemeBrushPopupArrowInactive: return 0x999999;
        case kThemeBrushAppleGuideCoachmark: return 0xCC3333;
        case kThemeBrushIconLabelBackgroundSelected: return 0x999999;
        case kThemeBrushStaticAreaFill: return dialog;
        case kThemeBrushActiveAreaFill: return white;
        case kThemeBrushButtonFrameActive: return 0x555555;
        case kThemeBrushButtonFrameInactive: return 0xAAAAAA;
        case kThemeBrushButtonFaceActive: return 0xF8F8F8;
        case kThemeBrushButtonFaceInactive: return 0xEEEEEE;
        case kThemeBrushButtonFacePressed: return 0x8FA8D8;
        case kThemeBrushButtonActiveDarkShadow: return 0x777777;
        case kThemeBrushButtonActiveDarkHighlight: return 0xEEEEEE;
        case kThemeBrushButtonActiveLightShadow: return 0xAAAAAA;
        case kThemeBrushButtonActiveLightHighlight: return white;
        case kThemeBrushButtonInactiveDarkShadow: return 0xAAAAAA;
        case kThemeBrushButtonInactiveDarkHighlight: return 0xEEEEEE;
        case kThemeBrushButtonInactiveLightShadow: return 0xCCCCCC;
        case kThemeBrushButtonInactiveLightHighlight: return white;
        case kThemeBrushButtonPressedDarkShadow: return 0x444444;
        case kThemeBrushButtonPressedDarkHighlight: return 0x888888;
        case kThemeBrushButtonPressedLightShadow: return 0x666666;
        case kThemeBrushButtonPressedLightHighlight: return 0x999999;
        case kThemeBrushBevelActiveLight: return white;
        case kThemeBrushBevelActiveDark: return 0x888888;
        case kThemeBrushBevelInactiveLight: return white;
        case kThemeBrushBevelInactiveDark: return 0xBBBBBB;
        case kThemeBrushNotificationWindowBackground: return 0xFFFFCC;
        case kThemeBrushMovableModalBackground: return dialog;
        case kThemeBrushSheetBackgroundOpaque: return dialog;
        case kThemeBrushDrawerBackground: return face;
        case kThemeBrushToolbarBackground: return 0xE4E4E4;
        case kThemeBrushSheetBackgroundTransparent: return dialog;
        case kThemeBrushMenuBackground: return white;
        case kThemeBrushMenuBackgroundSelected: return highlight;
        // A brush number without a case above still gets a colour, so the callers need no error
        // path for unknown brushes.
        default: return white;
    }
}

// Text on a pressed or selected item turns white, to stand out from a dark fill. Inactive and
// disabled text shares one mid grey, and a number without a case is black.
UInt32 textrgb(ThemeTextColor color) {
    switch (color) {
        case kThemeTextColorWhite:
        case kThemeTextColorPushButtonPressed:
        case kThemeTextColorBevelButtonPressed:
        case kThemeTextColorPopupButtonPressed:
        case kThemeTextColorPlacardPressed:
        case kThemeTextColorTabNonFrontPressed:
        case kThemeTextColorRootMenuSelected:
        case kThemeTextColorMenuItemSelected:
        case kThemeTextColorIconLabelSelected: return white;
        case kThemeTextColorDialogInactive:
        case kThemeTextColorAlertInactive:
        case kThemeTextColorModelessDialogInactive:
        case kThemeTextColorWindowHeaderInactive:
        case kThemeTextColorPlacardInactive:
        case kThemeTextColorPushButtonInactive:
        case kThemeTextColorBevelButtonInactive:
        case kThemeTextColorPopupButtonInactive:
        case kThemeTextColorDocumentWindowTitleInactive:
        case kThemeTextColorMovableModalWindowTitleInactive:
        case kThemeTextColorUtilityWindowTitleInactive:
        case kThemeTextColorPopupWindowTitleInactive:
        case kThemeTextColorRootMenuDisabled:
        case kThemeTextColorMenuItemDisabled:
        case kThemeTextColorPopupLabelInactive:
        case kThemeTextColorTabFrontInactive:
        case kThemeTextColorTabNonFrontInactive:
        case kThemeTextColorBevelButtonStickyInactive: return 0x999999;
        case kThemeTextColorSystemDetail: return 0x666666;
        default: return black;
    }
}

// The rectangle outset by n on all sides.
Rect outset(const Rect& r, int n) {
    // Works on a copy, since the callers pass the bounds they were given. A negative inset grows
    // the rectangle: top and left 10, bottom and right 20, outset by 2, give 8 and 22.
    Rect o = r;
    InsetRect(&o, SInt16(-n), SInt16(-n));
    return o;
}

// Frames a rectangle in a colour with a pen of a width, leaving the pen and fore colour as they were.
void frame(const Rect& r, int width, RGBColor c) {
    PenStateGuard pen;
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&c);
    // PenNormal must come before PenSize, because it also sets the size back to 1 by 1.
    PenNormal();
    PenSize(SInt16(width), SInt16(width));
    // FrameRect draws inside the edges of its rectangle. A caller that wants the line around its
    // bounds therefore passes them outset by the pen's width.
    FrameRect(&r);
    RGBForeColor(&saved);
}

// Fills a rectangle with a solid colour and puts the caller's fore colour and pen back. PenNormal
// is needed because PaintRect uses the pen's pattern and mode, and a pattern left by the caller
// would show through.
void paint(const Rect& r, RGBColor c) {
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&c);
    PenStateGuard pen;
    PenNormal();
    PaintRect(&r);
    RGBForeColor(&saved);
}

// The saved drawing states.
struct DrawingState {
    // The fields are the parts of a port that the theme calls in this layer change: pen, both
    // colours, back pattern and text settings. The clip and the port itself are not kept, so a
    // restore leaves them alone.
    PenState pen;
    RGBColor fore, back;
    Pattern backpat;
    SInt16 font, size, mode;
    Style face;
};
// The map is built on first use, so it is ready whenever the first state is saved. An entry stays
// until SetThemeDrawingState is told to dispose of it or DisposeThemeDrawingState is called.
std::map<ThemeDrawingState, DrawingState>& states() {
    static std::map<ThemeDrawingState, DrawingState> all;
    return all;
}
// Raised before each use, so the first state saved is number 1 and a number that was disposed of
// is not handed out for the next one.
ThemeDrawingState nextstate = 0;

// Returns the font number and writes size and style through the pointers, which must not be null.
// The style starts as plain, so only the emphasized fonts set it. An ID without a case gets the
// 12-point system font.
SInt16 fontfor(ThemeFontID font, SInt16* size, Style* face) {
    *face = 0;
    switch (font) {
        case kThemeSmallSystemFont: *size = 10; return systemFont;
        case kThemeSmallEmphasizedSystemFont: *size = 10, *face = bold; return systemFont;
        case kThemeViewsFont: *size = 12; return applFont;
        case kThemeEmphasizedSystemFont: *size = 12, *face = bold; return systemFont;
        case kThemeApplicationFont: *size = 12; return applFont;
        case kThemeLabelFont: *size = 10; return applFont;
        case kThemeMiniSystemFont: *size = 9; return systemFont;
        default: *size = 12; return systemFont;
    }
}

// Texts are measured and drawn at most 32767 bytes at a time.
SInt16 count(size_t n) { return SInt16(std::min<size_t>(n, 32767)); }

// Lines of a text wrapped to a width with the current port's font: breaks at
// returns, and after the last space that fits; a word longer than the width
// is cut where it stops fitting.
std::vector<std::string> wraplines(std::string_view text, int width, bool wrap) {
    // placeholder
    std::vector<std::string> lines;
    size_t start = 0;
    // The test is <= so that an empty text still gives one empty line, and a text ending in a
    // return gives an empty last line: "a" and a return yield "a" and "".
    while (start <= text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string_view::npos) end = text.find('\n', start);
        std::string_view para = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        if (!wrap) {
            lines.emplace_back(para);
        } else {
            while (true) {
                // A piece of one byte is accepted even when it is too wide. Without that the loop
                // would not end for a width of 0 or less.
                if (TextWidth(para.data(), 0, count(para.size())) <= width || para.size() <= 1) {
                    lines.emplace_back(para);
                    break;
                }
                // Starting at 1 means each round takes at least one byte off the paragraph, so the
                // loop moves on however narrow the width is.
                size_t fit = 1;
                while (fit < para.size() && TextWidth(para.data(), 0, count(fit + 1)) <= width) ++fit;
                // The search includes the byte just after the part that fits, since a space there
                // is dropped and takes no room. If five bytes of "one two" fit, the space at 3 is
                // found: the line is "one" and "two" remains.
                size_t cut = para.rfind(' ', fit);
                size_t next;
                // With no space to break at, or only one at the very start, which would give an
                // empty line, the cut falls where the text stops fitting and no byte is dropped.
                // "abcdefgh" with room for three gives "abc", "def", "gh".
                if (cut == std::string_view::npos || cut == 0) cut = fit, next = fit;
                else next = cut + 1;
                lines.emplace_back(para.substr(0, cut));
                para.remove_prefix(next);
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

// --- brushes and text colours -------------------------------------------------------------------

OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16, Boolean, RGBColor* color) {
    // The depth and colour-device arguments go unused here and in the calls below that take them:
    // the look is the same on every screen.
    if (!color) return paramErr;
    *color = rgb(brushrgb(brush));
    return noErr;
}

// Leaves the fore colour, pen pattern and pen mode changed in the current port; the pen size
// stays. A caller that needs the old values back saves them first, for instance with
// GetThemeDrawingState.
OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean) {
    RGBColor c = rgb(brushrgb(brush));
    RGBForeColor(&c);
    Pattern solid;
    // The solid pattern and patCopy make the pen lay down the plain brush colour. With a pattern
    // left from earlier drawing, part of the pixels would come out in the back colour.
    PenPat(GetQDGlobalsBlack(&solid));
    PenMode(patCopy);
    return noErr;
}

OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
    RGBColor c = rgb(brushrgb(brush));
    RGBBackColor(&c);
    Pattern solid;
    // A white pattern is drawn wholly in the back colour, so erasing gives an even fill of the
    // brush colour.
    BackPat(GetQDGlobalsWhite(&solid));
    return noErr;
}

OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush brush, Boolean update) {
    // The check comes first because the window's port is taken from the pointer right after it.
    if (!IsValidWindowPtr(window)) return errInvalidWindowPtr;
    // The window's port erases in the brush's colour from now on.
    PortGuard port(GetWindowPort(window));
    // The brush lives on only as the back colour and pattern of the window's port. Code that later
    // changes these in that port also changes what the window erases with.
    SetThemeBackground(brush, 32, true);
    if (update) {
        // A rectangle of nearly the whole coordinate range covers the window's content wherever
        // its origin lies, so its size need not be asked for.
        Rect all{-32767, -32767, 32767, 32767};
        InvalWindowRect(window, &all);
    }
    return noErr;
}

OSStatus GetThemeTextColor(ThemeTextColor color, SInt16, Boolean, RGBColor* out) {
    if (!out) return paramErr;
    *out = rgb(textrgb(color));
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor color, SInt16, Boolean) {
    RGBColor c = rgb(textrgb(color));
    RGBForeColor(&c);
    return noErr;
}

// --- backgrounds ---------------------------------------------------------------------------------

RGBColor themebackgroundcolor(ThemeBackgroundKind kind, ThemeDrawState state) {
    // Only the inactive state counts as not active, so a pressed item takes the active colour
    // unless its kind has one of its own, as the placard does.
    const bool active = state != kThemeStateInactive;
    switch (kind) {
        case kThemeBackgroundTabPane: return rgb(active ? 0xE8E8E8 : 0xF0F0F0);
        case kThemeBackgroundPlacard: return rgb(state == kThemeStatePressed ? 0xB4B4B4 : active ? 0xEEEEEE : 0xF4F4F4);
        case kThemeBackgroundWindowHeader: return rgb(active ? 0xE4E4E4 : 0xF2F2F2);
        case kThemeBackgroundListViewWindowHeader: return rgb(active ? 0xECECEC : 0xF4F4F4);
        case kThemeBackgroundSecondaryGroupBox: return rgb(active ? 0xE2E2E2 : 0xEBEBEB);
        case kThemeBackgroundMetal: return rgb(active ? 0xE0E0E0 : 0xD0D0D0);
        // A kind without a case looks like metal.
        default: return rgb(active ? 0xE0E0E0 : 0xD0D0D0);
    }
}

OSStatus DrawThemeBackgroundRect(const Rect* bounds, ThemeBackgroundKind kind, ThemeDrawState state) {
    if (!bounds) return paramErr;
    // The same colour function serves ApplyThemeBackground, so a painted background and one erased
    // afterwards match.
    paint(*bounds, themebackgroundcolor(kind, state));
    return noErr;
}

// Sets the back colour alone and leaves the port's back pattern as it is, unlike
// SetThemeBackground. The bounds are not needed because each background is one flat colour.
OSStatus ApplyThemeBackground(ThemeBackgroundKind kind, const Rect*, ThemeDrawState state, SInt16, Boolean) {
    RGBColor c = themebackgroundcolor(kind, state);
    RGBBackColor(&c);
    return noErr;
}

// --- frames and focus -------------------------------------------------------------------------------

OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus) {
    if (!bounds) return paramErr;
    // Outset and pen width are both 2, so the ring lies wholly outside the bounds and touches
    // their edge without covering the content. Bounds starting at 10 get a ring over pixels 8 and
    // 9.
    frame(outset(*bounds, 2), 2, hasFocus ? rgb(0x5588DD) : rgb(0xAAAAAA));
    return noErr;
}

OSStatus DrawThemeFocusRegion(RgnHandle region, Boolean hasFocus) {
    if (!region) return paramErr;
    // The ring is the region grown by two less the region itself.
    ScopedRgn grown, ring;
    // The growing is done on a copy, so the caller's region keeps its shape. Taking the region out
    // again keeps the ring off the content, as in DrawThemeFocusRect.
    CopyRgn(region, grown);
    InsetRgn(grown, -2, -2);
    DiffRgn(grown, region, ring);
    RGBColor saved, c = hasFocus ? rgb(0x5588DD) : rgb(0xAAAAAA);
    GetForeColor(&saved);
    RGBForeColor(&c);
    PenStateGuard pen;
    PenNormal();
    PaintRgn(ring);
    RGBForeColor(&saved);
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state) {
    if (!bounds) return paramErr;
    // The line falls just outside the bounds, so a text field can fill its whole rectangle without
    // wiping its frame.
    frame(outset(*bounds, 1), 1, state != kThemeStateInactive ? rgb(0x777777) : rgb(0xAAAAAA));
    return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* bounds, ThemeDrawState state) {
    if (!bounds) return paramErr;
    const bool active = state != kThemeStateInactive;
    Rect o = outset(*bounds, 1);
    frame(o, 1, active ? rgb(0x555555) : rgb(0xAAAAAA));
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state) {
    if (!bounds) return paramErr;
    Rect r = *bounds;
    // The longer side gives the direction, and a square counts as horizontal.
    const bool vertical = r.bottom - r.top > r.right - r.left;
    // The bounds are narrowed to a one-pixel line at their top or left, then that line is moved by
    // one and painted white, for an engraved look. Bounds from top 10 to bottom 12 get grey in row
    // 10 and white in row 11; thinner bounds still get both rows.
    if (vertical) r.right = SInt16(r.left + 1); else r.bottom = SInt16(r.top + 1);
    paint(r, state != kThemeStateInactive ? rgb(0x999999) : rgb(0xCCCCCC));
    OffsetRect(&r, vertical ? 1 : 0, vertical ? 0 : 1);
    paint(r, rgb(white));
    return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* bounds, ThemeDrawState state) {
    if (!bounds) return paramErr;
    // Unlike the edit text and list box frames, this one is drawn on the bounds themselves, just
    // inside their edge.
    frame(*bounds, 1, state != kThemeStateInactive ? rgb(0x999999) : rgb(0xCCCCCC));
    return noErr;
}

OSStatus DrawThemeSecondaryGroup(const Rect* bounds, ThemeDrawState state) {
    if (!bounds) return paramErr;
    Rect inner = *bounds;
    InsetRect(&inner, 1, 1);
    // The fill leaves the outer pixel to the frame. In a box two pixels wide or high nothing
    // remains inside, and only the frame is drawn.
    if (!EmptyRect(&inner)) paint(inner, themebackgroundcolor(kThemeBackgroundSecondaryGroupBox, state));
    frame(*bounds, 1, state != kThemeStateInactive ? rgb(0xBBBBBB) : rgb(0xDDDDDD));
    return noErr;
}

// --- text -------------------------------------------------------------------------------------------

OSStatus GetThemeFont(ThemeFontID font, SInt16, SInt16* fontNumber, SInt16* size, Style* face) {
    SInt16 s = 12;
    Style f = 0;
    SInt16 number = fontfor(font, &s, &f);
    // The current port's font is no fixed entry in fontfor, so it is read from the port. Without a
    // port the 12-point system font found above stands.
    if (font == kThemeCurrentPortFont) {
        if (GrafPtr port = GetQDPort()) number = GetPortTextFont(port), s = GetPortTextSize(port), f = GetPortTextFace(port);
    }
    // Each result is optional; a null pointer just skips it.
    if (fontNumber) *fontNumber = number;
    if (size) *size = s;
    if (face) *face = f;
    return noErr;
}

namespace {
// Puts the theme font into the current port for a scope.
class ThemeFontScope {
public:
    // Saves the port's font, size and style before anything is set, also when the port's own font
    // is asked for, so the destructor can write them back in every case.
    explicit ThemeFontScope(ThemeFontID font) {
        GrafPtr port = GetQDPort();
        if (port) savedfont_ = GetPortTextFont(port), savedsize_ = GetPortTextSize(port), savedface_ = GetPortTextFace(port);
        if (font == kThemeCurrentPortFont) return;
        SInt16 number = 0, size = 12;
        Style face = 0;
        GetThemeFont(font, 0, &number, &size, &face);
        TextFont(number), TextSize(size), TextFace(face);
    }
    // The text settings go to whatever port is current at this moment, so the port must not be
    // switched while the scope is alive.
    ~ThemeFontScope() { TextFont(savedfont_), TextSize(savedsize_), TextFace(savedface_); }
private:
    SInt16 savedfont_ = 0, savedsize_ = 12;
    Style savedface_ = 0;
};
} // namespace

OSStatus DrawThemeTextBox(std::string_view text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* bounds, SInt16 just) {
    if (!bounds) return paramErr;
    // Must come before the font metrics and the wrapping: both measure with the font that is set
    // in the current port.
    ThemeFontScope fontscope(font);
    FontInfo info;
    GetFontInfo(&info);
    const int width = bounds->right - bounds->left;
    std::vector<std::string> lines = wraplines(text, width, wrapToWidth);
    RGBColor saved, c = rgb(state == kThemeStateInactive ? 0x999999 : black);
    GetForeColor(&saved);
    RGBForeColor(&c);
    ScopedRgn clip, box, inside;
    // Drawing is limited to the overlap of the caller's clip and the box, so a long word or a
    // half-fitting line is cut at the edge and the caller's own clip still holds.
    GetClip(clip);
    RectRgn(box, bounds);
    SectRgn(clip, box, inside);
    SetClip(inside);
    const int lineheight = info.ascent + info.descent + info.leading;
    int baseline = bounds->top + info.ascent;
    for (const std::string& line : lines) {
        // Stops at the first line whose top is at or below the bottom of the box. In a box 30 high
        // with lines of 16, the lines at 0 and 16 are drawn, the second one clipped, and the one
        // at 32 ends the loop.
        if (baseline - info.ascent >= bounds->bottom) break;
        int w = TextWidth(line.data(), 0, count(line.size()));
        int h = bounds->left;
        // 1 centres, -1 aligns right and other values align left. In a box 100 wide, a line of 60
        // starts 20 in when centred and 40 in when right-aligned. A line wider than the box starts
        // left of it and is clipped.
        if (just == 1) h = bounds->left + (width - w) / 2;
        else if (just == -1) h = bounds->right - w;
        MoveTo(SInt16(h), SInt16(baseline));
        DrawText(line.data(), 0, count(line.size()));
        baseline += lineheight;
    }
    // The old clip and colour are put back by hand, so a return added between SetClip above and
    // here would leave the port narrowed to this box.
    SetClip(clip);
    RGBForeColor(&saved);
    return noErr;
}

OSStatus GetThemeTextDimensions(std::string_view text, ThemeFontID font, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline) {
    if (!ioBounds) return paramErr;
    ThemeFontScope fontscope(font);
    FontInfo info;
    GetFontInfo(&info);
    // The width comes in through ioBounds->h and is overwritten below with the widest line.
    // Without a positive width the text is broken only at its own line ends.
    const bool wrap = wrapToWidth && ioBounds->h > 0;
    std::vector<std::string> lines = wraplines(text, ioBounds->h, wrap);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max<int>(widest, TextWidth(line.data(), 0, count(line.size())));
    ioBounds->h = SInt16(widest);
    // Uses the same line height as DrawThemeTextBox, so a box of this size holds the text. With
    // ascent 12, descent 3 and leading 1, three lines need 48; an empty text counts as one line.
    ioBounds->v = SInt16(int(lines.size()) * (info.ascent + info.descent + info.leading));
    if (outBaseline) *outBaseline = SInt16(-info.descent);
    return noErr;
}

// --- drawing state ----------------------------------------------------------------------------------

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
    if (!outState) return paramErr;
    GrafPtr port = GetQDPort();
    // Text settings and back pattern are read from the port's record, so without a port there is
    // nothing to save and no number is handed out.
    GrafPortRecord* rec = port ? GetPortRecord(port) : nullptr;
    if (!rec) return paramErr;
    DrawingState s;
    GetPenState(&s.pen);
    GetForeColor(&s.fore);
    GetBackColor(&s.back);
    s.backpat = rec->bkPat;
    s.font = rec->txFont, s.size = rec->txSize, s.mode = rec->txMode, s.face = rec->txFace;
    *outState = ++nextstate;
    // The state is stored by value, so later drawing in the port does not alter it, and it can be
    // put back more than once until it is disposed of.
    states()[*outState] = s;
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
    auto it = states().find(state);
    if (it == states().end()) return paramErr;
    // The state goes into the port that is current now, which need not be the one it was saved
    // from. With no port nothing is applied, yet the call succeeds and still disposes if asked.
    if (GetQDPort()) {
        const DrawingState& s = it->second;
        SetPenState(&s.pen);
        RGBForeColor(&s.fore);
        RGBBackColor(&s.back);
        BackPat(&s.backpat);
        TextFont(s.font), TextSize(s.size), TextMode(s.mode), TextFace(s.face);
    }
    // Erased only after the last use of s, which refers into this very entry.
    if (disposeNow) states().erase(it);
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
    // erase gives the number of entries removed, so an unknown or already disposed state yields
    // paramErr.
    return states().erase(state) ? noErr : OSStatus(paramErr);
}

// Resets pen, colours, back pattern and text settings to plain black on white without saving
// anything, so a caller that wants its own settings back calls GetThemeDrawingState first.
OSStatus NormalizeThemeDrawingState() {
    if (!GetQDPort()) return paramErr;
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    Pattern solid;
    BackPat(GetQDGlobalsWhite(&solid));
    // srcOr draws only the dark pixels of the letters and leaves what lies behind them in place.
    TextMode(srcOr);
    TextFont(systemFont), TextSize(12), TextFace(0);
    return noErr;
}

// --- metrics -----------------------------------------------------------------------------------------

OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outMetric) {
    // Pixels of our look, by metric number.
    static constexpr SInt16 table[kThemeMetricCount] = {
        15, 11, 16, 16, 3, 1, 1, 2,      // 0-7: scroll bars, check box, radio, edit text, list box, focus
        2, 0, 22, 9, 2, 0, 0, 18, 8,     // 8-16: image well, overlap, tabs
        20, 20, 20, 17, 14,              // 17-21: disclosure button height, round button, push button, list header, small check box
        21, 14, 14,                      // 22-24: disclosure button width, small disclosure height and width
        12, 12, 22, 13,                  // 25-28: disclosure triangle, little arrows
        9, 20, 17, 16, 18, 15, 17, 14,   // 29-36: splitter, popups, progress, pull-downs, small push and radio
        12, 15, 11, 25,                  // 37-40: relevance, resize, large round button
        16, 6, 12, 4, 16, 6, 12, 4,      // 41-48: slider heights, tick heights, vertical widths
        14, 16, 14, 16, 14, 8, 8, 2, 2,  // 49-57: title bar controls, check and radio widths, small slider thumbs
        14, 2, 1, 6, 2, 2,               // 58-63: progress bar thickness and shadows, group inset, tick offsets
    };
    // The metric number is the index into the table, so the entries must keep their order: metric
    // 0 gives 15 and metric 20 gives 17. Numbers past the end are turned away before the table is
    // read, and outMetric is then left untouched.
    if (!outMetric || metric >= kThemeMetricCount) return paramErr;
    *outMetric = table[metric];
    return noErr;
}
