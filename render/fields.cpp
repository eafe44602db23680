#include "render/fields.h"

#include "card/fieldgeom_standin.h"
#include "platform/appearance_standin.h"
#include "platform/quickdraw/modes.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls_standin.h"
#include "render/pens.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "shell/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

#include <algorithm>

namespace {

bool islist(const spot& s) {
    return (s.style == stylelistfield || s.style == stylescrolllist) && mainglobals.curwind.tool != tooltext;
}

void paintshadow(const spot& s) {
    if (SInt16 d = spotshadow(s)) {
        shadowpat(spotink(s));
        Rect shade = s.rect;
        OffsetRect(&shade, d, d);
        PaintRect(&shade);
        PenNormal();
        restcolor();
    }
}

void framefield(const spot& s) {
    partframepen(s);
    FrameRect(&s.rect);
}

// The visible text height of a field: its view less the text margins.
SInt32 visibleheight(const spot& s, const Rect& view) {
    Rect margins;
    fldmargins(&s, &margins);
    return (view.bottom - view.top) - margins.top - margins.bottom;
}

// Keeps a scrolling field's scroll within its text: 0 when the text fits.
// Answers the largest scroll.
SInt32 clampscroll(spot& s) {
    if (s.style != stylescrollfield) return 0;
    Rect dest, view;
    ldestview(&s, &dest, &view);
    parttextlayout layout;
    layoutparttext(s, dest, dest, !(s.flags & spotdontwrap), false, &layout);
    SInt32 text = layout.height;
    SInt32 maximum = std::max<SInt32>(0, text - visibleheight(s, view));
    setspotfieldscroll(s, std::clamp<SInt32>(spotfieldscroll(s), 0, maximum));
    return maximum;
}

// Dotted rules under the text lines, down to the view's bottom.
void drawlines(const spot& s, const Rect& dest, const Rect& view, const parttextlayout& layout) {
    SInt16 lineheight = layout.lineheight;
    if (lineheight <= 0) return;
    static constexpr Pattern dots{{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}};
    PenNormal();
    PenMode(patOr);
    PenPat(&dots);
    int m = (s.flags & spotwidemargins) ? 4 : 0;
    auto rule = [&](SInt32 y) {
        if (y > view.top + m) {
            MoveTo(view.left, SInt16(y));
            LineTo(view.right, SInt16(y));
        }
    };
    SInt32 count = std::max<SInt32>(1, layout.lines);
    auto top = [&](SInt32 line) { return SInt32(dest.top) + line * lineheight; };
    // The first line below the one at the view's top.
    SInt32 first = std::clamp<SInt32>((view.top - 3 + m - dest.top) / lineheight, 0, count - 1) + 1;
    SInt32 y = top(0);
    for (SInt32 line = first; line < count; ++line) {
        y = top(line);
        if (y >= view.bottom) break;
        rule(y);
    }
    for (y += lineheight; y < view.bottom; y += lineheight) rule(y);
    PenNormal();
}

// The text of a field in its destination, clipped to its view.
void drawfieldtext(spot& s) {
    Rect dest, view;
    ldestview(&s, &dest, &view);
    parttextlayout layout;
    if (!layoutparttext(s, dest, view, !(s.flags & spotdontwrap), true, &layout)) return;
    if (s.flags & spotshowlines) {
        DrawStateGuard state;
        drawlines(s, dest, view, layout);
    }
}

} // namespace

bool layoutparttext(const spot& s, const Rect& dest, const Rect& view, bool wrap, bool draw, parttextlayout* out) {
    if (!s.contents || GetHandleSize(s.contents) < emptyfieldtext) return false;
    LongRect ldest, lview;
    WERectToLongRect(&dest, &ldest);
    WERectToLongRect(&view, &lview);
    WEReference we = createwerec(&s, &ldest, &lview);
    if (!we) return false;
    const UInt32 noerase = weprocref(&_WEDontErase);
    WESetInfo(FOUR_CHAR_CODE("eras"), &noerase, we);
    if (!wrap) WEInstallCrOnlyHook(we);
    WECalText(we);
    if (out) {
        LongRect laid;
        WEGetDestRect(&laid, we);
        out->height = laid.bottom - laid.top;
        out->lines = WECountLines(we);
        out->lineheight = SInt16(WEGetHeight(0, 1, we));
    }
    if (draw) {
        if (RgnHandle area = NewRgn()) {
            RectRgn(area, &view);
            WEUpdate(area, we);
            DisposeRgn(area);
        }
    }
    WEDispose(we);
    return true;
}

