// Pens, shapes, polygons, recorded regions and the bottleneck procedures.
#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/record.h"
#include "platform/quickdraw/pattern.h"
#include "platform/quickdraw/shapes.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

using namespace qd;

namespace {

QDTextProcPtr standardtext = nullptr;

const QDProcs* procsof(Port* p) { return p ? p->rec.grafProcs : nullptr; }

// The pattern, mode and colour tile a verb draws with.
struct VerbPaint {
    const Pattern& pat;
    int mode;
    const ColorTile* tile;
};

// The result refers to the port's own patterns instead of copying them, so it must not outlive the
// port or a change of pattern. Frame and paint both take the default branch and use the pen.
VerbPaint verbpaint(const Port& p, GrafVerb verb) {
    static const Pattern black{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    switch (verb) {
    case kQDGrafVerbErase: return {p.rec.bkPat, patCopy, p.backpaint.colours()};
    case kQDGrafVerbInvert: return {black, patXor, nullptr};
    case kQDGrafVerbFill: return {p.rec.fillPat, patCopy, p.fillpaint.colours()};
    default: {
        int mode = p.rec.pnMode;
        // Source modes 0 to 7 become the matching pattern modes 8 to 15, so a pen mode of 2
        // (srcXor) draws as 10 (patXor).
        if (mode >= 0 && mode < 8) mode += 8;
        return {p.rec.pnPat, mode, p.penpaint.colours()};
    }
    }
}

// The region path, used for lines, polygons and regions, and for the other shapes when drawrows
// declines. A negative pnVis means the pen is hidden, and that stops every verb here, not just the
// pen's own.
void drawverb(Port& p, GrafVerb verb, const Region& shape) {
    if (p.rec.pnVis < 0 || shape.empty()) return;
    const VerbPaint paint = verbpaint(p, verb);
    fillregion(p, shape, paint.pat, paint.mode, colorsof(p), paint.tile);
}

// Draws a shape row by row straight into the port when its drawing area is
// a rectangle (the usual case), the same pixels as the shape's region
// through the same area; answers false, having drawn nothing, when the area
// is another shape. rows(y, out) appends row y's intervals to out and
// answers the first row after y that may hold others.
template <class Rows> bool drawrows(Port& p, GrafVerb verb, int top, int bottom, Rows&& rows) {
    // A hidden pen counts as done: answering true keeps the caller from building a region that
    // drawverb would drop anyway.
    if (p.rec.pnVis < 0) return true;
    const Region& area = drawarea(p);
    if (area.empty()) return true;
    if (!area.isrect()) return false;
    const Rect clip = area.bounds();
    const VerbPaint paint = verbpaint(p, verb);
    const DrawColors colors = colorsof(p);
    const RowFill fill(p, paint.pat, paint.mode, colors, paint.tile, clip);
    std::vector<int> xs;
    for (int y = std::max<int>(top, clip.top), end = std::min<int>(bottom, clip.bottom), next; y < end; y = next) {
        xs.clear();
        // The clamp makes the loop move on by at least one row and stop at end. At y 10 with end
        // 20, an answer of 50 becomes 20 and an answer of 10 becomes 11.
        next = std::clamp(rows(y, xs), y + 1, end);
        fill.band(y, next, xs);
    }
    return true;
}

bool drawshaperows(Port& p, GrafVerb verb, const ShapeRows& shape) {
    return drawrows(p, verb, shape.top(), shape.bottom(), [&](int y, std::vector<int>& xs) {
        // Room for two intervals, as a frame needs where a row crosses its left and right sides.
        // shape.row fills both row and until, so until is ready once assign has run.
        int row[4], until;
        xs.assign(row, row + shape.row(y, row, &until));
        return until;
    });
}

// Adds a framed outline to an open region.
void recordoutline(Port& p, const Region& outline) {
    // Outlines combine by exclusive or, so where two framed shapes overlap the area drops out, and
    // framing the same shape twice cancels it.
    if (p.region) p.region->shapes = exclusive(p.region->shapes, outline);
}

std::vector<Point> polypoints(PolyHandle poly) {
    std::vector<Point> out;
    Size size = GetHandleSize(poly);
    if (size < polygonHeaderSize) return out;
    const Polygon* pg = derefas<Polygon>(poly);
    // The point count is bounded both by the block's real size and by polySize, so neither a short
    // block nor a too large polySize reads past the end. A polySize below the header gives no
    // points, and a partial point at the end is dropped by the division.
    long count = (std::min<long>(size, std::max<int>(pg->polySize, polygonHeaderSize)) - polygonHeaderSize) / 4;
    out.assign(pg->polyPoints, pg->polyPoints + count);
    return out;
}

// Rewrites the whole polygon: size, bounding box and points. If the block cannot be resized,
// nothing is written to it.
void setpolypoints(PolyHandle poly, const std::vector<Point>& pts) {
    SetHandleSize(poly, Size(polygonHeaderSize + 4 * pts.size()));
    if (MemError() != noErr) return;
    // Taken only after SetHandleSize, which may move the block.
    Polygon* pg = derefas<Polygon>(poly);
    pg->polySize = SInt16(polygonHeaderSize + 4 * pts.size());
    Rect box{0, 0, 0, 0};
    if (!pts.empty()) {
        // The box starts at the first point rather than at zero, or the origin would always be
        // included. Points (v 5, h 10) and (v 1, h 20) give top 1, left 10, bottom 5, right 20.
        // The pen size plays no part.
        box = Rect{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
        for (const Point& q : pts) {
            box.top = std::min(box.top, q.v);
            box.left = std::min(box.left, q.h);
            box.bottom = std::max(box.bottom, q.v);
            box.right = std::max(box.right, q.h);
        }
    }
    pg->polyBBox = box;
    if (!pts.empty()) std::memcpy(pg->polyPoints, pts.data(), pts.size() * 4);
}

void addpolypoint(Port& p, Point pt) {
    PolyRecorder& r = *p.poly;
    if (r.full) return;
    // polySize is a signed 16-bit field, so the recording stops before the byte size would pass
    // 32767. full then stays set, and later points are dropped while the ones already taken are
    // kept.
    if (polygonHeaderSize + 4 * (r.points.size() + 1) > 32767) {
        r.full = true;
        return;
    }
    r.points.push_back(pt);
}

} // namespace

// --- pen -------------------------------------------------------------------------

void StdLine(Point newPt) {
    Port* p = current();
    if (!p) return;
    Point from = p->rec.pnLoc;
    picline(*p, from, newPt);
    if (p->region) p->region->edges.push_back({from.h, from.v, newPt.h, newPt.v});
    if (p->poly) {
        // Only the first line adds its starting point; after that each line adds just its end. Two
        // joined lines give three points, and a pen move between later lines leaves no trace in
        // the polygon.
        if (p->poly->points.empty()) addpolypoint(*p, from);
        addpolypoint(*p, newPt);
    }
    drawverb(*p, kQDGrafVerbPaint, lineregion(from, newPt, p->rec.pnSize.h, p->rec.pnSize.v));
}

void LineTo(SInt16 h, SInt16 v) {
    Port* p = current();
    if (!p) return;
    Point to{v, h};
    const QDProcs* procs = procsof(p);
    if (procs && procs->lineProc) procs->lineProc(to);
    else StdLine(to);
    // The port is fetched again because a custom line procedure may have changed it. The pen moves
    // here so that it ends at the target whichever procedure drew the line.
    if ((p = current())) p->rec.pnLoc = to;
}

void Line(SInt16 dh, SInt16 dv) {
    Port* p = current();
    if (p) LineTo(SInt16(p->rec.pnLoc.h + dh), SInt16(p->rec.pnLoc.v + dv));
}

void PenSize(SInt16 width, SInt16 height) {
    // Point holds the vertical value first, so height comes before width.
    if (Port* p = current()) p->rec.pnSize = Point{height, width};
}

void PenMode(SInt16 mode) {
    if (Port* p = current()) p->rec.pnMode = mode;
}

void PenPat(const Pattern* pat) {
    Port* p = current();
    if (!p || !pat) return;
    p->rec.pnPat = *pat;
    // Drops the colours of an earlier pixel pattern; otherwise verbpaint would still pass its tile
    // along with the new pattern.
    p->penpaint = Paint{};
}

void BackPat(const Pattern* pat) {
    Port* p = current();
    if (!p || !pat) return;
    p->rec.bkPat = *pat;
    p->backpaint = Paint{};
}

void PenNormal() {
    Port* p = current();
    if (!p) return;
    p->rec.pnSize = Point{1, 1};
    p->rec.pnMode = patCopy;
    std::memset(p->rec.pnPat.pat, 0xFF, 8);
    p->penpaint = Paint{};
}

// Only the one-bit pattern is saved, not the pixel pattern behind it. SetPenState therefore
// compares patterns to decide whether the present pixel pattern may stay.
void GetPenState(PenState* state) {
    Port* p = current();
    if (!p || !state) return;
    *state = PenState{p->rec.pnLoc, p->rec.pnSize, p->rec.pnMode, p->rec.pnPat};
}

void SetPenState(const PenState* state) {
    Port* p = current();
    if (!p || !state) return;
    p->rec.pnLoc = state->pnLoc;
    p->rec.pnSize = state->pnSize;
    p->rec.pnMode = state->pnMode;
    // A pixel pattern stays the pen while the one-bit form set is its own.
    if (std::memcmp(p->rec.pnPat.pat, state->pnPat.pat, 8) != 0) p->penpaint = Paint{};
    p->rec.pnPat = state->pnPat;
}

// --- standard procedures -----------------------------------------------------------

void StdRect(GrafVerb verb, const Rect* r) {
    Port* p = current();
    if (!p || !r) return;
    picrect(*p, verb, *r);
    if (verb == kQDGrafVerbFrame) {
        // The open region gets the full rectangle, not the thin frame that is drawn. The test
        // avoids building an outline when no region is open.
        if (p->region) recordoutline(*p, Region(*r));
        const int pw = p->rec.pnSize.h, ph = p->rec.pnSize.v;
        // drawshaperows answers false only when it has drawn nothing, so the region path that
        // follows cannot paint the shape twice, which would undo an inversion.
        if (!drawshaperows(*p, verb, ShapeRows::rectframe(*r, pw, ph))) drawverb(*p, verb, rectframe(*r, pw, ph));
    } else if (!drawshaperows(*p, verb, ShapeRows::rect(*r))) {
        drawverb(*p, verb, Region(*r));
    }
}

void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight) {
    Port* p = current();
    if (!p || !r) return;
    picrrect(*p, verb, *r, ovalWidth, ovalHeight);
    if (verb == kQDGrafVerbFrame) {
        if (p->region) recordoutline(*p, rrectregion(*r, ovalWidth, ovalHeight));
        const int pw = p->rec.pnSize.h, ph = p->rec.pnSize.v;
        if (!drawshaperows(*p, verb, ShapeRows::rrectframe(*r, ovalWidth, ovalHeight, pw, ph)))
            drawverb(*p, verb, rrectframe(*r, ovalWidth, ovalHeight, pw, ph));
    } else if (!drawshaperows(*p, verb, ShapeRows::rrect(*r, ovalWidth, ovalHeight))) {
        drawverb(*p, verb, rrectregion(*r, ovalWidth, ovalHeight));
    }
}

void StdOval(GrafVerb verb, const Rect* r) {
    Port* p = current();
    if (!p || !r) return;
    picoval(*p, verb, *r);
    if (verb == kQDGrafVerbFrame) {
        if (p->region) recordoutline(*p, ovalregion(*r));
        const int pw = p->rec.pnSize.h, ph = p->rec.pnSize.v;
        if (!drawshaperows(*p, verb, ShapeRows::ovalframe(*r, pw, ph))) drawverb(*p, verb, ovalframe(*r, pw, ph));
    } else if (!drawshaperows(*p, verb, ShapeRows::oval(*r))) {
        drawverb(*p, verb, ovalregion(*r));
    }
}

// Draws the oval or its frame cut down to a wedge. Unlike the other framed shapes, a framed arc
// adds nothing to an open region.
void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle) {
    Port* p = current();
    if (!p || !r) return;
    picarc(*p, verb, *r, startAngle, arcAngle);
    // Comes after the picture call, so a hidden arc is still recorded but the wedge is not worked
    // out for nothing.
    if (p->rec.pnVis < 0) return;
    const int pw = p->rec.pnSize.h, ph = p->rec.pnSize.v;
    const bool frame = verb == kQDGrafVerbFrame;
    const ShapeRows shape = frame ? ShapeRows::ovalframe(*r, pw, ph) : ShapeRows::oval(*r);
    const Wedge wedge(*r, startAngle, arcAngle);
    // Each row of the shape within the area (cut to its rectangle), then
    // the pixels of that in the wedge: as the region path clips first.
    const Rect clip = drawarea(*p).bounds();
    const bool drawn = drawrows(*p, verb, shape.top(), shape.bottom(), [&](int y, std::vector<int>& xs) {
        int row[4];
        const int n = shape.row(y, row);
        // row holds pairs of left and right edges, so n is 2 for a solid row and 4 for one split
        // by the frame's hollow; each pair is cut by the wedge on its own.
        for (int k = 0; k + 1 < n; k += 2)
            wedge.row(y, std::max<int>(row[k], clip.left), std::min<int>(row[k + 1], clip.right), xs);
        // Always one row at a time: the wedge's slanted sides shift from row to row even where the
        // oval's edges stay the same.
        return y + 1;
    });
    if (drawn) return;
    const Region& area = drawarea(*p);
    if (frame) drawverb(*p, verb, arcframe(*r, startAngle, arcAngle, pw, ph, area));
    else drawverb(*p, verb, arcregion(*r, startAngle, arcAngle, area));
}

