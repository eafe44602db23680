/*
 * Composes a card in the current port by painting from back to front: background parts, card
 * parts, then the open field, the bitmap being painted and the text graphic being edited. backspot
 * and drawspot walk part lists and hand each part to lowdrawspots, or to capturespot while a
 * capture or picture is recorded, which calls lowdrawspots in turn. lowdrawspots picks the
 * renderer by style, and a group leads back into drawspot for its contents. The colour table, the
 * part being drawn and the capture state travel in mainglobals, so they must be set before a
 * renderer runs. The procedures at the end filter QuickDraw calls before the standard ones.
 */
#include "render/compose.h"

#include "foundation/callbacks.h"
#include "foundation/misc.h"
#include "platform/appearance.h"
#include "platform/quickdraw/modes.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "render/buttons.h"
#include "render/controls.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/outline.h"
#include "render/pens.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "shell/project.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <cstring>

namespace {

// The capture procedures: the standard ones with inverted rectangles ignored.
QDProcs captureprocs() {
    // Starts from the full standard set so that only rectangles take the detour. Callers keep the
    // result in a static, because the port is given a pointer to it and not a copy.
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.rectProc = PdrawRTsanitycheckedrectproc;
    return procs;
}

// A port without a pixel map counts as 32 bits deep.
SInt16 portdepth(GrafPtr port) {
    PixMapHandle pm = GetPortPixMap(port);
    return pm ? GetPixDepth(pm) : 32;
}

// Whether part index of the list is the one in (spots, idx).
bool sameas(Handle list, Size index, Handle spots, SInt16 idx) { return spots == list && idx >= 0 && idx == index; }

// Button styles drawn as native controls.
bool nativestyle(UInt16 style) {
    return style == stylepushbutton ||
           (style >= styleradio && style <= stylelastbutton && !isunnamedbuttonstyle(style));
}

// Pen visibility is a counter that ShowPen raises and HidePen lowers by one, so it is stepped back
// to the wanted level: from -2 to 0 takes two ShowPen calls. The bound of 64 steps ends the loop
// even if the level is not reached.
void setpenlevel(SInt16 level) {
    GrafPtr port = GetQDPort();
    for (int guard = 0; guard < 64 && GetPortPenVisibility(port) < level; ++guard) ShowPen();
    for (int guard = 0; guard < 64 && GetPortPenVisibility(port) > level; ++guard) HidePen();
}

// Draws the card's or the background's parts with the table in force.
void drawlayer(Handle list, Handle clut, SInt16 mode, RgnHandle clip) {
    // The table stays in force after the layer is done; the next layer or the open field sets its
    // own.
    mainglobals.curclut = clut;
    const bool capturing = mainglobals.capturing || QDIsPortPictureBeingDefined(GetQDPort());
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        if (sameas(list, i, mainglobals.fieldspots, mainglobals.fieldidx) ||
            sameas(list, i, mainglobals.graphspots, mainglobals.graphidx) || ispaintedpart(list, i))
            continue;
        if (capturing)
            capturespot(mode, list, SInt16(i), clip);
        else
            lowdrawspots(mode, list, SInt16(i), clip, 0);
        // Drawing a part may change the list, so the count is read again to keep the index in
        // range.
        n = spotcount(list);
    }
}

} // namespace

// Under the pointer tool, background parts are outlined only while the background is edited: with
// editback false they get outlinenone, while card parts get outlineall.
SInt16 outlinemode(SInt16 tool, bool editback, bool backgroundparts) {
    switch (tool) {
        case tooluniversal: return outlineall;
        case toolpointer: return editback || !backgroundparts ? outlineall : outlinenone;
        case toolfield: return outlinefields;
        case toolbutton: return outlinebuttons;
        case toolgraphic: return outlinegraphics;
        default: return outlinenone;
    }
}

// Modes 0 to 2 equal the class they outline. The upper bound keeps outlinenone, which is 3, from
// matching a class numbered 3.
bool outlines(SInt16 mode, UInt16 cls) { return mode == outlineall || (mode == SInt16(cls) && mode <= outlinefields); }