void wefakecontrol(spot* part) {
    spot& s = *part;
    if (s.style != stylescrollfield && s.style != stylescrolllist) return;
    SInt32 maximum = clampscroll(s);
    Rect bar;
    controlrect(&s, &bar);
    SInt32 value = s.style == stylescrollfield ? spotfieldscroll(s) : spotlistscroll(s);
    drawclassicscrollbar(bar, value, maximum, IsWindowHilited(mainglobals.curwind.window));
}

void LowDrawField(spot* part, SInt16 mode, Handle, SInt16, SInt16) {
    spot& s = *part;
    SInt16 drawing = mainglobals.drawingfield;
    mainglobals.drawingfield = 1;
    bool filled = spotfilled(s) && !spotbyte(s, spotfield::themefill);
    if (spotbyte(s, spotfield::themefill)) {
        SetThemeBackground(kThemeBrushDocumentWindowBackground, 32, true);
        StdRect(kQDGrafVerbErase, &s.rect);
        restcolor();
    } else if (filled) {
        paintshadow(s);
        Pattern p = spotfillpat(s);
        PenPat(&p);
        if (!islist(s)) partfillcolors(s);
        PaintRect(&s.rect);
    }
    PenNormal();
    restcolor();
    if (spotframed(s)) {
        framefield(s);
        PenNormal();
        restcolor();
        if (islist(s)) parttextcolors(s);
    } else if (!filled && outlines(mode, classfield)) {
        Rect outline = s.rect;
        InsetRect(&outline, -1, -1);
        PenPat(&mainglobals.graypat);
        FrameRect(&outline);
        PenNormal();
    }
    if (islist(s)) {
        drawthelist(&s, Handle{}, 0);
    } else {
        parttextcolors(s);
        clampscroll(s);
        drawfieldtext(s);
        restcolor();
        if (s.flags & spotshowframe) {
            Rect frame = s.rect;
            if (spotframed(s)) InsetRect(&frame, 1, 1);
            DrawThemeEditTextFrame(&frame, IsWindowHilited(mainglobals.curwind.window));
        }
        wefakecontrol(&s);
    }
    mainglobals.drawingfield = drawing;
}

void drawopenfield(Handle list, SInt16 index) {
    spot s = getspot(list, index);
    DrawStateGuard state;
    PenNormal();
    if (spotfilled(s)) paintshadow(s);
    Rect inside = s.rect;
    if (spotframed(s)) {
        framefield(s);
        InsetRect(&inside, spotpenwidth(s), spotpenheight(s));
        PenNormal();
    }
    restcolor();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    StdRect(kQDGrafVerbErase, &inside);
    Handle previousspot = mainglobals.drawnspot;
    SInt16 previousidx = mainglobals.drawnidx;
    mainglobals.drawnspot = list;
    mainglobals.drawnidx = index;
    parttextcolors(s);
    clampscroll(s);
    drawfieldtext(s);
    restcolor();
    mainglobals.drawnspot = previousspot;
    mainglobals.drawnidx = previousidx;
    if (s.flags & spotshowframe) {
        Rect frame = s.rect;
        if (spotframed(s)) InsetRect(&frame, 1, 1);
        DrawThemeEditTextFrame(&frame, IsWindowHilited(mainglobals.curwind.window));
    }
    wefakecontrol(&s);
    if (mainglobals.showfocusrects && !mainglobals.scrollingfield)
        DrawThemeFocusRect(&inside, IsWindowHilited(mainglobals.curwind.window));
    putspot(list, index, s);
}