// A polygon without points returns before the picture call, so it is neither recorded nor drawn.
void StdPoly(GrafVerb verb, PolyHandle poly) {
    Port* p = current();
    if (!p) return;
    std::vector<Point> pts = polypoints(poly);
    if (pts.empty()) return;
    picpoly(*p, verb, poly);
    if (verb == kQDGrafVerbFrame) {
        if (p->region)
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                p->region->edges.push_back({pts[i].h, pts[i].v, pts[i + 1].h, pts[i + 1].v});
        drawverb(*p, verb, polyline(pts, p->rec.pnSize.h, p->rec.pnSize.v));
    } else {
        drawverb(*p, verb, polyregion(pts));
    }
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
    Port* p = current();
    if (!p) return;
    picrgn(*p, verb, rgn);
    Region r = getregion(rgn);
    if (verb == kQDGrafVerbFrame) {
        // Needs no test of its own, as recordoutline does nothing without an open region and r is
        // already built.
        recordoutline(*p, r);
        drawverb(*p, verb, regionframe(r, p->rec.pnSize.h, p->rec.pnSize.v));
    } else {
        drawverb(*p, verb, r);
    }
}

// SetStdCProcs copies this pointer at the time of its call, so a procedure table filled earlier
// keeps the text procedure it was given then.
void QDSetStandardTextProc(QDTextProcPtr proc) { standardtext = proc; }
QDTextProcPtr QDGetStandardTextProc() { return standardtext; }