// The parts being edited are skipped by drawlayer and drawn here after both layers, so they land
// on top even when they belong to the background. The capturing flag must not change during the
// call, since it decides both whether the port's procedures are replaced and whether they are put
// back.
void backspot(SInt16 settheme) {
    mainglobals.flag1786 = 0;
    GrafPtr port = GetQDPort();
    if (!port) return;
    const QDProcs* savedprocs = GetPortGrafProcs(port);
    static QDProcs capture = captureprocs();
    if (mainglobals.capturing) SetPortGrafProcs(port, &capture);
    ScopedRgn vis;
    GetPortVisibleRegion(port, vis);
    PixMapHandle pm = GetPortPixMap(port);
    LockPixels(pm);

    // This is a reference, so a change to curwind during drawing shows in the later tests.
    const windloc& w = mainglobals.curwind;
    if (settheme) SetThemeBackground(kThemeBrushDocumentWindowBackground, portdepth(port), true);
    drawlayer(w.backspots, w.backclut, outlinemode(w.tool, w.editback, true), vis);
    // While the background is edited, the card's own parts are left out.
    if (!w.editback) drawlayer(w.cardspots, w.cardclut, outlinemode(w.tool, w.editback, false), vis);

    // The index is checked against the list as it is now, after both layers have been drawn.
    if (mainglobals.fieldwind && mainglobals.fieldwind == w.window && mainglobals.fieldidx >= 0 &&
        mainglobals.fieldwe && mainglobals.fieldidx < spotcount(mainglobals.fieldspots)) {
        Rect bounds;
        calcspot(mainglobals.fieldspots, mainglobals.fieldidx, &bounds);
        if (mainglobals.capturing || RectInRgn(&bounds, vis)) {
            // The field may come from the other layer than the one drawn last, so its own colour
            // table goes into force first.
            mainglobals.curclut = mainglobals.fieldclut;
            drawopenfield(mainglobals.fieldspots, mainglobals.fieldidx);
        }
    }
    if (mainglobals.paintwind && mainglobals.paintwind == w.window) drawbmap();
    if (mainglobals.graphwind && mainglobals.graphwind == w.window) drawgraph();

    SetPortVisibleRegion(port, vis);
    if (mainglobals.capturing) SetPortGrafProcs(port, savedprocs);
    UnlockPixels(pm);
}

// Sets no colour table, so the contents of a group are drawn with the table of the layer around
// it. Unlike drawlayer it skips no part, and it passes outlinenone, so nothing gets a grey
// outline.
void drawspot(Handle list) {
    GrafPtr port = GetQDPort();
    if (!port || !list) return;
    ScopedRgn saved;
    GetPortVisibleRegion(port, saved);
    const QDProcs* savedprocs = GetPortGrafProcs(port);
    static QDProcs capture = captureprocs();
    if (mainglobals.capturing) SetPortGrafProcs(port, &capture);
    const bool capturing = mainglobals.capturing || QDIsPortPictureBeingDefined(port);
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        if (capturing)
            capturespot(outlinenone, list, SInt16(i), saved);
        else
            lowdrawspots(outlinenone, list, SInt16(i), saved, 0);
        n = spotcount(list);
    }
    if (mainglobals.capturing) SetPortGrafProcs(port, savedprocs);
    SetPortVisibleRegion(port, saved);
}

