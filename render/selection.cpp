/*
 * Keeps the selection state in the part records of a card or background list and draws the
 * matching handles on the window. Each change copies a record out of the list, alters its select
 * field and stores it back, and drawhand reads that stored state to choose the shape. Drawing is
 * exclusive-or, so a second pass with the same state erases the first. State and screen must
 * therefore change in step: select, then draw; draw again, then unselect. The current window's
 * tool and background mode decide whether handles are drawn, while the button highlight at the end
 * ignores selection.
 */
#include "render/selection.h"

#include "card/cardwindow.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/modes.h"
#include "render/geometry.h"
#include "render/pens.h"
#include "render/spot.h"
#include "state/mainglobals.h"

namespace {

// Tool codes from tooluniversal (600) up count as editing tools; toolbrowse (100) does not, so
// browsing shows no handles.
bool editingtool() { return mainglobals.curwind.tool >= tooluniversal; }

bool cardlistwhilebackground(Handle list) {
    return mainglobals.curwind.editback && list == mainglobals.curwind.cardspots;
}

// Selecting here yields only line ends or corners; the vertex and arc-end states are not set by
// this function.
UInt16 selectedstate(const spot& s) { return s.style == styleline ? selline : selcorners; }

// Paints a square of the current pen within the window's interior.
void paintclipped(Rect r) {
    // Clipping is by intersecting rectangles: a square half outside the interior is cut, and one
    // wholly outside paints nothing.
    Rect interior, common;
    getinterior(&interior);
    if (SectRect(&r, &interior, &common)) PaintRect(&common);
}

void paintcorners(const Rect& r, bool grey) {
    Pattern black;
    GetQDGlobalsBlack(&black);
    PenPat(grey ? &mainglobals.graypat : &black);
    // Each square reaches 3 pixels outside the rectangle and 2 inside: with top 10 and left 20 the
    // first covers rows 7 to 12 and columns 17 to 22, end values excluded.
    const Rect corners[4] = {
        {SInt16(r.top - 3), SInt16(r.left - 3), SInt16(r.top + 2), SInt16(r.left + 2)},
        {SInt16(r.top - 3), SInt16(r.right - 2), SInt16(r.top + 2), SInt16(r.right + 3)},
        {SInt16(r.bottom - 2), SInt16(r.right - 2), SInt16(r.bottom + 3), SInt16(r.right + 3)},
        {SInt16(r.bottom - 2), SInt16(r.left - 3), SInt16(r.bottom + 3), SInt16(r.left + 2)},
    };
    for (const Rect& c : corners) paintclipped(c);
    PenPat(&black);
}

} // namespace

// Changes the state without drawing, so the caller has to draw the handles. A part that is already
// selected gets its state replaced too.
void selone(Handle list, SInt16 index) {
    if (!list || index < 0 || index >= spotcount(list)) return;
    spot s = getspot(list, index);
    if (!spotshown(s)) return;
    s.select = selectedstate(s);
    putspot(list, index, s);
}

void hilitespot(Handle list, SInt16 mode, SInt16 draw) {
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        spot s = getspot(list, i);
        switch (mode) {
            case hiliteselect:
                // Parts already selected are skipped, since drawing their handles again would
                // erase them.
                if (s.select == notselected && spotshown(s)) {
                    s.select = selectedstate(s);
                    putspot(list, i, s);
                    // Must follow putspot: drawhand reads the record from the list and draws
                    // nothing for an unselected part.
                    if (draw) drawhand(list, SInt16(i));
                }
                break;
            case hiliteunselect:
                if (s.select != notselected) {
                    // Erases the handles while the stored state still says selected; after the
                    // state is cleared drawhand would return early.
                    if (draw) drawhand(list, SInt16(i));
                    // Reads the record again because drawhand may have stored a changed state in
                    // it.
                    s = getspot(list, i);
                    s.select = notselected;
                    putspot(list, i, s);
                }
                break;
            default:
                // Other modes, such as hiliteredraw, leave the state alone and toggle the handles
                // on screen.
                if (s.select != notselected && draw) drawhand(list, SInt16(i));
                break;
        }
    }
}

void unhiliteall() {
    // While the background is being edited the card's parts are passed over and keep their state.
    if (!mainglobals.curwind.editback) hilitespot(mainglobals.curwind.cardspots, hiliteunselect, 1);
    hilitespot(mainglobals.curwind.backspots, hiliteunselect, 1);
}