void SetStdCProcs(QDProcs* procs) {
    if (!procs) return;
    *procs = QDProcs{standardtext, StdLine, StdRect, StdRRect, StdOval, StdArc, StdPoly, StdRgn, StdBits, StdComment};
}

void SetStdProcs(QDProcs* procs) { SetStdCProcs(procs); }

void SetPortGrafProcs(GrafPtr port, const QDProcs* procs) {
    // The port keeps the pointer, not a copy, so the table must live as long as it is installed.
    // Null returns the port to the standard procedures.
    if (Port* p = portof(port)) p->rec.grafProcs = procs;
}

const QDProcs* GetPortGrafProcs(GrafPtr port) {
    Port* p = portof(port);
    return p ? p->rec.grafProcs : nullptr;
}

// --- shapes ------------------------------------------------------------------------

namespace {

// This and the five calls after it choose between the port's own procedure and the standard one. A
// table may leave a field null to get the standard procedure for that shape alone. With no current
// port the standard one is called and returns at once.
void rectcall(GrafVerb verb, const Rect* r) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->rectProc) procs->rectProc(verb, r);
    else StdRect(verb, r);
}
void rrectcall(GrafVerb verb, const Rect* r, SInt16 ow, SInt16 oh) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->rRectProc) procs->rRectProc(verb, r, ow, oh);
    else StdRRect(verb, r, ow, oh);
}
void ovalcall(GrafVerb verb, const Rect* r) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->ovalProc) procs->ovalProc(verb, r);
    else StdOval(verb, r);
}
void arccall(GrafVerb verb, const Rect* r, SInt16 start, SInt16 arc) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->arcProc) procs->arcProc(verb, r, start, arc);
    else StdArc(verb, r, start, arc);
}
void polycall(GrafVerb verb, PolyHandle poly) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->polyProc) procs->polyProc(verb, poly);
    else StdPoly(verb, poly);
}
void rgncall(GrafVerb verb, RgnHandle rgn) {
    const QDProcs* procs = procsof(current());
    if (procs && procs->rgnProc) procs->rgnProc(verb, rgn);
    else StdRgn(verb, rgn);
}
// The fill of the FillC calls: a pixel pattern.
bool setcfill(PixPatHandle pp) {
    Port* p = current();
    PixelPattern pattern;
    if (!p || !takeapart(pp, pattern)) return false;
    p->rec.fillPat = pattern.bits;
    p->fillpaint = paintof(pattern);
    return true;
}
// Clears the colour paint so that a fill left by a FillC call does not show through. A null
// pattern leaves the previous fill in place.
void setfill(const Pattern* pat) {
    Port* p = current();
    if (!p || !pat) return;
    p->rec.fillPat = *pat;
    p->fillpaint = Paint{};
}

} // namespace