// Works on a copy of the part and returns before touching the port when the part is hidden or out
// of reach. Without a clip region and outside a capture, no position test is made.
void lowdrawspots(SInt16 mode, Handle list, SInt16 index, RgnHandle clip, SInt16) {
    if (!list || index < 0 || index >= spotcount(list)) return;
    spot s = getspot(list, index);
    if (!spotshown(s)) return;
    // Cleared before the part is measured and drawn, so that the test after drawing does not see a
    // mark left from earlier.
    setdirtyflag(0);
    Rect bounds;
    lowcalc(&s, &bounds);
    if (mainglobals.capturing) {
        // In a capture the clip region is ignored and only the capture rectangle counts.
        Rect capture = mainglobals.capturerect, common;
        if (!SectRect(&bounds, &capture, &common)) return;
    } else if (clip && !RectInRgn(&bounds, clip)) {
        return;
    }
    GrafPtr port = GetQDPort();
    // Renderers may leave the pen hidden or shown, and PenNormal does not reset that level, so it
    // is kept here and restored at the end.
    SInt16 penlevel = GetPortPenVisibility(port);
    PenNormal();
    restcolor();
    if (deepdrawing() && (s.flags & spotdisabled)) disabledforecolor();
    // Kept because calls nest: a part inside a group replaces these two values, and the group
    // needs its own back afterwards.
    Handle previousspot = mainglobals.drawnspot;
    SInt16 previousidx = mainglobals.drawnidx;
    mainglobals.drawnspot = list;
    mainglobals.drawnidx = index;
    SInt16 depth = portdepth(port);
    // Compared byte by byte after drawing, so the part is written back only if a renderer changed
    // it. The id test there keeps the copy from overwriting another part that has taken over the
    // index meanwhile.
    const spot before = s;

    switch (s.style) {
        case stylerect: LowDrawRectGrc(&s, mode); break;
        case styleroundrect: LowDrawRoundRectGrc(&s, mode); break;
        case styleline: LowDrawLineGrc(&s, mode); break;
        case styleoval: LowDrawOvalGrc(&s, mode, depth); break;
        case stylepolygon: LowDrawPolygonGrc(&s, mode, depth); break;
        case styletextgraphic: LowDrawTextGrc(&s, mode, depth); break;
        case stylearc: LowDrawArcGrc(&s, mode, depth); break;
        case stylebitmap: (void)LowDrawPaintGrc(&s); break;  // a paint graphic that cannot be drawn leaves its place blank
        case stylegroup: {
            // The comments after the contents close these in reverse order, 141 before 131, so the
            // two lines must be kept matched.
            if (mainglobals.capturing) PicComment(130, 0, Handle{}), PicComment(140, 0, Handle{});
            // Saved, not simply cleared afterwards: when an inner group ends, the outer one must
            // still find the flag at 1.
            SInt16 wasgroup = mainglobals.drawinggroup;
            mainglobals.drawinggroup = 1;
            drawspot(s.contents);
            mainglobals.drawinggroup = wasgroup;
            if (mainglobals.capturing) PicComment(141, 0, Handle{}), PicComment(131, 0, Handle{});
            break;
        }
        case stylerectbutton: LowDrawRectBtn(&s, mode); break;
        case stylepolybutton: LowDrawPolygonBtn(&s, mode); break;
        case stylerectfield:
        case stylescrollfield: LowDrawField(&s, mode, list, index, depth); break;
        case stylelistfield:
        case stylescrolllist:
            // The list is loaded when it is first drawn and again by whatever
            // changes the field's text, so drawing keeps its selection.
            LowDrawField(&s, mode, list, index, depth);
            break;
        default:
            if (nativestyle(s.style)) drawnativespot(&s, list, index);
            break;
    }
    // The renderers keep run-time state in the part (the icon family mark,
    // the field's scroll); store it when the list still holds the part.
    if (std::memcmp(&before, &s, sizeof(spot)) != 0 && index < spotcount(list) &&
        getspot(list, index).id == s.id)
        putspot(list, index, s);

    if (getdirtyflag()) {
        // Drawing brought the part's stored form up to date: the player's own change.
        const ChangesAsOf own(0);
        // Both records are marked as changed, since nothing here tells whether the list belongs to
        // the card or to the background.
        noteerr(changevir(mainglobals.curwind.proj, mainglobals.curwind.cardrec));
        noteerr(changevir(mainglobals.curwind.proj, mainglobals.curwind.backrec));
    }
    bool openfield = sameas(list, index, mainglobals.fieldspots, mainglobals.fieldidx);
    if ((s.flags & spotfocushilite) && !isversion4button(s) && !openfield &&
        !(mainglobals.capturing && s.cls == classfield)) {
        // The ring follows the part's outline (an oval's, a polygon's ...).
        PenNormal();
        const Boolean active = IsWindowHilited(mainglobals.curwind.window);
        RgnHandle outline = RgnHandle();
        // Zero means success, and the region then belongs to this code, which must dispose of it.
        // Without a region the ring follows the part's rectangle.
        if (getrgnfromspot(&s, &outline) == 0 && outline) {
            DrawThemeFocusRegion(outline, active);
            DisposeRgn(outline);
        } else {
            DrawThemeFocusRect(&s.rect, active);
        }
    }
    setpenlevel(penlevel);
    restcolor();
    mainglobals.drawnspot = previousspot;
    // With no part being drawn around this one, the index goes back to -1.
    mainglobals.drawnidx = previousspot ? previousidx : -1;
}

