// Stand-in: the appearance layer of the desktop replaces this file. Theme brushes are plain colours
// here, the frames are drawn in a plain look and the backgrounds are a plain grey (lighter when active);
// a saved drawing state holds the pen, the colours, the text mode and the font, not the patterns.

#include "platform/appearance.h"
#include "platform/fonts.h"
#include "platform/standins.h"

#include <map>
namespace {

// Turns theme brush numbers into flat colours and draws theme frames and backgrounds on the
// current port with plain QuickDraw calls. Drawing calls put the port's fore colour back when they
// finish, while the calls that set a pen or background leave the port changed for the caller.
// Saved drawing states sit in one map keyed by a number: saving hands out the number, restoring
// looks it up, and the entry stays until it is disposed of, either on its own or as part of a
// restore.
RGBColor brushcolor(ThemeBrush brush) {
    switch (brush) {
        case kThemeBrushDocumentWindowBackground: return RGBColor{65535, 65535, 65535};
        case 1: case 2: return RGBColor{0xEEEE, 0xEEEE, 0xEEEE};  // dialog and alert backgrounds
        case 3: case 4: return RGBColor{0x9999, 0xBBBB, 0xEEEE};  // focus and selection
        default: return RGBColor{0xDDDD, 0xDDDD, 0xDDDD};
    }
}

// FrameRect draws inside the rectangle it is given, so growing the rectangle by as much as the pen
// is wide puts the line wholly outside the bounds. With bounds 10 to 20, outset 2 and width 2, the
// frame runs from 8 to 22 and covers 8-9 and 20-21, leaving the content alone.
void frame(const Rect* bounds, int outset, int width, RGBColor c) {
    PenStateGuard pen;
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&c);
    PenNormal();
    PenSize(SInt16(width), SInt16(width));
    Rect r = *bounds;
    InsetRect(&r, SInt16(-outset), SInt16(-outset));
    FrameRect(&r);
    RGBForeColor(&saved);
}

struct savedstate {
    PenState pen;
    RGBColor fore, back;
    SInt16 mode, font, face, size;
};

std::map<ThemeDrawingState, savedstate>& savedstates() {
    static std::map<ThemeDrawingState, savedstate> states;
    return states;
}

} // namespace

OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean) {
    VELMORA_STANDIN();
    RGBColor c = brushcolor(brush);
    RGBForeColor(&c);
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
    PenMode(patCopy);
    return noErr;
}

OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
    VELMORA_STANDIN();
    RGBColor c = brushcolor(brush);
    RGBBackColor(&c);
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus) {
    VELMORA_STANDIN();
    frame(bounds, 2, 2, hasFocus ? RGBColor{0x5555, 0x8888, 0xDDDD} : RGBColor{0xAAAA, 0xAAAA, 0xAAAA});
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* bounds, Boolean active) {
    VELMORA_STANDIN();
    frame(bounds, 1, 1, active ? RGBColor{0x7777, 0x7777, 0x7777} : RGBColor{0xAAAA, 0xAAAA, 0xAAAA});
    return noErr;
}

OSStatus DrawThemeBackgroundRect(const Rect* bounds, UInt32, UInt32 state) {
    VELMORA_STANDIN();
    RGBColor saved;
    GetForeColor(&saved);
    const UInt16 level = state == kThemeStateActive ? 0xE0E0 : 0xD0D0;
    const RGBColor grey{level, level, level};
    RGBForeColor(&grey);
    PaintRect(bounds);
    RGBForeColor(&saved);
    return noErr;
}

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
    VELMORA_STANDIN();
    static ThemeDrawingState next = 0;
    GrafPtr port = GetQDPort();
    if (!outState || !port) return paramErr;
    savedstate s{};
    GetPenState(&s.pen);
    GetForeColor(&s.fore);
    GetBackColor(&s.back);
    s.mode = GetPortTextMode(port);
    s.font = GetPortTextFont(port);
    s.face = SInt16(GetPortTextFace(port));
    s.size = GetPortTextSize(port);
    // Zero is skipped when the counter wraps, so it is never a saved state. ThemeDrawingStateGuard
    // starts from 0 and relies on this: if its save fails, its restore finds no entry and leaves
    // the port as it is.
    if (++next == 0) ++next;
    savedstates()[next] = s;
    *outState = next;
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
    VELMORA_STANDIN();
    auto& states = savedstates();
    const auto it = states.find(state);
    if (it == states.end()) return paramErr;
    // Copied out because erasing the entry ends the life of what the iterator points to. The
    // disposal comes before the port check, so the entry goes away even when there is no port to
    // restore.
    const savedstate s = it->second;
    if (disposeNow) states.erase(it);
    if (!GetQDPort()) return noErr;
    SetPenState(&s.pen);
    RGBForeColor(&s.fore);
    RGBBackColor(&s.back);
    TextMode(s.mode);
    TextFont(s.font);
    TextFace(s.face);
    TextSize(s.size);
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
    VELMORA_STANDIN();
    return savedstates().erase(state) ? noErr : paramErr;
}

OSStatus NormalizeThemeDrawingState() {
    VELMORA_STANDIN();
    if (!GetQDPort()) return noErr;
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    PenNormal();
    RGBForeColor(&black);
    RGBBackColor(&white);
    Pattern solid;
    BackPat(GetQDGlobalsWhite(&solid));
    TextMode(srcOr);
    TextFont(systemFont);
    return noErr;
}