void FrameRect(const Rect* r) { rectcall(kQDGrafVerbFrame, r); }
void PaintRect(const Rect* r) { rectcall(kQDGrafVerbPaint, r); }
void EraseRect(const Rect* r) { rectcall(kQDGrafVerbErase, r); }
void InvertRect(const Rect* r) { rectcall(kQDGrafVerbInvert, r); }
// The pattern is stored in the port first because the procedures receive only a verb and a shape;
// verbpaint reads it back from there. This holds for all the Fill calls.
void FillRect(const Rect* r, const Pattern* pat) { setfill(pat); rectcall(kQDGrafVerbFill, r); }
void FrameOval(const Rect* r) { ovalcall(kQDGrafVerbFrame, r); }
void PaintOval(const Rect* r) { ovalcall(kQDGrafVerbPaint, r); }
void EraseOval(const Rect* r) { ovalcall(kQDGrafVerbErase, r); }
void InvertOval(const Rect* r) { ovalcall(kQDGrafVerbInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) { setfill(pat); ovalcall(kQDGrafVerbFill, r); }
void FrameRoundRect(const Rect* r, SInt16 ow, SInt16 oh) { rrectcall(kQDGrafVerbFrame, r, ow, oh); }
void PaintRoundRect(const Rect* r, SInt16 ow, SInt16 oh) { rrectcall(kQDGrafVerbPaint, r, ow, oh); }
void EraseRoundRect(const Rect* r, SInt16 ow, SInt16 oh) { rrectcall(kQDGrafVerbErase, r, ow, oh); }
void InvertRoundRect(const Rect* r, SInt16 ow, SInt16 oh) { rrectcall(kQDGrafVerbInvert, r, ow, oh); }
void FillRoundRect(const Rect* r, SInt16 ow, SInt16 oh, const Pattern* pat) {
    setfill(pat);
    rrectcall(kQDGrafVerbFill, r, ow, oh);
}
void FrameArc(const Rect* r, SInt16 s, SInt16 a) { arccall(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect* r, SInt16 s, SInt16 a) { arccall(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect* r, SInt16 s, SInt16 a) { arccall(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect* r, SInt16 s, SInt16 a) { arccall(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect* r, SInt16 s, SInt16 a, const Pattern* pat) { setfill(pat); arccall(kQDGrafVerbFill, r, s, a); }
void FramePoly(PolyHandle poly) { polycall(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { polycall(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { polycall(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { polycall(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) { setfill(pat); polycall(kQDGrafVerbFill, poly); }
void FrameRgn(RgnHandle rgn) { rgncall(kQDGrafVerbFrame, rgn); }
void PaintRgn(RgnHandle rgn) { rgncall(kQDGrafVerbPaint, rgn); }
void EraseRgn(RgnHandle rgn) { rgncall(kQDGrafVerbErase, rgn); }
void InvertRgn(RgnHandle rgn) { rgncall(kQDGrafVerbInvert, rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) { setfill(pat); rgncall(kQDGrafVerbFill, rgn); }
void FillCRect(const Rect* r, PixPatHandle pp) {
    if (setcfill(pp)) rectcall(kQDGrafVerbFill, r);
}
void FillCOval(const Rect* r, PixPatHandle pp) {
    if (setcfill(pp)) ovalcall(kQDGrafVerbFill, r);
}
void FillCRoundRect(const Rect* r, SInt16 ow, SInt16 oh, PixPatHandle pp) {
    if (setcfill(pp)) rrectcall(kQDGrafVerbFill, r, ow, oh);
}
void FillCArc(const Rect* r, SInt16 s, SInt16 a, PixPatHandle pp) {
    if (setcfill(pp)) arccall(kQDGrafVerbFill, r, s, a);
}
void FillCPoly(PolyHandle poly, PixPatHandle pp) {
    if (setcfill(pp)) polycall(kQDGrafVerbFill, poly);
}
void FillCRgn(RgnHandle rgn, PixPatHandle pp) {
    if (setcfill(pp)) rgncall(kQDGrafVerbFill, rgn);
}

// --- polygons ---------------------------------------------------------------------

PolyHandle OpenPoly() {
    Port* p = current();
    if (!p) return PolyHandle();
    const PolyHandle h(NewHandleClear(polygonHeaderSize));
    if (!h) return h;
    // The block holds the header alone (no point yet), less than a Polygon.
    const SInt16 size = polygonHeaderSize;
    std::memcpy(deref(h), &size, sizeof size);
    // The pen is hidden once for each recording. Opening again while one is running starts afresh
    // without hiding it a second time, to match the single ShowPen in ClosePoly.
    if (!p->poly) HidePen();
    p->poly = std::make_unique<PolyRecorder>();
    p->poly->poly = h;
    return h;
}

void ClosePoly() {
    Port* p = current();
    if (!p || !p->poly) return;
    // The points gathered by StdLine reach the handle only here, so this must come before the
    // recorder is released.
    setpolypoints(p->poly->poly, p->poly->points);
    p->poly.reset();
    ShowPen();
}

void KillPoly(PolyHandle poly) { DisposeHandle(poly); }

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv) {
    std::vector<Point> pts = polypoints(poly);
    // The sums are cut back to 16 bits, so points moved past the coordinate range wrap around.
    for (Point& q : pts) q = Point{SInt16(q.v + dv), SInt16(q.h + dh)};
    // The size test keeps a handle too small to be a polygon from being grown into one. A valid
    // polygon without points passes, and is written back with a zero box.
    if (GetHandleSize(poly) >= polygonHeaderSize) setpolypoints(poly, pts);
}

// Each point is mapped by itself and the bounding box is then worked out again from the results,
// rather than mapped.
void MapPoly(PolyHandle poly, const Rect* src, const Rect* dst) {
    std::vector<Point> pts = polypoints(poly);
    for (Point& q : pts) MapPt(&q, src, dst);
    if (GetHandleSize(poly) >= polygonHeaderSize) setpolypoints(poly, pts);
}

// --- recorded regions ----------------------------------------------------------------

void OpenRgn() {
    Port* p = current();
    if (!p) return;
    if (!p->region) HidePen();
    p->region = std::make_unique<RegionRecorder>();
}

void CloseRgn(RgnHandle dst) {
    Port* p = current();
    if (!p || !p->region) return;
    // Lines and framed shapes are gathered apart, and the area enclosed by the lines is combined
    // with the shapes by exclusive or. A framed rectangle inside a closed run of lines thus
    // becomes a hole.
    setregion(dst, exclusive(p->region->shapes, edgeregion(p->region->edges)));
    p->region.reset();
    ShowPen();
}

// --- patterns -------------------------------------------------------------------------

namespace {
// Fills the rows by turns with two bytes and returns the pointer it was given, null included.
Pattern* setpattern(Pattern* pat, std::uint8_t even, std::uint8_t odd) {
    if (pat)
        for (int i = 0; i < 8; ++i) pat->pat[i] = (i & 1) ? odd : even;
    return pat;
}
} // namespace

Pattern* GetQDGlobalsBlack(Pattern* pat) { return setpattern(pat, 0xFF, 0xFF); }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return setpattern(pat, 0x00, 0x00); }
// Each row has 4 of its 8 bits set, and 0x55 is 0xAA shifted by one, which gives a checkerboard
// with half of the 64 bits on.
Pattern* GetQDGlobalsGray(Pattern* pat) { return setpattern(pat, 0xAA, 0x55); }
// Two bits in each row, 16 of 64, so a quarter of the pattern is on.
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return setpattern(pat, 0x88, 0x22); }
// Six bits in each row, 48 of 64: the exact inverse of light gray, as 0x77 is ~0x88 and 0xDD is
// ~0x22.
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return setpattern(pat, 0x77, 0xDD); }

Boolean GetPatternFromList(Handle list, SInt16 index, Pattern* pat) {
    if (!pat || !deref(list)) return false;
    // The span carries the block's real size, giving the lookup a limit that does not depend on
    // the list's contents.
    return indexedpattern(std::span<const std::uint8_t>(deref(list), std::size_t(GetHandleSize(list))), index, *pat);
}

void GetIndPattern(Pattern* thePat, SInt16 patternListID, SInt16 index) {
    if (!thePat) return;
    // Read into a local first, so thePat keeps its old value when the resource or the index is not
    // found.
    Pattern found;
    if (GetPatternFromList(GetResource(FOUR_CHAR_CODE("PAT#"), patternListID), index, &found)) *thePat = found;
}