void drawgraph() {
    if (mainglobals.graphidx < 0 || mainglobals.graphidx >= spotcount(mainglobals.graphspots)) return;
    spot s = getspot(mainglobals.graphspots, mainglobals.graphidx);
    DrawStateGuard state;
    PenNormal();
    Rect r = s.rect;
    bool autodim = s.flags & spotautodim;
    if (!spotframed(s)) {
        // An unframed graphic gets its line one pixel outside, so left 10 and right 50 become 9
        // and 51 and the line survives the erase.
        Rect outline = r;
        InsetRect(&outline, -1, -1);
        PenPat(&mainglobals.graypat);
        FrameRect(&outline);
    } else {
        // FrameRect draws inside the rectangle, so it is then shrunk by the pen size: with a pen 2
        // wide, left 10 and right 50 become 12 and 48, and the erase spares the frame.
        framesetup(s, 32);
        FrameRect(&r);
        InsetRect(&r, spotpenwidth(s), spotpenheight(s));
    }
    if (autodim)
        setextforeback(255, 0);
    else if (mainglobals.colorworld) {
        RGBColor f = clutcolor(255), b = clutcolor(0);
        RGBForeColor(&f);
        RGBBackColor(&b);
    }
    PenNormal();
    // Fills with the background colour, which is why the colours are chosen first.
    EraseRect(&r);
    Handle previousspot = mainglobals.drawnspot;
    SInt16 previousidx = mainglobals.drawnidx;
    mainglobals.drawnspot = mainglobals.graphspots;
    mainglobals.drawnidx = mainglobals.graphidx;
    // The text comes from the graphic's text record, which holds what is
    // being typed (the part's stored text is written only when the graphic
    // is put down): the record draws into the current port and goes back to
    // its own port afterwards.
    if (const WEReference we(mainglobals.graphte); we) {
        const GrafPtr own = WEGetPort(we);
        WESetPort(GetQDPort(), we);
        WEUpdate(RgnHandle(), we);
        WESetPort(own, we);
    } else {
        layoutparttext(s, r, r, !(s.flags & spotdontwrap), true);
    }
    mainglobals.drawnspot = previousspot;
    mainglobals.drawnidx = previousidx;
}

void setPrintingAFieldFlag(SInt16 flag) { mainglobals.printingfield = flag; }

// Fills the area to the right first, then the area below, which stops at the background's right
// side so the two do not overlap. For an interior 400 wide and 300 high at 0,0 and a background of
// 320 by 240, the right strip spans 320 to 400 over the full height, and the lower one spans 0 to
// 320 from 240 to 300. The edge lines meet at the pixel 320,240.
void drawbeyondcard(const Rect* interior, SInt16 backwidth, SInt16 backheight, const RGBColor& edgecolour) {
    DrawStateGuard state;
    // The strip is grey over grey: its dotted pattern draws one colour, so a
    // solid pen draws the same pixels at the cost of a plain fill. The edge
    // along the background is the one-pixel line of a normal pen, from the
    // background's corner to the window's edge, drawn as its rectangle.
    const RGBColor gray{0xA000, 0xA000, 0xA000};
    auto strip = [&](const Rect& r, const Rect& edge) {
        if (EmptyRect(&r)) return;
        RGBForeColor(&gray);
        RGBBackColor(&gray);
        PenNormal();
        // The edge lies within the strip's first column or row, so it has to be painted after the
        // fill.
        PaintRect(&r);
        restcolor();
        RGBForeColor(&edgecolour);
        PenNormal();
        PaintRect(&edge);
        restcolor();
    };
    if (backwidth < interior->right)
        strip(Rect{interior->top, backwidth, interior->bottom, interior->right},
              Rect{0, backwidth, SInt16(backheight + 1), SInt16(backwidth + 1)});
    if (backheight < interior->bottom)
        strip(Rect{backheight, interior->left, interior->bottom, std::min(backwidth, interior->right)},
              Rect{backheight, 0, SInt16(backheight + 1), SInt16(backwidth + 1)});
}

// Sorts colours for a one-bit mask: exact white gives 0 and anything else 1, so even 65534 in one
// component counts as not background. Returning true tells the caller that the position is
// settled.
Boolean PdrawRTmatchproc(RGBColor* rgb, SInt32* position) {
    *position = (rgb->red == 65535 && rgb->green == 65535 && rgb->blue == 65535) ? 0 : 1;
    return true;
}

// The mask of capturespot is built with this one.
Boolean bwmatchproc(RGBColor* rgb, SInt32* position) { return PdrawRTmatchproc(rgb, position); }

// Swallows erasing and passes the other verbs on, so what lies beneath stays.
void PdrawRTfakeback(GrafVerb verb, const Rect* r) {
    if (verb != kQDGrafVerbErase) StdRect(verb, r);
}

// Drops a rectangle with left 50 and right 40, but lets an empty one with equal sides through.
void PdrawRTsanitycheckedrectproc(GrafVerb verb, const Rect* r) {
    if (r->left > r->right || r->top > r->bottom) return;
    StdRect(verb, r);
}

// At zero the flag drops whatever the verb, not just erasing.
void PdrawRTdonteraserectproc(GrafVerb verb, const Rect* r) {
    if (r->left > r->right || r->top > r->bottom || mainglobals.noeraserect == 0) return;
    StdRect(verb, r);
}

void PdrawRTdonterasergnproc(GrafVerb verb, RgnHandle rgn) {
    if (mainglobals.noeraseregion == 0) return;
    StdRgn(verb, rgn);
}