void drawact(Handle list) {
    if (!editingtool() || cardlistwhilebackground(list)) return;
    for (Size i = 0, n = spotcount(list); i < n; ++i) drawhand(list, SInt16(i));
}

void drawactone(Handle list, SInt16 index) {
    if (!editingtool() || cardlistwhilebackground(list)) return;
    drawhand(list, index);
}

void drawhand(Handle list, SInt16 index) {
    if (!list || index < 0 || index >= spotcount(list)) return;
    if (!editingtool() || mainglobals.drawinggroup || cardlistwhilebackground(list)) return;
    spot s = getspot(list, index);
    if (!spotshown(s) || s.select == notselected) return;
    GrafPtr port = GetQDPort();
    if (!port) return;
    PenStateGuard pen;
    PenNormal();
    PenMode(patXor);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // Fixed black and white make both exclusive-or passes flip the same bits, whatever colours the
    // port had.
    ForeColor(blackColor);
    BackColor(whiteColor);
    bool grey = s.flags & spotlocked;
    UInt16 state = s.select;
    // Without a polygon there are no vertices to mark. The fallback to corners is stored, so that
    // the erasing pass draws the same shape.
    if ((state == selvertices || state == selfirstvertex) && !haspolygon(s)) {
        state = selcorners;
        s.select = state;
        putspot(list, index, s);
    }
    switch (state) {
        case selcorners: paintcorners(s.rect, grey); break;
        case selvertices:
        case selfirstvertex: {
            // Points follow the polygon header at 4 bytes each, so 12 bytes past it give 3 knobs;
            // selfirstvertex marks just the first.
            Size count = state == selfirstvertex ? 1 : (GetHandleSize(s.contents) - polygonHeaderSize) / 4;
            for (Size i = 0; i < count; ++i) {
                Point p = loadrec<Point>(deref(s.contents) + polygonHeaderSize + 4 * i);
                drawknob(p, grey);
            }
            break;
        }
        case selline:
            drawknob(spotlinestart(s), grey);
            drawknob(spotlineend(s), grey);
            break;
        case selarcends: {
            // The ends lie on the arc's whole oval, not on the part's rectangle: a start of 30 and
            // an arc of 60 put knobs at 30 and 90 degrees.
            Rect oval = spotoval(s);
            Point p;
            arcpoint(&oval, spotstartangle(s), &p);
            drawknob(p, grey);
            arcpoint(&oval, SInt16(spotstartangle(s) + spotarcangle(s)), &p);
            drawknob(p, grey);
            break;
        }
        default: break;
    }
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Paints a 5 by 5 square centred on the point (v 10 covers rows 8 to 12) in the pen mode the
// caller has set; erasing works only if that is patXor.
void drawknob(Point pt, SInt16 grey) {
    Pattern black;
    GetQDGlobalsBlack(&black);
    if (grey) PenPat(&mainglobals.graypat);
    paintclipped(Rect{SInt16(pt.v - 2), SInt16(pt.h - 2), SInt16(pt.v + 3), SInt16(pt.h + 3)});
    if (grey) PenPat(&black);
}

void hilitespotcolor(spot* part) {
    const spot& s = *part;
    SInt16 colorindex = mainglobals.curwind.hilitecolor;
    // Colour index 0 means no highlight colour is set, and the button is then inverted instead.
    bool colour = mainglobals.colorworld && colorindex;
    RGBColor savedhilite, savedback;
    GetHiliteColor(&savedhilite);
    GetBackColor(&savedback);
    PenStateGuard pen;
    PenNormal();
    if (colour) {
        // Hilite mode exchanges the background colour and the highlight colour, so the button's
        // own fill background has to be the port's background here.
        RGBColor back = clutcolor(spotbyte(s, spotfield::fillback)), light = clutcolor(colorindex);
        RGBBackColor(&back);
        HiliteColor(&light);
        PenMode(hilite);
    }
    if (s.style == stylerectbutton) {
        Rect r = s.rect;
        // Leaves a one-pixel edge of the button unhighlighted.
        InsetRect(&r, 1, 1);
        if (colour)
            PaintRect(&r);
        else
            InvertRect(&r);
    } else if (s.style == stylepolybutton && haspolygon(s)) {
        if (colour)
            PaintPoly(PolyHandle(s.contents));
        else
            InvertPoly(PolyHandle(s.contents));
    }
    if (colour) {
        HiliteColor(&savedhilite);
        RGBBackColor(&savedback);
    }
}
